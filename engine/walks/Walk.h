#pragma once
// The walk over units that every path shares, a template over its mask source, and the rest of
// the conversion around it (words, characters that are no letters, long syllables).
// Included once, by FastConverter.cpp, the one translation unit of the fast converter.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Avx2.h"
#include "Avx512.h"
#include "Blocks.h"
#include "FastConverter.h"
#include "Tables.h"

namespace kotoami {

namespace {

// Appends r to ranges, joined to their last one when it touches it (that one at index first or
// later: the ranges before first are not to be joined).
void AppendRange(std::vector<UnconvertedRange>& ranges, std::size_t first,
                 const UnconvertedRange& r) {
    if (ranges.size() > first) {
        UnconvertedRange& last = ranges.back();
        if (last.inEnd == r.inBegin && last.outEnd == r.outBegin) {
            last.inEnd = r.inEnd;
            last.outEnd = r.outEnd;
            return;
        }
    }
    ranges.push_back(r);
}

// The path selected for the process (Dispatch.h).
ConvertPath& SelectedPath();

// The position of the set bit of x that has r set bits below it (r below their count).
std::size_t SelectBit(std::uint64_t x, unsigned r) {
    std::size_t at = 0;
    // Halving, without branches: which half holds the bit is as good as random.
    const auto step = [&](unsigned width) {
        const std::uint64_t low = x & ((std::uint64_t{1} << width) - 1);
        const auto below = static_cast<unsigned>(std::popcount(low));
        const bool high = r >= below;
        r -= high ? below : 0;
        x = high ? x >> width : low;
        at += high ? width : 0;
    };
    step(32);
    step(16);
    step(8);
    step(4);
    step(2);
    step(1);
    return at;
}

// Returns value, which the compiler then has to keep in a register: given a 64-bit constant, it
// may build it again as an immediate inside a loop.
template <class T>
T InRegister(T value) {
#if defined(__x86_64__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

// The bytes that end a word: the five delimiters, LF under the lone-LF rule and the 0 byte
// under the 0-byte rule.
struct WordEnds {
    std::array<bool, 256> ends{};
    WordEnds(bool lf, bool nul) {
        for (const Byte c : {' ', ',', '(', ')', '\r'}) ends[c] = true;
        ends['\n'] = lf;
        ends[0] = nul;
    }
};

// Where a walk stopped: at in[end]. In word-check mode, in the word that began at
// in[wordStart], whose result begins at wordOut; left when a letter stays in that result (in
// whole-text mode: in anything the walk wrote).
struct WalkState {
    std::size_t end;
    std::size_t wordStart;
    char* wordOut;
    bool left;
};

// kUtf8: the text is ASCII and the result is written in UTF-8 (else both are code page 932).
// Only the units' results differ: every other byte of an ASCII text is copied as it is.
// kRanges: the unconverted ranges are noted in ranges, as offsets from in and out (the
// bookkeeping lives in the rare paths of the walk and exists only in this instantiation).
template <bool kUtf8, bool kRanges>
class Converter {
public:
    // The result is written at out; ranges are noted as offsets from inBase and outBase (where
    // the call began), those before ranges[firstRange] being a caller's.
    Converter(const Byte* inBase, const char* outBase, char* out,
              std::vector<UnconvertedRange>* ranges, std::size_t firstRange)
        : m_tables(GetTables()),
          m_path(SelectedPath()),
          m_out(out),
          m_inBase(inBase),
          m_outBase(outBase),
          m_ranges(ranges),
          m_firstRange(firstRange) {}

    char* Out() const { return m_out; }
    // kUtf8: the text held a byte of 0x80 or above, where the conversion stopped.
    bool NotAscii() const { return m_notAscii; }

    // Whole-text mode. nulIsBoundary: a 0 byte is copied and upper-casing starts afresh after
    // it, as if the text after it were a text of its own (the walk stops at a 0 byte anyway).
    void WholeText(const Byte* in, std::size_t n, bool& upperStopped, bool nulIsBoundary) {
        static const WordEnds none(false, false);
        char* o = m_out;
        bool leftover = false;
        std::size_t i = 0;
        while (i < n) {
            i = Ascii<kRanges>(in, i, n, upperStopped ? kStopped : 0u, o, leftover);
            if (i >= n) break;
            if (nulIsBoundary && in[i] == 0) {
                *o++ = '\0';
                upperStopped = false;
                ++i;
                continue;
            }
            i = Other(in, i, n, none.ends.data(), o, upperStopped);
        }
        m_out = o;
    }

    // Word-check mode; under the 0-byte rule wordEnds holds the 0 byte, which ends a word like
    // the delimiters (the walk stops at it anyway).
    void Words(const Byte* in, std::size_t n, const WordEnds& wordEnds, bool lfEndsWord) {
        const bool* ends = wordEnds.ends.data();
        const unsigned variant = kWordCheck | (lfEndsWord ? kLfEndsWord : 0u);
        char* o = m_out;
        std::size_t i = 0;
        for (;;) {
            [[maybe_unused]] const std::size_t walkFrom = i;
            // Words of ASCII bytes, one after another, up to a CR, a 0 byte, a byte of 0x80 or
            // above or the end.
            const WalkState word = Walk<true, kRanges>(in, i, n, variant | kWordEndSteps, o);
            i = word.end;
            const std::size_t wordStart = word.wordStart;
            char* const wordOut = word.wordOut;
            bool upperStopped = false;
            WordCheckWalk walk;
            walk.keptAsTyped = word.left;
            // The literal converter upper-cases and searches each word as a string of its own,
            // which ends at the first byte that ends words.
            while (i < n && !ends[in[i]]) {
                char* const charOut = o;
                i = Other(in, i, n, ends, o, upperStopped);
                for (const char* p = charOut; p < o; ++p) walk.Feed(static_cast<Byte>(*p));
                const unsigned v = variant | (upperStopped ? kStopped : 0u);
                if (!walk.skipNext) {
                    // The result is hiragana pairs, letters and ASCII bytes that are no capital,
                    // so the walk stays in step.
                    i = Ascii<false>(in, i, n, v, o, walk.keptAsTyped);
                } else {
                    char* const runOut = o;
                    bool leftover = false;
                    i = Ascii<false>(in, i, n, v, o, leftover);
                    for (const char* p = runOut; p < o; ++p) walk.Feed(static_cast<Byte>(*p));
                }
            }
            if (walk.keptAsTyped) {
                // Unconverted ranges: a word kept as typed that the walk of ASCII words did not
                // finish (it goes on past a byte of 0x80 or above, or ends at a CR, a 0 byte or
                // the end) is noted here when it holds an ASCII letter.
                if constexpr (kRanges) {
                    const std::size_t skip = AfterCr(in, walkFrom, wordStart);
                    if (HoldsAsciiLetter(in + wordStart + skip, i - wordStart - skip))
                        NoteRange(in + wordStart + skip, in + i, wordOut + skip,
                                  wordOut + (i - wordStart));
                }
                std::memcpy(wordOut, in + wordStart, i - wordStart);
                o = wordOut + (i - wordStart);
            }
            if (i >= n) break;
            const Byte delimiter = in[i++];
            *o++ = static_cast<char>(delimiter);
            // The character after a CR is copied as typed and belongs to no word; a
            // double-byte character is copied whole.
            if (delimiter == '\r' && i < n) {
                const Byte next = in[i++];
                if constexpr (kUtf8) {
                    if (next >= 0x80) {
                        m_notAscii = true;
                        break;
                    }
                }
                *o++ = static_cast<char>(next);
                if (IsCp932LeadByte(next) && i < n && IsCp932TrailByte(in[i]))
                    *o++ = static_cast<char>(in[i++]);
            }
        }
        m_out = o;
    }

private:
    // The ASCII bytes from in[i] on, up to n or the first byte that stops the variant's walk;
    // the result is written at out. Returns the index of that byte; leftover is set when a
    // letter stays in the result. kLeftovers: whole-text mode's leftover letters are noted.
    template <bool kLeftovers>
    std::size_t Ascii(const Byte* in, std::size_t i, std::size_t n, unsigned variant, char*& out,
                      bool& leftover) const {
        const WalkState s = Walk<false, kLeftovers>(in, i, n, variant, out);
        leftover |= s.left;
        return s.end;
    }

    // Which walk: that of the path selected when the conversion began (Dispatch.h).
    template <bool kWords, bool kNote>
    WalkState Walk(const Byte* in, std::size_t i, std::size_t n, unsigned variant,
                   char*& out) const;

#ifdef KOTOAMI_HAVE_AVX2_PATH
    // The walks compiled for AVX2 and for AVX-512 (Dispatch.h).
    template <bool kWords, bool kNote>
    __attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) WalkState WalkAvx2(
        const Byte* in, std::size_t i, std::size_t n, unsigned variant, char*& out) const;
    template <bool kWords, bool kNote>
    __attribute__((target(KOTOAMI_AVX512_TARGET), flatten)) WalkState WalkAvx512(
        const Byte* in, std::size_t i, std::size_t n, unsigned variant, char*& out) const;
#endif

    // The walk over units (see the top of FastConverter.cpp). kWords: word-check mode, whose word
    // ends are units flagged kEndsWord; a word that keeps a letter is copied as typed at its end.
    // kNote: the unconverted ranges are noted (words kept as typed, or in whole-text mode the
    // letters no key takes), only ever on the rare paths.
    template <bool kWords, bool kNote, class MaskSource>
    __attribute__((always_inline)) WalkState WalkUnits(const Byte* in, std::size_t i, std::size_t n,
                                                       unsigned variant, char*& out) const {
        // The units of up to kBatch blocks are listed first (their entries' indexes, in order),
        // then written one after another: with vector code the indexes of a block come 64 at a
        // time, from the bytes at and before each unit end, and are packed into the list; else
        // each unit's index comes from its bytes as it is written, a block at a time.
        constexpr bool kIndexes = MaskSource::kUnitIndexes;
        // Without vector indexes one block at a time, each unit's index found as it is written.
        constexpr unsigned kBatch = kIndexes ? 4 : 1;
        const std::uint8_t* const flags = m_tables.ByteFlags(variant);
        const Entry* const units = m_tables.Units();
        const Tables::Utf8Entry* const utf8Units = m_tables.Utf8Units();
        [[maybe_unused]] const Tables::PartsByLength& parts = m_tables.Parts(variant);
        // A unit's flags as put gives them: where an entry holds them.
        constexpr unsigned kShift = kUtf8 ? 0 : kFlagsShift;
        // Units that need a look: a long syllable; in word-check mode, and where leftover
        // letters are noted, a unit that leaves a letter; with vector indexes, the end of the
        // list. Any other unit is written and passed.
        constexpr Entry kRare =
            Entry{(kWords || kNote ? (kLong | kLeftover) : kLong) | (kIndexes ? kListEnd : 0)}
            << kShift;
        const Entry rare = InRegister(kRare);
        char* o = out;
        const std::size_t first = i;
        char* const outStart = o;
        [[maybe_unused]] std::size_t s = i;  // where the current unit starts
        std::size_t stopAt = n;
        // Whole-text mode: every unit's flags ORed, and whether a long syllable left a letter.
        // Word-check mode: left, the word under way keeps a letter, and once it is known to,
        // where it begins in the text and in the result.
        [[maybe_unused]] Entry seen = 0;
        bool left = false;
        [[maybe_unused]] std::size_t wordStart = first;
        [[maybe_unused]] char* wordOut = o;
        // What lies before the walk ends units.
        [[maybe_unused]] std::uint64_t prevEnds = ~std::uint64_t{0};
        // Packing writes eight indexes at a time (AVX-512: 64 from a block's first unit on).
        alignas(32) std::uint16_t list[kBatch * 64 + 8];
        struct Listed {
            std::size_t base;    // the block's first byte
            std::uint64_t ends;  // where its units end
            std::size_t from;    // its first unit in the list
        };
        Listed blocks[kBatch + 1];
        for (std::size_t base = i; base < n;) {
            std::size_t count = 0;
            unsigned listed = 0;
            bool stopped = false;
            do {
                std::uint64_t nextLetter = 0;
                std::uint64_t nextCopy = 0;  // the byte after the block is ASCII and no letter
                // The block's bytes, with the two before it for the indexes.
                const Byte* q = in + base;
                Byte padded[2 + 64];
                if (n - base > 64 && (!kIndexes || base >= 2)) {
                    const std::uint8_t next = flags[in[base + 64]];
                    nextLetter = (next & kLetterFlag) != 0 ? 1 : 0;
                    nextCopy = next == 0 ? 1 : 0;
                } else {
                    // At the start or the end of the text: a copy, after the end 0 bytes, which
                    // stop the walk.
                    std::memset(padded, 0, sizeof padded);
                    const std::size_t before = std::min<std::size_t>(base, 2);
                    const std::size_t bytes = std::min<std::size_t>(n - base, 64);
                    std::memcpy(padded + 2 - before, in + base - before, before + bytes);
                    if (n - base > 64) {
                        const std::uint8_t next = flags[in[base + 64]];
                        nextLetter = (next & kLetterFlag) != 0 ? 1 : 0;
                        nextCopy = next == 0 ? 1 : 0;
                    }
                    q = padded + 2;
                }
                BlockEnds block;
                if constexpr (kIndexes) {
                    block = MaskSource::Block(q, variant, flags, nextLetter, nextCopy, prevEnds,
                                              list + count);
                } else {
                    block = EndsOf(MaskSource::Get(q, variant, flags), nextLetter, nextCopy);
                }
                blocks[listed++] = {base, block.ends, count};
                count += static_cast<std::size_t>(std::popcount(block.ends));
                prevEnds = block.ends;
                if (block.stop < 64) {
                    stopAt = base + static_cast<std::size_t>(block.stop);
                    stopped = true;
                }
                base += 64;
            } while (!stopped && listed < kBatch && base < n);
            blocks[listed] = {base, 0, count};
            for (unsigned j = listed + 1; j <= kBatch; ++j) blocks[j].from = SIZE_MAX;
            if constexpr (kIndexes) list[count] = Tables::kListEndIndex;
            // Without vector indexes: where the unit put last ends.
            [[maybe_unused]] std::size_t lastEnd = 0;
            // Where the unit at list[k], the one put last, ends in the text (for the rare paths).
            const auto endOf = [&](std::size_t k) {
                if constexpr (!kIndexes) return lastEnd;
                // Which block: without a branch, whose way would be as good as random (the
                // blocks after the last one listed start after every unit).
                unsigned b = 0;
                for (unsigned j = 1; j <= kBatch; ++j) b += blocks[j].from <= k ? 1 : 0;
                const auto r = static_cast<unsigned>(k - blocks[b].from);
#ifdef KOTOAMI_HAVE_AVX2_PATH
                if constexpr (MaskSource::kAvx2Walk)
                    return blocks[b].base + SelectBitBmi2(blocks[b].ends, r);
#endif
                return blocks[b].base + SelectBit(blocks[b].ends, r);
            };
            std::size_t index = 0;  // the entry of the unit put last
            [[maybe_unused]] std::uint64_t unlisted = blocks[0].ends;  // kBatch 1: ends to come
            // Writes the result of the unit at list[k] (without vector indexes: the next unit of
            // the block, whose index comes from its bytes); returns its flags (at kShift).
            const auto put = [&]([[maybe_unused]] std::size_t k) -> Entry {
                if constexpr (kIndexes) {
                    index = list[k];
                } else {
                    const std::size_t e =
                        blocks[0].base + static_cast<std::size_t>(std::countr_zero(unlisted));
                    unlisted &= unlisted - 1;
                    lastEnd = e;
                    const std::size_t length = std::min<std::size_t>(e - s + 1, 4);
                    const Tables::IndexParts* const part = parts[length & 3].data();
                    index = length > 3 ? Tables::kLongIndex
                                       : std::size_t{part[in[s]].first} +
                                             part[in[s + (length >> 1)]].middle + part[in[e]].last;
                    s = e + 1;
                }
                if constexpr (kUtf8) {
                    const Tables::Utf8Entry& u = utf8Units[index];
                    std::memcpy(o, &u, sizeof u);
                    o += u.length;
                    return u.flags;
                } else {
                    const Entry entry = units[index];
                    std::memcpy(o, &entry, sizeof entry);
                    // The length loaded on its own (the entry's top byte, little-endian): one
                    // load that runs beside the entry's rather than a copy of it and a shift.
                    Byte length;
                    std::memcpy(&length, reinterpret_cast<const Byte*>(units + index) + 7, 1);
                    o += length;
                    return entry;
                }
            };
            // A syllable of four letters or more ends at in[e] (its entry wrote nothing): its
            // letters go through the table pass, behind a cache. Returns whether a letter stays.
            const auto putLong = [&](std::size_t e) -> bool {
                const std::uint8_t* const cls = m_tables.Classes(variant);
                std::size_t start = e;
                while (start > first && IsConsonantClass(cls[in[start - 1]])) --start;
                char* const unitOut = o;
                LongSyllable syllable;
                if constexpr (kUtf8) {
                    thread_local std::string cp932;
                    cp932.resize(2 * (e + 1 - start) + kSlack);
                    syllable = Long(in, start, n, cls, cp932.data());
                    o = PutCp932ResultAsUtf8(
                        std::string_view(cp932.data(),
                                         static_cast<std::size_t>(syllable.out - cp932.data())),
                        o);
                } else {
                    syllable = Long(in, start, n, cls, o);
                    o = syllable.out;
                }
                // Unconverted ranges: the letters of a long syllable that no key takes.
                if constexpr (kNote && !kWords)
                    if (syllable.leftover != 0)
                        NoteLeftovers(in, start, LongEnd(in, start, n, cls), cls, unitOut);
                return syllable.leftover != 0;
            };
            // Word-check mode: the word under way, which keeps a letter, ends at in[e]: it is
            // copied as typed over its result.
            [[maybe_unused]] const auto keepAsTyped = [&](std::size_t e) {
                const std::size_t typed = e + 1 - wordStart;
                // Unconverted ranges: the word, without the byte that ends it (ASCII only, and
                // a letter stays in its result: it holds a letter).
                if constexpr (kNote) {
                    const std::size_t skip = AfterCr(in, first, wordStart);
                    NoteRange(in + wordStart + skip, in + e, wordOut + skip, wordOut + (typed - 1));
                }
                // A short word in one fixed-size copy rather than a call. The room allows it:
                // it holds the longest result the text could give and kSlack bytes more, so the
                // kSlack bytes after the word's end lie in it, and so do the 32 from its start
                // once the word is longer than 32 - kSlack.
                static_assert(kSlack >= 16);
                const Byte* const from = in + wordStart;
                if (typed <= 16 && n - wordStart >= 16) {
                    std::memcpy(wordOut, from, 16);
                } else if (typed <= 32 && n - wordStart >= 32) {
                    std::memcpy(wordOut, from, 32);
                } else {
                    std::memcpy(wordOut, from, typed);
                }
                o = wordOut + typed;
                left = false;
            };
            std::size_t k = 0;
            for (;;) {
                if constexpr (kWords) {
                    if (left) {
                        // The word under way keeps a letter: its units are written up to the
                        // byte that ends it, and there it is copied as typed over its result.
                        if (k == count) break;
                        const Entry got = put(k);
                        if ((got & Entry{kLong} << kShift) != 0) putLong(endOf(k));
                        if ((got & Entry{kEndsWord} << kShift) != 0) keepAsTyped(endOf(k));
                        ++k;
                        continue;
                    }
                }
                // The units that need no look, one after another.
                Entry got = 0;
                for (; kIndexes || k < count; ++k) {
                    got = put(k);
                    if constexpr (!kWords) seen |= got;
                    if ((got & rare) != 0) break;
                }
                if (k == count) break;
                const std::size_t e = endOf(k);
                ++k;
                // Where the unit's result begins: a long syllable's entry wrote nothing.
                const std::size_t length =
                    kUtf8 ? utf8Units[index].length : static_cast<std::size_t>(got >> kLengthShift);
                char* const unitOut = o - length;
                bool leftover;
                if ((got & Entry{kLong} << kShift) != 0) {
                    leftover = putLong(e);
                } else {
                    leftover = true;
                    if constexpr (kNote && !kWords) {
                        // Unconverted ranges: the letters of a syllable that no key takes, and
                        // where each lands in its result, as the table holds them.
                        const Tables::Leftovers& l = m_tables.LeftoversOf(index);
                        const Byte* const unit = in + e + 1 - Tables::UnitLetters(index);
                        for (std::size_t p = 0; p < 3; ++p) {
                            if ((l.letters >> p & 1) == 0) continue;
                            const std::size_t offset = kUtf8 ? l.utf8[p] : l.cp932[p];
                            NoteRange(unit + p, unit + p + 1, unitOut + offset,
                                      unitOut + offset + 1);
                        }
                    }
                }
                if constexpr (kWords) {
                    if (leftover) {
                        // The word stays as typed: where it starts in the text and in the result
                        // is found by looking back, here only.
                        left = true;
#ifdef KOTOAMI_HAVE_AVX2_PATH
                        // The AVX2 walk looks back here itself, so that the look is compiled
                        // into it rather than called.
                        if constexpr (MaskSource::kAvx2Walk) {
                            const bool lf = (variant & kLfEndsWord) != 0;
                            const std::uint32_t before =
                                e - first >= 32 ? Avx2WordEnds(in + e - 32, lf) : 0;
                            wordStart = before != 0
                                            ? e - static_cast<std::size_t>(std::countl_zero(before))
                                            : WordStart(in, first, e, variant);
                            const std::uint32_t outBefore =
                                unitOut - outStart >= 32 ? Avx2WordEnds(unitOut - 32, lf) : 0;
                            wordOut = outBefore != 0 ? unitOut - std::countl_zero(outBefore)
                                                     : WordOut(outStart, unitOut, variant);
                        } else {
                            wordStart = WordStart(in, first, e, variant);
                            wordOut = WordOut(outStart, unitOut, variant);
                        }
#else
                        wordStart = WordStart(in, first, e, variant);
                        wordOut = WordOut(outStart, unitOut, variant);
#endif
#ifdef KOTOAMI_HAVE_AVX2_PATH
                        // When the byte that ends the word is among the 32 after this unit and
                        // the bytes listed, the word is copied at once and its units up to that
                        // byte are passed unwritten.
                        if constexpr (MaskSource::kAvx2Walk) {
                            if (n - e > 32) {
                                const std::uint32_t ends =
                                    Avx2WordEnds(in + e + 1, (variant & kLfEndsWord) != 0);
                                const std::size_t end =
                                    e + 1 + static_cast<std::size_t>(std::countr_zero(ends));
                                if (ends != 0 && end < std::min(stopAt, blocks[listed].base)) {
                                    keepAsTyped(end);
                                    const Listed& b = blocks[(end - blocks[0].base) / 64];
                                    const std::uint64_t through =
                                        (std::uint64_t{2} << (end - b.base)) - 1;
                                    k = b.from +
                                        static_cast<std::size_t>(std::popcount(b.ends & through));
                                }
                            }
                        }
#endif
                    }
                } else {
                    left = left || leftover;
                }
            }
            if (stopped) break;
        }
        out = o;
        if constexpr (kWords) {
            if (left) return {stopAt, wordStart, wordOut, true};
            return {stopAt, WordStart(in, first, stopAt, variant), WordOut(outStart, o, variant),
                    false};
        }
        return {stopAt, first, outStart, left || ((seen >> kShift) & kLeftover) != 0};
    }

    // Whether the walk is one compiled for AVX2 (the AVX2 or the AVX-512 one), whose look for word
    // ends 32 bytes at a time may be used here too.
    bool WalksWithAvx2() const {
        return m_path == ConvertPath::Avx2 || m_path == ConvertPath::Avx512;
    }

    // The start of the word that in[end] is in: after the last byte of in[first, end) that
    // ends words, or first.
    std::size_t WordStart(const Byte* in, std::size_t first, std::size_t end,
                          unsigned variant) const {
#ifdef KOTOAMI_HAVE_AVX2_PATH
        // The 32 bytes before at once, without a branch per byte.
        if (WalksWithAvx2() && end - first >= 32) {
            const std::uint32_t ends = Avx2WordEnds(in + end - 32, (variant & kLfEndsWord) != 0);
            if (ends != 0) return end - static_cast<std::size_t>(std::countl_zero(ends));
        }
#endif
        const std::uint8_t* const cls = m_tables.Classes(variant);
        while (end > first && cls[in[end - 1]] != kWordEnd && in[end - 1] != '\r') --end;
        return end;
    }

    // The same in the result from first to end: no unit's result holds a byte that ends words,
    // and each such byte of the input is copied to the result.
    char* WordOut(char* first, char* end, unsigned variant) const {
#ifdef KOTOAMI_HAVE_AVX2_PATH
        if (WalksWithAvx2() && end - first >= 32) {
            const std::uint32_t ends = Avx2WordEnds(end - 32, (variant & kLfEndsWord) != 0);
            if (ends != 0) return end - std::countl_zero(ends);
        }
#endif
        const std::uint8_t* const cls = m_tables.Classes(variant);
        while (end > first && cls[static_cast<Byte>(end[-1])] != kWordEnd && end[-1] != '\r') --end;
        return end;
    }

    // A syllable of three or more consonants from in[start] on, up to its vowel or the end of
    // the letters.
    struct LongSyllable {
        char* out;
        std::uint8_t leftover;
    };
    // The index after the last letter of the syllable that starts at in[start].
    static std::size_t LongEnd(const Byte* in, std::size_t start, std::size_t n,
                               const std::uint8_t* cls) {
        std::size_t end = start;
        while (end < n && IsConsonantClass(cls[in[end]])) ++end;
        if (end < n && IsVowelClass(cls[in[end]])) ++end;
        return end;
    }
    LongSyllable Long(const Byte* in, std::size_t start, std::size_t n, const std::uint8_t* cls,
                      char* o) const {
        const std::size_t end = LongEnd(in, start, n, cls);
        // A two-way cache of syllables of up to seven letters, by their letters (five bits each,
        // never 0), the one used last first. A result is at most two bytes per letter.
        struct CacheEntry {
            std::uint64_t key = 0;
            char bytes[14];
            std::uint8_t length;
            std::uint8_t leftover;
        };
        static_assert(sizeof(CacheEntry::bytes) >= 2 * 7);
        constexpr std::size_t kCachedLetters = 7;
        constexpr unsigned kCacheBits = 10;
        thread_local std::array<std::array<CacheEntry, 2>, std::size_t{1} << kCacheBits> cache{};
        char letters[kCachedLetters];
        const std::size_t count = end - start;
        if (count <= kCachedLetters) {
            std::uint64_t key = 0;
            for (std::size_t p = 0; p < count; ++p) {
                letters[p] = m_tables.LetterOfClass(cls[in[start + p]]);
                key = key << 5 | static_cast<std::uint64_t>(letters[p] - 'A' + 1);
            }
            std::array<CacheEntry, 2>& set =
                cache[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kCacheBits)];
            if (set[0].key != key) {
                std::swap(set[0], set[1]);
            }
            CacheEntry& entry = set[0];
            if (entry.key != key) {
                thread_local std::string result;
                result.clear();
                entry.leftover = m_tables.ResolveLetters(std::string_view(letters, count), result);
                std::memcpy(entry.bytes, result.data(), result.size());
                entry.length = static_cast<std::uint8_t>(result.size());
                entry.key = key;
            }
            // The caller's buffer has room for two bytes per letter and kSlack more.
            std::memcpy(o, entry.bytes, sizeof entry.bytes);
            return {o + entry.length, entry.leftover};
        }
        thread_local std::string word;
        thread_local std::string result;
        word.clear();
        result.clear();
        for (std::size_t p = start; p < end; ++p) word += m_tables.LetterOfClass(cls[in[p]]);
        const bool left = m_tables.ResolveLetters(word, result);
        std::memcpy(o, result.data(), result.size());
        return {o + result.size(), static_cast<std::uint8_t>(left ? 1 : 0)};
    }

