#pragma once
// The AVX-512 mask source (F, BW, VL, VBMI, VBMI2; x86-64 with GCC or Clang).
// Included once, by FastConverter.cpp, the one translation unit of the fast converter.

#include <array>
#include <cstdint>

#include "Avx2.h"

namespace kotoami {

namespace {

#ifdef KOTOAMI_HAVE_AVX2_PATH
// AVX-512 (F, BW, VL, VBMI, VBMI2): a block's masks and unit indexes 64 bytes at once, with k
// masks in place of the byte masks of the AVX2 code.
#define KOTOAMI_HAVE_AVX512_PATH 1
#define KOTOAMI_AVX512_TARGET \
    "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt"

// The masks of the 64 bytes at p: each ASCII byte's flags from one lookup in the first 128
// bytes of the variant's flags. The lookup reads only a byte's low seven bits, so a byte of 0x80
// and above gets no flags from it (else 0xC1 would be an 'A') and stops the walk.
__attribute__((target(KOTOAMI_AVX512_TARGET), always_inline)) inline Masks Avx512MasksOf(
    const Byte* p, unsigned variant, const std::uint8_t* flags) {
    const __m512i x = _mm512_loadu_si512(p);
    const __mmask64 upper = _mm512_movepi8_mask(x);
    const __m512i f = _mm512_maskz_permutex2var_epi8(~upper, _mm512_loadu_si512(flags), x,
                                                     _mm512_loadu_si512(flags + 64));
    Masks m;
    m.letter = _mm512_test_epi8_mask(f, _mm512_set1_epi8(kLetterFlag));
    m.vowel = _mm512_test_epi8_mask(f, _mm512_set1_epi8(kVowelFlag));
    m.stop = _mm512_test_epi8_mask(f, _mm512_set1_epi8(kStopFlag)) | upper;
    m.cr = CrIsUnit(variant) ? _mm512_test_epi8_mask(f, _mm512_set1_epi8(kCrFlag)) : 0;
    return m;
}

// The index of each unit that ends in the 64 bytes at q, as Avx2UnitIndexes finds them, written
// at list in order (64 are written): the low and the high byte of every index chosen by the
// length masks, the bytes of the units' ends gathered to the front (compress), then put
// together as 16-bit indexes.
__attribute__((target(KOTOAMI_AVX512_TARGET), always_inline)) inline void Avx512UnitIndexes(
    const Byte* q, std::uint64_t ends, std::uint64_t prevEnds, unsigned variant,
    std::uint16_t* list) {
    const auto [twoOrMore, threeOrMore, fourOrMore] = UnitLengths(ends, prevEnds);
    const __m512i x0 = _mm512_loadu_si512(q);
    const __m512i x1 = _mm512_loadu_si512(q - 1);
    const __m512i x2 = _mm512_loadu_si512(q - 2);
    const __m512i all = _mm512_set1_epi8(static_cast<char>(0xFF));
    // Low byte: the byte itself, or the last letter's five bits and the low three bits of the
    // one before (bitwise: the mask 31 chooses between x0 and x1 moved up by five).
    const __m512i pairLow =
        _mm512_ternarylogic_epi32(_mm512_set1_epi8(31), x0, _mm512_slli_epi16(x1, 5), 0xCA);
    __m512i low = _mm512_mask_mov_epi8(x0, twoOrMore, pairLow);
    low = _mm512_mask_mov_epi8(low, fourOrMore, all);
    // High byte: the variant, or 0x10 and bits 3-4 of the letter before the last, or 0x80, the
    // first letter's five bits and those two. The 16-bit shifts move no kept bit across bytes.
    static_assert(Tables::PairIndex(0, 0) == 0x1000 && Tables::TripleIndex(0, 0, 0) == 0x8000);
    const __m512i top = _mm512_and_si512(_mm512_srli_epi16(x1, 3), _mm512_set1_epi8(3));
    const __m512i pairHigh = _mm512_or_si512(top, _mm512_set1_epi8(0x10));
    const __m512i tripleHigh = _mm512_ternarylogic_epi32(
        _mm512_slli_epi16(x2, 2), _mm512_set1_epi8(0x7C),
        _mm512_or_si512(top, _mm512_set1_epi8(static_cast<char>(0x80))), 0xEA);
    __m512i high = _mm512_mask_mov_epi8(
        _mm512_set1_epi8(static_cast<char>(Tables::SingleIndex(variant, 0) >> 8)), twoOrMore,
        pairHigh);
    high = _mm512_mask_mov_epi8(high, threeOrMore, tripleHigh);
    high = _mm512_mask_mov_epi8(high, fourOrMore, all);
    const __m512i lowUnits = _mm512_maskz_compress_epi8(ends, low);
    const __m512i highUnits = _mm512_maskz_compress_epi8(ends, high);
    // Byte 2j of the indexes is low byte j, byte 2j + 1 high byte j (64 + j of the pair).
    alignas(64) static constexpr std::array<std::uint8_t, 128> kInterleave = [] {
        std::array<std::uint8_t, 128> order{};
        for (unsigned j = 0; j < 64; ++j) {
            order[2 * j] = static_cast<std::uint8_t>(j);
            order[2 * j + 1] = static_cast<std::uint8_t>(64 + j);
        }
        return order;
    }();
    _mm512_storeu_si512(
        list, _mm512_permutex2var_epi8(lowUnits, _mm512_load_si512(kInterleave.data()), highUnits));
    _mm512_storeu_si512(
        list + 32,
        _mm512_permutex2var_epi8(lowUnits, _mm512_load_si512(kInterleave.data() + 64), highUnits));
}

// The masks, the ends and the index of every unit of a block in one call.
__attribute__((target(KOTOAMI_AVX512_TARGET))) BlockEnds Avx512Block(
    const Byte* q, unsigned variant, const std::uint8_t* flags, std::uint64_t nextLetter,
    std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t* list) {
    const BlockEnds block = EndsOf(Avx512MasksOf(q, variant, flags), nextLetter, nextCopy);
    Avx512UnitIndexes(q, block.ends, prevEnds, variant, list);
    return block;
}

struct Avx512Masks {
    static constexpr bool kUnitIndexes = true;
    static constexpr bool kAvx2Walk = true;
    __attribute__((always_inline)) static BlockEnds Block(
        const Byte* q, unsigned variant, const std::uint8_t* flags, std::uint64_t nextLetter,
        std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t* list) {
        return Avx512Block(q, variant, flags, nextLetter, nextCopy, prevEnds, list);
    }
};

bool CpuHasAvx512() {
    __builtin_cpu_init();
    return CpuHasAvx2() && __builtin_cpu_supports("avx512f") != 0 &&
           __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
           __builtin_cpu_supports("avx512vbmi") != 0 && __builtin_cpu_supports("avx512vbmi2") != 0;
}
#else
bool CpuHasAvx512() { return false; }
#endif

}  // namespace

}  // namespace kotoami
