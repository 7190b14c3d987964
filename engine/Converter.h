#pragma once
// Romaji to hiragana conversion of a text in code page 932.
//
// Two modes: word-check mode (option value 1) cuts the text into words at the five delimiters
// (space, comma, parentheses, CR), converts each word and keeps a word as typed when a Latin
// capital is left in it; whole-text mode (any other value) upper-cases the whole text and
// applies every table row to it.

#include "CString.h"

namespace kotoami {

// The word-check option: 1 selects word-check mode, every other value whole-text mode.
extern int g_nWordChk;

// Rules beyond the edit-control behaviour, off by default.
struct ConvertRules {
    // A 0 byte is copied through and the text on each side is converted on its own.
    bool nulIsBoundary = false;
    // In word-check mode a LF not preceded by CR ends a word as CR LF does.
    bool lfEndsWord = false;
};

int IsWordDelimiter(unsigned char c);  // 1 for space, ',', '(', ')', CR; else 0
int IsHiraganaLead(unsigned char c);   // 1 for 0x82; else 0
int IsFullyConverted(CString word);    // 1 when no Latin capital is left outside 0x82 pairs

// The production converter: converts text in place.
void ConvertText(CString& text, int nWordChk, ConvertRules rules = {});

// The executable definition of the conversion, written plainly: one Replace per table row (per
// word in word-check mode). It is the oracle the production converter is tested against and is
// never the production path.
void ConvertTextLiteral(CString& text, int nWordChk, ConvertRules rules = {});

}  // namespace kotoami