    // The unconverted range in[begin, end) -> out[outBegin, outEnd), joined to the last one
    // this call noted when it touches it.
    void NoteRange(const Byte* begin, const Byte* end, const char* outBegin,
                   const char* outEnd) const {
        const auto inB = static_cast<std::size_t>(begin - m_inBase);
        const auto inE = static_cast<std::size_t>(end - m_inBase);
        const auto outB = static_cast<std::size_t>(outBegin - m_outBase);
        const auto outE = static_cast<std::size_t>(outEnd - m_outBase);
        AppendRange(*m_ranges, m_firstRange, {inB, inE, outB, outE});
    }

    // Notes the letters of the syllable in[start, end) that no key takes; its result begins at
    // unitOut.
    void NoteLeftovers(const Byte* in, std::size_t start, std::size_t end, const std::uint8_t* cls,
                       const char* unitOut) const {
        thread_local std::string letters;
        letters.clear();
        for (std::size_t p = start; p < end; ++p) letters += m_tables.LetterOfClass(cls[in[p]]);
        m_tables.ForEachLeftover(letters, kUtf8, [&](std::size_t p, std::size_t offset) {
            NoteRange(in + start + p, in + start + p + 1, unitOut + offset, unitOut + offset + 1);
        });
    }

    // 1 when the walk's word from in[start] begins with the byte after a CR that the walk took
    // as a word end (an ASCII byte that is no letter, which the walk lets start the next word):
    // that byte belongs to no word. Else 0.
    static std::size_t AfterCr(const Byte* in, std::size_t first, std::size_t start) {
        return start > first && in[start - 1] == '\r' ? 1 : 0;
    }

