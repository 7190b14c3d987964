#pragma once
// A text converted in pieces where ConvertBytes allows no cut (FastConverter.h): inside a run
// without delimiters, such as Japanese prose without line breaks or a word of a megabyte.
//
// Such a run may still be cut after a character that the converter's walk reaches from a cut
// point (a lead byte takes the byte after it, unless that is a 0) when that character is a pair
// that is a character of code page 932, or one byte above 0x7F that is no lead byte: no table
// key (capital letters only) and no upper-casing reaches across it.
//   - whole-text mode: the pieces convert with ConvertBytes, the carry handed on.
//   - word-check mode: a word's pieces convert with ConvertWordPiece, its carry handed on; the
//     word check (no Latin capital left outside a 0x82 pair) is an OR over the pieces, so the
//     verdict is known at the word's end and applies to all of its pieces.

#include <string>
#include <string_view>

#include "FastConverter.h"

namespace kotoami {

// What a word of word-check mode carries from one piece to the next.
struct WordCarry {
    ConvertCarry text;         // upper-casing, as whole-text mode carries it
    bool skipNext = false;     // the word check skips the next converted byte (it follows 0x82)
    bool keptAsTyped = false;  // a capital is left in the word so far: it stays as typed

    bool operator==(const WordCarry& other) const {
        return text.upperStopped == other.text.upperStopped && skipNext == other.skipNext &&
               keptAsTyped == other.keptAsTyped;
    }
};

// Appends the converted form of piece to out and updates carry. piece is part of a word: it
// holds no byte that ends a word (space, ',', '(', ')', CR; no 0 byte or LF either when the
// rules make them end words), and the pieces before it were converted with the same carry. At
// the word's end, the word is its pieces' converted forms in order when carry.keptAsTyped is
// false, and its pieces as typed otherwise.
void ConvertWordPiece(std::string_view piece, std::string& out, WordCarry& carry);

}  // namespace kotoami
