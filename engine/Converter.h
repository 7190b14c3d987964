#pragma once
// Romaji to hiragana conversion of a text in code page 932.
//
// Two modes: word-check mode (option value 1) cuts the text into words at the five delimiters
// (space, comma, parentheses, CR), converts each word and keeps a word as typed when a Latin
// capital is left in it; whole-text mode (any other value) upper-cases the whole text and
// applies every table row to it.

#include "CString.h"

namespace kotoami {

// Rules beyond the edit-control behaviour, off by default.
struct ConvertRules {
    // A 0 byte is copied through and the text on each side is converted on its own.
    bool nulIsBoundary = false;
    // In word-check mode a LF not preceded by CR ends a word as CR LF does.
    bool lfEndsWord = false;
};

int IsWordDelimiter(unsigned char c);  // 1 for space, ',', '(', ')', CR; else 0
int IsHiraganaLead(unsigned char c);   // 1 for 0x82; else 0

// The production converter: converts text in place. nWordChk is the word-check option, 1 for
// word-check mode. Code page 932 only: under another process code page it throws
// std::logic_error rather than convert wrongly (the literal converter, reference/, handles any).
void ConvertText(CString& text, int nWordChk, ConvertRules rules = {});

}  // namespace kotoami