    // Whether a word holds an ASCII letter, a one-byte character: a lead byte takes the byte
    // after it unless the word ends there or that byte is 0, as the word's walk does.
    static bool HoldsAsciiLetter(const Byte* word, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            const Byte b = word[k];
            if (IsCp932LeadByte(b)) {
                if (k + 1 < n && word[k + 1] != 0) ++k;
            } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
                return true;
            }
        }
        return false;
    }

    // One character that is no letter of the run, at in[i]. The string that the literal
    // converter upper-cases and searches ends at n or at the first byte in ends. Returns the
    // index after it.
    //
    // The UTF-8 result is for ASCII texts only: every other byte of a text comes here (or is
    // the one copied after a CR), and one of 0x80 or above ends the conversion at once, with
    // NotAscii() set; the caller throws away what it wrote.
    std::size_t Other(const Byte* in, std::size_t i, std::size_t n, const bool* ends, char*& o,
                      bool& upperStopped) {
        const Byte b = in[i];
        if constexpr (kUtf8) {
            if (b >= 0x80) {
                m_notAscii = true;
                return n;
            }
        }
        if (!IsCp932LeadByte(b)) {
            *o++ = static_cast<char>(b);
            if (b == 0) upperStopped = true;  // upper-casing walks only up to the first 0
            return i + 1;
        }
        if (i + 1 >= n || in[i + 1] == 0 || ends[in[i + 1]]) {
            // A lead byte before the end or a 0: a character of one byte, and no character that
            // upper-casing could map.
            upperStopped = true;
            *o++ = static_cast<char>(b);
            return i + 1;
        }
        const Byte trail = in[i + 1];
        auto code = static_cast<std::uint16_t>(b << 8 | trail);
        if (!upperStopped) {
            const std::uint16_t capital = m_tables.Upper(code);
            if (capital == 0)
                upperStopped = true;
            else
                code = capital;
        }
        o[0] = static_cast<char>(code >> 8);
        o[1] = static_cast<char>(code & 0xFF);
        o += 2;
        return i + 2;
    }

    const Tables& m_tables;
    [[maybe_unused]] ConvertPath m_path;  // the walk's, as selected when the conversion began
    char* m_out;
    // Where the call's input and result begin, and the ranges it notes (kRanges only): those
    // before m_firstRange are a caller's.
    const Byte* m_inBase;
    const char* m_outBase;
    std::vector<UnconvertedRange>* m_ranges;
    std::size_t m_firstRange;
    bool m_notAscii = false;
};

}  // namespace

}  // namespace kotoami
