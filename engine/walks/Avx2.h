#pragma once
// The AVX2 mask source (x86-64 with GCC or Clang), and what the AVX2 and AVX-512 walks both
// use: the look for word ends 32 bytes at a time and the bit select with pdep. Compiled with
// function target attributes only, so that a build for any x86-64 CPU runs everywhere.
// Included once, by FastConverter.cpp, the one translation unit of the fast converter.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "Blocks.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace kotoami {

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KOTOAMI_HAVE_AVX2_PATH 1

__attribute__((target("avx2"), always_inline)) inline __m256i eq(__m256i x, char c) {
    return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}

// The same masks from comparisons on 32 bytes at a time, for the variant's rules.
__attribute__((target("avx2"), always_inline)) inline Masks Avx2MasksOf(const Byte* p,
                                                                        unsigned variant) {
    const bool stopped = (variant & kStopped) != 0;
    const bool wordCheck = (variant & kWordCheck) != 0;
    const bool wordEndsStop = wordCheck && (variant & kWordEndSteps) == 0;
    const bool lf = (variant & kLfEndsWord) != 0;
    Masks m{0, 0, 0, 0};
    for (unsigned half = 0; half < 2; ++half) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
        // Letters are folded to small ones unless upper-casing has stopped, then shifted so
        // that 26 letters are the 26 smallest signed bytes.
        const __m256i folded = stopped ? x : _mm256_or_si256(x, _mm256_set1_epi8(0x20));
        const char first = stopped ? 'A' : 'a';
        const __m256i shifted =
            _mm256_add_epi8(folded, _mm256_set1_epi8(static_cast<char>(0x80 - first)));
        const __m256i letter =
            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)), shifted);
        const char a = first;
        __m256i vowel = _mm256_or_si256(
            _mm256_or_si256(eq(folded, a), eq(folded, static_cast<char>(a + 'I' - 'A'))),
            _mm256_or_si256(eq(folded, static_cast<char>(a + 'U' - 'A')),
                            eq(folded, static_cast<char>(a + 'E' - 'A'))));
        vowel = _mm256_or_si256(vowel, eq(folded, static_cast<char>(a + 'O' - 'A')));
        __m256i stop = _mm256_or_si256(eq(x, 0), _mm256_cmpgt_epi8(_mm256_setzero_si256(), x));
        const __m256i cr = eq(x, '\r');
        if (wordCheck && !CrIsUnit(variant)) stop = _mm256_or_si256(stop, cr);
        if (wordEndsStop) {
            stop = _mm256_or_si256(stop, _mm256_or_si256(_mm256_or_si256(eq(x, ' '), eq(x, ',')),
                                                         _mm256_or_si256(eq(x, '('), eq(x, ')'))));
            if (lf) stop = _mm256_or_si256(stop, eq(x, '\n'));
        }
        const unsigned shift = 32 * half;
        m.letter |=
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(letter)))
            << shift;
        m.vowel |=
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(vowel)))
            << shift;
        m.stop |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(stop)))
                  << shift;
        if (CrIsUnit(variant))
            m.cr |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(cr)))
                    << shift;
    }
    return m;
}

// 32 lanes of bytes, all ones where the bit of bits is set.
__attribute__((target("avx2"), always_inline)) inline __m256i ByteMask(std::uint32_t bits) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                            2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    const __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), spread);
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
}

// The eight indexes of v whose bits of ends are set, written at list in order (eight are
// written); returns the end of those.
__attribute__((target("avx2,popcnt"), always_inline)) inline std::uint16_t* Pack(
    __m128i v, unsigned ends, std::uint16_t* list) {
    const __m128i order =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kPackOrders[ends].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list), _mm_shuffle_epi8(v, order));
    return list + std::popcount(ends);
}

