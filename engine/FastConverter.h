#pragma once
// The production converter: the result of ConvertTextLiteral, byte for byte, in one pass.
//
// Keys are capital ASCII letters and values hold no letter byte, so the table pass acts on each
// maximal run of capital letters (characters found by walking from a character start) alone.
// No key holds a vowel except as its last letter, so a run falls further into syllables that
// end after each vowel; each syllable's result comes from a table built once from the romaji
// table by the same row-by-row rule the literal converter follows. The differential tests
// (tests/engine/equality*) and the fuzz target compare the two converters.
//
// Code page 932 only: under another process code page ConvertBytes throws std::logic_error.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Converter.h"

namespace kotoami {

// What whole-text mode carries from one piece of a text to the next. Upper-casing stops for
// good at the first 0 byte (without the 0-byte rule) and at the first double-byte sequence that
// is no character (a lead byte before a 0 or at the very end, or a pair that is no character);
// after that small letters stay small and are not converted. With the 0-byte rule a 0 byte
// starts upper-casing afresh. Word-check mode carries nothing.
struct ConvertCarry {
    bool upperStopped = false;
};

// A stretch of a converted text that stayed as typed. In word-check mode: a word that the
// converter left as typed and that holds an ASCII letter (a one-byte character 'A'-'Z' or
// 'a'-'z', never the trail byte of a double-byte character), the word's bytes without its
// delimiters. In whole-text mode: a run of letters that no syllable took (the "L" and the
// "S" of "LおS", the "LS" of "あんげLS"). Byte offsets: in the input from the start of in;
// in the result from where this call began to append (in the result's encoding: code page
// 932 for ConvertBytes, UTF-8 for ConvertAsciiToUtf8).
//
// A text cut at the cut points of ConvertBytes (or at those of WordPieces.h) gives, piece by piece,
// the ranges of the whole text, except that a whole-text run of leftover letters that a cut splits
// comes as two ranges that touch (inEnd == the next inBegin): whoever joins pieces joins
// touching ranges. Within one call touching ranges are already joined.
struct UnconvertedRange {
    std::size_t inBegin, inEnd;
    std::size_t outBegin, outEnd;
    bool operator==(const UnconvertedRange&) const = default;
};

// Appends the ranges of a piece, whose input begins at inOffset and whose result at outOffset
// of the whole text, to the ranges of the pieces before it, joining a range that touches the
// last of them.
void JoinUnconvertedRanges(std::vector<UnconvertedRange>& whole,
                           const std::vector<UnconvertedRange>& piece, std::size_t inOffset,
                           std::size_t outOffset);

// The word check of word-check mode, walked over the bytes of a word's converted form in
// order, however they were converted: the word stays as typed when a Latin capital is left in
// it; the byte after 0x82 (a hiragana's trail byte) is never tested.
struct WordCheckWalk {
    bool skipNext = false;     // the last byte was 0x82
    bool keptAsTyped = false;  // a capital was found

