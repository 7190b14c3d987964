/*
 * Converts a word that arrives in pieces and decides where a run may be split into them.
 * Conversion appends to the output, while WordCarry takes the upper-casing state, the letter flag
 * and the word check's state on to the next piece, so pieces must come in text order with one
 * carry. The cut tests below keep no state and judge only the bytes they are handed.
 */
#include "WordPieces.h"

#include "CodePage.h"
#include "Converter.h"

namespace kotoami {

void ConvertWordPiece(std::string_view piece, std::string& out, WordCarry& carry) {
    // A word converts as a whole text would: upper-cased, then every table row.
    const std::size_t start = out.size();
    ConvertBytes(piece, 0, {}, out, &carry.text);
    // An ASCII letter, found by walking characters: a lead byte takes the byte after it unless
    // that is 0 or the piece ends there.
    for (std::size_t i = 0; i < piece.size() && !carry.letter; ++i) {
        const auto b = static_cast<unsigned char>(piece[i]);
        if (IsCp932LeadByte(b)) {
            if (i + 1 < piece.size() && piece[i + 1] != 0) ++i;
        } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            carry.letter = true;
        }
    }
    // Only the bytes this piece appended are checked; those of earlier pieces are already counted
    // in carry, and reading them again would misapply skipNext.
    CheckConvertedWord(std::string_view(out).substr(start), carry);
}

void CheckConvertedWord(std::string_view converted, WordCarry& carry) {
    WordCheckWalk walk{carry.skipNext, carry.keptAsTyped};
    walk.Feed(converted);
    carry.skipNext = walk.skipNext;
    carry.keptAsTyped = walk.keptAsTyped;
}

}  // namespace kotoami

namespace kotoami {

namespace {

unsigned char Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool IsVowelLetter(unsigned char c) {
    c = Upper(c);
    return c == 'A' || c == 'I' || c == 'U' || c == 'E' || c == 'O';
}

}  // namespace

bool EndsWord(unsigned char byte, ConvertRules rules) {
    return IsWordDelimiter(byte) == 1 || (rules.lfEndsWord && byte == '\n') ||
           (rules.nulIsBoundary && byte == 0);
}

bool IsRunCutAfter(std::string_view character, ConvertRules) {
    if (character.size() == 2)
        return IsCp932Char(static_cast<unsigned char>(character[0]),
                           static_cast<unsigned char>(character[1]));
    if (character.size() != 1) return false;
    const auto b = static_cast<unsigned char>(character[0]);
    return b >= 0x80 && !IsCp932LeadByte(b);
}

bool AtCharacterStartAfter(std::string_view character, bool before) {
    if (character.empty()) return before;
    // A trail byte may be below 0x80 too: after the pair 0x83 0x41 the answer is true even if
    // before was false.
    if (static_cast<unsigned char>(character.back()) < 0x80) return true;
    if (character.size() == 1)
        return before && !IsCp932LeadByte(static_cast<unsigned char>(character[0]));
    return before;
}

bool IsSyllableCut(unsigned char before, std::string_view after, ConvertRules) {
    const unsigned char b = Upper(before);
    // A vowel or an ASCII non-letter gives true without a look at after; a byte from 0x80 up gives
    // false.
    if (b < 'A' || b > 'Z' || IsVowelLetter(b)) return b < 0x80;
    // With fewer than three bytes the missing one could be a vowel: K before "KY" gives no cut, as
    // "KYA" may follow.
    if (after.size() < kSyllableLookahead) return false;
    for (std::size_t i = 0; i < kSyllableLookahead; ++i)
        if (IsVowelLetter(static_cast<unsigned char>(after[i]))) return false;
    return !(b == 'N' && Upper(static_cast<unsigned char>(after[0])) == 'N');
}

}  // namespace kotoami
