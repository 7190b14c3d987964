// The production converter (see FastConverter.h).
//
// The literal table pass replaces, row after row, every occurrence of the row's key that lies
// in letters no earlier row has taken, leftmost first. Over one run of capital letters that is
// exactly this: list every (row, position) where a key occurs, take them in the order of row,
// then position, and accept each one whose letters no accepted one holds. ResolveLetters does
// that for any run. No key holds a vowel but as its last letter, so a run falls into syllables
// that end after each vowel, and each syllable converts alone.
//
// The ASCII bytes of a text are cut into units: a syllable (the consonants before a vowel and
// the vowel, or the consonants at the end of a run of letters) or one byte that is no letter.
// Where units end is found 64 bytes at a time, as bit masks of the letters, the vowels and the
// bytes that stop the walk (with AVX-512 or AVX2 where the CPU has it, with WebAssembly SIMD in
// a build for it, else with portable code): a unit ends at a vowel, at a byte that is no letter and
// at a letter that no letter follows. The walk takes the ends one by one (count trailing zeros,
// clear the lowest bit) and finds each unit's result in one table of 2^16 entries indexed by
// the unit's bytes themselves (the byte of a single one, the low five bits of each letter of
// two or three), so that the index takes shifts and no lookup. The entry is eight bytes (up to
// six of result, its flags, its length) written whole; the output moves on by the length. No
// unit depends on the one before but through the output position, so the work of several units
// overlaps. Longer syllables (about one in three hundred) go to ResolveLetters behind a small
// per-thread cache. Other bytes (0, and 0x80 and above) and, in word-check mode, CR stop the
// walk and are handled one by one.
//
// A unit is written and passed after one test of its flags, unless it is a long syllable or,
// in word-check mode, one that leaves a letter. In word-check mode the bytes that end words are
// units like any other, flagged in their entry; after a unit that leaves a letter (one word in
// twenty in mail) the walk looks for the end of the word, where the word's start in the text
// and in the result is found again and the word is copied as typed over its result.
//
// The tables, the mask source of each path, the shared walk and the choice of path live in
// walks/ (see its README), whose headers this file alone includes: the converter is compiled as
// one translation unit. This file holds the conversion's public functions.
#include "FastConverter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "walks/Dispatch.h"
#include "walks/Tables.h"
#include "walks/Walk.h"