    void Feed(unsigned char c) {
        if (skipNext)
            skipNext = false;
        else if (c == 0x82)
            skipNext = true;
        else if (c >= 'A' && c <= 'Z')
            keptAsTyped = true;
    }
    void Feed(std::string_view converted) {
        for (const char c : converted) Feed(static_cast<unsigned char>(c));
    }
};

// Converts in and appends the result to out (which is grown as needed; nothing else in it is
// touched). nWordChk and rules as for ConvertText. carry, when given, is read at the start and
// updated at the end, so that a text converted piece by piece at the cut points below equals the
// text converted at once; without it the text is taken as whole.
//
// Where a text may be cut (a cut at position p means in[0, p) and in[p, n) are converted by two
// calls, the carry of the first handed to the second):
//   - whole-text mode: at any p whose preceding byte in[p - 1] is below 0x40 (digits, space,
//     punctuation, TAB, CR, LF, the 0 byte). Such a byte is never a letter and never leaves
//     the next byte in the middle of a character. Pass the carry.
//   - word-check mode: at any p whose preceding byte is a space, ',', '(' or ')'; with
//     rules.lfEndsWord also after any LF; with rules.nulIsBoundary also after any 0 byte. A
//     new word always starts there. Never right after a CR: the character after a CR is copied
//     as typed, which only the call that sees both can do; but after that character when it is
//     one byte below 0x80 (the LF of CR LF) and the byte before the CR is no CR (which would
//     make the CR the character copied): it belongs to no word, and a new word starts after it.
// IsCutPoint tells whether p is such a point, LastCutPoint finds the last one.
//
// When unconverted is not null, the text's unconverted ranges (above) are appended to it in
// order. When it is null the conversion costs what it costs without them: the walk is
// instantiated without the bookkeeping, not tested for it at run time.
void ConvertBytes(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                  ConvertCarry* carry = nullptr,
                  std::vector<UnconvertedRange>* unconverted = nullptr);

// ConvertBytes for a text of ASCII bytes only (else throws std::invalid_argument, leaving out,
// carry and unconverted as they were), with the result in UTF-8: the bytes that ConvertBytes
// gives, each hiragana in UTF-8.
void ConvertAsciiToUtf8(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                        ConvertCarry* carry = nullptr,
                        std::vector<UnconvertedRange>* unconverted = nullptr);

// ConvertAsciiToUtf8 over the start of in that it can convert without a scan of its own: the
// pieces that a long text is converted in (32 KiB each, the first 4 KiB, cut where the text
// may be cut) up to the first that holds a byte of 0x80 or above. Returns the number of bytes
// converted, in.size() for an ASCII text: in may be cut there, and the carry is that of the bytes
// converted.
std::size_t ConvertAsciiStartToUtf8(std::string_view in, int nWordChk, ConvertRules rules,
                                    std::string& out, ConvertCarry* carry = nullptr);

bool IsAscii(std::string_view text);

// How ConvertBytes finds where syllables end: with AVX-512 (x86-64 CPUs with AVX512F, BW, VL,
// VBMI and VBMI2), with AVX2 (x86-64 CPUs that have it), with WebAssembly SIMD (a WebAssembly
// build with -msimd128) or with portable code. All give the same bytes. The default is the fastest
// the CPU or the build has; tests and benchmarks may choose one for the whole process, before any
// conversion runs on another thread.
enum class ConvertPath { Scalar, Avx2, WasmSimd, Avx512 };
ConvertPath DefaultConvertPath();
bool IsConvertPathAvailable(ConvertPath path);
// Returns false, changing nothing, when the CPU or the build lacks the path.
bool SelectConvertPath(ConvertPath path);
ConvertPath SelectedConvertPath();

// How many bytes before a cut IsCutPoint looks at.
constexpr std::size_t kCutPointLookbehind = 3;

// Whether a text may be cut as described above right after before, whatever follows: before is
// the text up to the cut, or (a longer text) at least its last kCutPointLookbehind bytes.
inline bool IsCutPoint(std::string_view before, int nWordChk, ConvertRules rules) {
    const std::size_t p = before.size();
    if (p == 0) return false;
    const auto c = static_cast<unsigned char>(before[p - 1]);
    if (nWordChk != 1) return c < 0x40;
    if (c == ' ' || c == ',' || c == '(' || c == ')' || (rules.lfEndsWord && c == '\n') ||
        (rules.nulIsBoundary && c == 0))
        return true;
    // The character after a CR that ends a word: the CR follows no CR (whose copied character
    // it would be), and delimiters are bytes wherever they stand.
    return c < 0x80 && p >= 2 && before[p - 2] == '\r' && (p == 2 || before[p - 3] != '\r');
}

// The largest p (0 < p <= in.size()) at which in may be cut as described above, whatever
// follows it; 0 when there is none.
std::size_t LastCutPoint(std::string_view in, int nWordChk, ConvertRules rules);

}  // namespace kotoami