// The index of each unit that ends in the 64 bytes at q (q[-2] and q[-1] readable), written at
// list in order, from the lengths that ends (bit j: a unit ends at q[j]) and prevEnds (the 64
// bytes before) give: a single byte's, a pair's or a triple's (Tables::SingleIndex, PairIndex,
// TripleIndex), or kLongIndex. The index is built as its low and its high byte, 32 lanes at a
// time; list has room for eight indexes more than there are units.
__attribute__((target("avx2,popcnt"), always_inline)) inline void Avx2UnitIndexes(
    const Byte* q, std::uint64_t ends, std::uint64_t prevEnds, unsigned variant,
    std::uint16_t* list) {
    const auto [twoOrMore, threeOrMore, fourOrMore] = UnitLengths(ends, prevEnds);
    const __m256i low5 = _mm256_set1_epi8(31);
    const __m256i single =
        _mm256_set1_epi8(static_cast<char>(Tables::SingleIndex(variant, 0) >> 8));
    static_assert(Tables::PairIndex(0, 0) == 0x1000 && Tables::TripleIndex(0, 0, 0) == 0x8000);
    for (unsigned half = 0; half < 2; ++half) {
        const Byte* const p = q + 32 * half;
        const unsigned shift = 32 * half;
        const __m256i m2 = ByteMask(static_cast<std::uint32_t>(twoOrMore >> shift));
        const __m256i m3 = ByteMask(static_cast<std::uint32_t>(threeOrMore >> shift));
        const __m256i m4 = ByteMask(static_cast<std::uint32_t>(fourOrMore >> shift));
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i a0 = _mm256_and_si256(x0, low5);
        const __m256i a1 =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1)), low5);
        const __m256i a2 =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2)), low5);
        // Low byte: the byte itself, or the last letter and the low three bits of the one
        // before. The 16-bit shifts move no set bit across a byte that the masks keep.
        const __m256i pairLow = _mm256_or_si256(
            a0,
            _mm256_and_si256(_mm256_slli_epi16(a1, 5), _mm256_set1_epi8(static_cast<char>(0xE0))));
        __m256i low = _mm256_blendv_epi8(x0, pairLow, m2);
        // High byte: the variant, or 0x10 and the top two bits of the letter before the last,
        // or 0x80, the first letter's five bits and those two.
        const __m256i top = _mm256_and_si256(_mm256_srli_epi16(a1, 3), _mm256_set1_epi8(3));
        const __m256i pairHigh = _mm256_or_si256(top, _mm256_set1_epi8(0x10));
        const __m256i tripleHigh = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(a2, 2), top),
                                                   _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i high = _mm256_blendv_epi8(single, _mm256_blendv_epi8(pairHigh, tripleHigh, m3), m2);
        low = _mm256_or_si256(low, m4);
        high = _mm256_or_si256(high, m4);
        // Low and high side by side: bytes 0-7 and 16-23, and 8-15 and 24-31.
        const __m256i first = _mm256_unpacklo_epi8(low, high);
        const __m256i second = _mm256_unpackhi_epi8(low, high);
        const auto bits = [ends, shift](unsigned at) {
            return static_cast<unsigned>(ends >> (shift + at)) & 0xFF;
        };
        list = Pack(_mm256_castsi256_si128(first), bits(0), list);
        list = Pack(_mm256_castsi256_si128(second), bits(8), list);
        list = Pack(_mm256_extracti128_si256(first, 1), bits(16), list);
        list = Pack(_mm256_extracti128_si256(second, 1), bits(24), list);
    }
}

// The masks, the ends and the index of every unit of a block in one call.
__attribute__((target("avx2,popcnt"))) BlockEnds Avx2Block(const Byte* q, unsigned variant,
                                                           std::uint64_t nextLetter,
                                                           std::uint64_t nextCopy,
                                                           std::uint64_t prevEnds,
                                                           std::uint16_t* list) {
    const BlockEnds block = EndsOf(Avx2MasksOf(q, variant), nextLetter, nextCopy);
    Avx2UnitIndexes(q, block.ends, prevEnds, variant, list);
    return block;
}

struct Avx2Masks {
    static constexpr bool kUnitIndexes = true;
    static constexpr bool kAvx2Walk = true;
    // Inlined where it is called, so that the AVX2 walk compiles Avx2Block into itself.
    __attribute__((always_inline)) static BlockEnds Block(
        const Byte* q, unsigned variant, const std::uint8_t* /*flags*/, std::uint64_t nextLetter,
        std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t* list) {
        return Avx2Block(q, variant, nextLetter, nextCopy, prevEnds, list);
    }
};

// The bytes that end words have each a low four bits of its own (space 0x20, '(' 0x28, ')'
// 0x29, LF 0x0A, ',' 0x2C, CR 0x0D): per low four bits, the one byte with them that ends
// words, or one with other low bits that no byte can equal (twice, for the two lanes of pshufb).
struct WordEndsByLowBits {
    alignas(32) std::array<std::uint8_t, 32> bytes{};
    explicit constexpr WordEndsByLowBits(bool lf) {
        for (unsigned low = 0; low < 16; ++low) bytes[low] = static_cast<std::uint8_t>(low ^ 1);
        for (const char c : {' ', ',', '(', ')', '\r', '\n'})
            if (c != '\n' || lf)
                bytes[static_cast<std::uint8_t>(c) & 15] = static_cast<std::uint8_t>(c);
        for (unsigned low = 0; low < 16; ++low) bytes[16 + low] = bytes[low];
    }
};
constexpr WordEndsByLowBits kWordEndsByLowBits[2] = {WordEndsByLowBits(false),
                                                     WordEndsByLowBits(true)};

// Bit j set where p[j] (j below 32) ends a word in word-check mode: a space, ',', '(', ')', CR,
// and LF when lf. One lookup by the low four bits gives the byte that would end a word there;
// a byte of 0x80 or above looks up 0 (pshufb), which it never equals.
__attribute__((target("avx2"))) std::uint32_t Avx2WordEnds(const void* p, bool lf) {
    const __m256i x = _mm256_loadu_si256(static_cast<const __m256i*>(p));
    const __m256i table = _mm256_load_si256(
        reinterpret_cast<const __m256i*>(kWordEndsByLowBits[lf ? 1 : 0].bytes.data()));
    const __m256i ends = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, x), x);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(ends));
}

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
           __builtin_cpu_supports("bmi2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}

__attribute__((target("bmi,bmi2"))) std::size_t SelectBitBmi2(std::uint64_t x, unsigned r) {
    return static_cast<std::size_t>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << r, x)));
}
#else
bool CpuHasAvx2() { return false; }
#endif

}  // namespace

}  // namespace kotoami