namespace kotoami {

namespace {

template <class AnyConverter>
void ConvertPieces(const Byte* in, std::size_t n, int nWordChk, ConvertRules rules,
                   AnyConverter& converter, bool& upperStopped) {
    // The 0-byte rule is kept by the walk itself, which stops at a 0 byte as at any byte that
    // is no letter: no search for them comes first.
    if (nWordChk == 1) {
        const WordEnds wordEnds(rules.lfEndsWord, rules.nulIsBoundary);
        converter.Words(in, n, wordEnds, rules.lfEndsWord);
    } else {
        converter.WholeText(in, n, upperStopped, rules.nulIsBoundary);
    }
}

// kAsciiStart: the text is converted up to the first piece that holds a byte of 0x80 or above
// (kUtf8 only, without ranges), which is left with the rest; returns the bytes converted.
template <bool kUtf8, bool kRanges, bool kAsciiStart = false>
std::size_t ConvertWith(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                        ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    static_assert(!kAsciiStart || (kUtf8 && !kRanges));
    // The tables are built from code page 932's lead bytes.
    if (ProcessCodePage() != CodePageId::Cp932)
        throw std::logic_error("fast converter: the process code page is not 932");
    const std::size_t old = out.size();
    const std::size_t firstRange = unconverted != nullptr ? unconverted->size() : 0;
    const auto* bytes = reinterpret_cast<const Byte*>(in.data());
    bool upperStopped = carry != nullptr && carry->upperStopped;
    // A letter becomes at most one hiragana (two bytes, three in UTF-8) and every other byte
    // stays one byte.
    constexpr std::size_t kGrowth = kUtf8 ? 3 : 2;
    // kAsciiStart: room for the whole result only once the first piece has turned out ASCII,
    // so that a text that is not (most UTF-8 text that is not romaji) takes no more than room
    // for its first piece.
    const auto reserveAll = [&] { out.reserve(old + kGrowth * in.size() + kSlack); };
    if constexpr (!kAsciiStart) reserveAll();
    // The text goes in pieces cut where the converter may cut it, each written into room for
    // the longest result it could give.
    std::size_t at = old;  // where the result so far ends
    std::size_t done = 0;
    while (done < in.size()) {
        std::size_t length = in.size() - done;
        // kAsciiStart: a short first piece, so that what it wrote is little to move when the
        // room for the whole result is taken after it.
        const std::size_t limit = kAsciiStart && done == 0 ? kPieceBytes / 8 : kPieceBytes;
        if (length > limit) {
            const std::size_t cut = LastCutPoint(in.substr(done, limit), nWordChk, rules);
            if (cut > 0) length = cut;
        }
        const std::size_t room = at + kGrowth * length + kSlack;
        [[maybe_unused]] const bool stoppedBefore = upperStopped;
        bool notAscii = false;  // kUtf8: the piece holds a byte of 0x80 or above
        const auto convert = [&](char* data) {
            Converter<kUtf8, kRanges> converter(bytes, data + old, data + at, unconverted,
                                                firstRange);
            ConvertPieces(bytes + done, length, nWordChk, rules, converter, upperStopped);
            if (converter.NotAscii()) {
                notAscii = true;
                return;  // the string ends where the pieces before ended
            }
            at = static_cast<std::size_t>(converter.Out() - data);
        };
#ifdef __cpp_lib_string_resize_and_overwrite
        // The room is taken as it is, not cleared first. An exception must not leave the
        // operation: it is carried out and thrown again, the string ending where the pieces
        // before this one ended.
        std::exception_ptr error;
        out.resize_and_overwrite(room, [&](char* data, std::size_t) {
            try {
                convert(data);
            } catch (...) {
                error = std::current_exception();
            }
            return at;
        });
        if (error) std::rethrow_exception(error);
#else
        // The room is cleared just before the piece is written (while it is in the cache), not
        // for the whole text at once, and kept until the end: a piece clears only the room
        // beyond that of the pieces before, about as much as a piece's result, not the twice
        // or three times its length that it might need.
        if (out.size() < room) out.resize(room);
        convert(out.data());
#endif
        if (notAscii) {
            // The piece that is not ASCII and the rest are left as they are (kAsciiStart), or
            // the call is refused.
            if constexpr (!kAsciiStart)
                throw std::invalid_argument("ConvertAsciiToUtf8: the text is not ASCII");
            upperStopped = stoppedBefore;
            break;
        }
        if constexpr (kAsciiStart) {
            if (done == 0) reserveAll();
        }
        done += length;
    }
    out.resize(at);
    if (carry != nullptr) carry->upperStopped = upperStopped;
    return done;
}

// The walk with the bookkeeping of the unconverted ranges only when they are asked for.
template <bool kUtf8>
void Convert(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
             ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    if (unconverted != nullptr)
        ConvertWith<kUtf8, true>(in, nWordChk, rules, out, carry, unconverted);
    else
        ConvertWith<kUtf8, false>(in, nWordChk, rules, out, carry, nullptr);
}

}  // namespace

void ConvertBytes(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                  ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    Convert<false>(in, nWordChk, rules, out, carry, unconverted);
}

bool IsAscii(std::string_view text) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const char* p = text.data();
    const char* const end = p + text.size();
    std::uint64_t any = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        any |= word;
    }
    for (; p < end; ++p) any |= static_cast<unsigned char>(*p);
    return (any & kHigh) == 0;
}

void ConvertAsciiToUtf8(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                        ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    // A byte of 0x80 or above throws where the walk meets it; what the call added goes again.
    const std::size_t size = out.size();
    const std::size_t ranges = unconverted != nullptr ? unconverted->size() : 0;
    try {
        Convert<true>(in, nWordChk, rules, out, carry, unconverted);
    } catch (const std::invalid_argument&) {
        out.resize(size);
        if (unconverted != nullptr) unconverted->resize(ranges);
        throw;
    }
}

std::size_t ConvertAsciiStartToUtf8(std::string_view in, int nWordChk, ConvertRules rules,
                                    std::string& out, ConvertCarry* carry) {
    return ConvertWith<true, false, true>(in, nWordChk, rules, out, carry, nullptr);
}

void JoinUnconvertedRanges(std::vector<UnconvertedRange>& whole,
                           const std::vector<UnconvertedRange>& piece, std::size_t inOffset,
                           std::size_t outOffset) {
    for (const UnconvertedRange& r : piece) {
        const UnconvertedRange moved{r.inBegin + inOffset, r.inEnd + inOffset,
                                     r.outBegin + outOffset, r.outEnd + outOffset};
        AppendRange(whole, 0, moved);
    }
}

std::size_t LastCutPoint(std::string_view in, int nWordChk, ConvertRules rules) {
    for (std::size_t p = in.size(); p > 0; --p) {
        const std::size_t from = p > kCutPointLookbehind ? p - kCutPointLookbehind : 0;
        if (IsCutPoint(in.substr(from, p - from), nWordChk, rules)) return p;
    }
    return 0;
}

}  // namespace kotoami
