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
// A run of ASCII letters (romaji without delimiters) may also be cut between two syllables,
// where no key of the romaji table reaches across (IsSyllableCut), with the carry handed on as
// above. Both cuts are those of the conversion under the rules given.

#include <cstddef>
#include <string>
#include <string_view>

#include "FastConverter.h"

namespace kotoami {

// What a word of word-check mode carries from one piece to the next.
struct WordCarry {
    ConvertCarry text;         // upper-casing, as whole-text mode carries it
    bool skipNext = false;     // the word check skips the next converted byte (it follows 0x82)
    bool keptAsTyped = false;  // a capital is left in the word so far: it stays as typed
    // The word so far holds an ASCII letter (a one-byte character, never a trail byte). A word
    // that ends with keptAsTyped and letter is an unconverted range of FastConverter.h, the
    // whole word.
    bool letter = false;

    bool operator==(const WordCarry& other) const {
        return text.upperStopped == other.text.upperStopped && skipNext == other.skipNext &&
               keptAsTyped == other.keptAsTyped && letter == other.letter;
    }
};

// Whether byte ends a word in word-check mode under rules: a delimiter (space, ',', '(', ')',
// CR), a LF when rules.lfEndsWord, a 0 byte when rules.nulIsBoundary.
bool EndsWord(unsigned char byte, ConvertRules rules);

// Appends the converted form of piece to out and updates carry. piece is part of a word: it
// holds no byte that ends a word (space, ',', '(', ')', CR; no 0 byte or LF either when the
// rules make them end words), and the pieces before it were converted with the same carry. At
// the word's end, the word is its pieces' converted forms in order when carry.keptAsTyped is
// false, and its pieces as typed otherwise. A piece ends after a whole character (the cuts
// above), so the letter test of one piece never needs the next.
void ConvertWordPiece(std::string_view piece, std::string& out, WordCarry& carry);

// The word check of ConvertWordPiece over the next bytes of a word's converted form, however it
// was converted (skipNext and keptAsTyped of carry).
void CheckConvertedWord(std::string_view converted, WordCarry& carry);

// Whether a run may be cut right after character, the bytes of one character that the
// converter's walk took from a character start (the walk that pairs a lead byte with any byte
// after it but a 0): a pair that is a character of code page 932, or one byte above 0x7F that is
// no lead byte. The text's walks must stand at a character start before it (AtCharacterStart).
bool IsRunCutAfter(std::string_view character, ConvertRules rules);

// Whether every walk of a text (the converter's, which pairs a lead byte with any byte after it
// but a 0, and a decoder's, which pairs it only with a trail it makes a character with) stands at
// a character start after character, the bytes of one character of the text's own (ASCII, a
// pair, one byte), given whether they did before it. Only a lone lead byte leaves the next byte
// to be taken by one walk and not the other; after a byte below 0x80 both start afresh.
bool AtCharacterStartAfter(std::string_view character, bool before);

// How many bytes after a cut IsSyllableCut looks at.
constexpr std::size_t kSyllableLookahead = 3;

// Whether a text may be cut between syllables right after the byte before, an ASCII byte (the
// text's walk never leaves the byte after an ASCII byte in the middle of a character), where
// after holds the bytes that follow it (up to kSyllableLookahead; a byte that is no ASCII letter
// may stand for any character that is none). Every key ends in its only vowel, is at most four
// letters long, and upper-casing only ever turns a small letter into its capital; so a key can
// reach across the cut only when before is a consonant letter and one of the next three bytes
// is a vowel letter, or both before and the next byte are N ("NN"). Hence, in either mode:
//   - after a vowel letter, and after an ASCII byte that is no letter (no key holds it; the
//     upper-casing it may stop or start again is in the carry);
//   - after any other letter when after holds three bytes, none of them a vowel letter, and not
//     before and after[0] both N. (A run of N alone is never cut: "NN" pairs from its start.)
// A cut found so stays one as long as before and the bytes in after do not change.
bool IsSyllableCut(unsigned char before, std::string_view after, ConvertRules rules);

}  // namespace kotoami
