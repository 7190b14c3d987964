#pragma once
// The WebAssembly SIMD mask source (a build with -msimd128).
// Included once, by FastConverter.cpp, the one translation unit of the fast converter.

#include <bit>
#include <cstdint>

#include "Blocks.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace kotoami {

namespace {

#if defined(__wasm_simd128__)
#define KOTOAMI_HAVE_WASM_SIMD_PATH 1

// WebAssembly SIMD (a build for it, -msimd128): the masks from comparisons on 16 bytes at a
// time, for the variant's rules, as Avx2MasksOf finds them.
inline Masks WasmSimdMasksOf(const Byte* p, unsigned variant) {
    const bool stopped = (variant & kStopped) != 0;
    const bool wordCheck = (variant & kWordCheck) != 0;
    const bool wordEndsStop = wordCheck && (variant & kWordEndSteps) == 0;
    const bool lf = (variant & kLfEndsWord) != 0;
    const bool crIsUnit = CrIsUnit(variant);
    const char first = stopped ? 'A' : 'a';
    const v128_t fold = wasm_i8x16_splat(stopped ? 0 : 0x20);
    const v128_t shift = wasm_i8x16_splat(static_cast<std::int8_t>(0x80 - first));
    const v128_t letterLimit = wasm_i8x16_splat(-128 + 26);
    Masks m{0, 0, 0, 0};
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const v128_t x = wasm_v128_load(p + 16 * quarter);
        const auto eq = [&x](char c) { return wasm_i8x16_eq(x, wasm_i8x16_splat(c)); };
        // Letters folded to small ones unless upper-casing has stopped, then shifted so that
        // 26 letters are the 26 smallest signed bytes.
        const v128_t folded = wasm_v128_or(x, fold);
        const v128_t letter = wasm_i8x16_lt(wasm_i8x16_add(folded, shift), letterLimit);
        const auto is = [&folded, first](char upper) {
            return wasm_i8x16_eq(folded, wasm_i8x16_splat(static_cast<char>(first + upper - 'A')));
        };
        const v128_t vowel = wasm_v128_or(
            wasm_v128_or(wasm_v128_or(is('A'), is('I')), wasm_v128_or(is('U'), is('E'))), is('O'));
        v128_t stop = wasm_v128_or(eq(0), wasm_i8x16_lt(x, wasm_i8x16_splat(0)));
        const v128_t cr = eq('\r');
        if (wordCheck && !crIsUnit) stop = wasm_v128_or(stop, cr);
        if (wordEndsStop) {
            stop = wasm_v128_or(
                stop, wasm_v128_or(wasm_v128_or(eq(' '), eq(',')), wasm_v128_or(eq('('), eq(')'))));
            if (lf) stop = wasm_v128_or(stop, eq('\n'));
        }
        const unsigned at = 16 * quarter;
        m.letter |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(letter)) << at;
        m.vowel |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(vowel)) << at;
        m.stop |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(stop)) << at;
        if (crIsUnit) m.cr |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(cr)) << at;
    }
    return m;
}

// The index of each unit that ends in the 64 bytes at q, written at list in order, as
// Avx2UnitIndexes finds them: 16 lanes of bytes at a time, the low and the high byte of each
// index apart, packed eight indexes at a time (a swizzle gives 0 for an index beyond 15).
inline void WasmSimdUnitIndexes(const Byte* q, std::uint64_t ends, std::uint64_t prevEnds,
                                unsigned variant, std::uint16_t* list) {
    const auto [twoOrMore, threeOrMore, fourOrMore] = UnitLengths(ends, prevEnds);
    const v128_t low5 = wasm_i8x16_splat(31);
    const v128_t single =
        wasm_i8x16_splat(static_cast<std::int8_t>(Tables::SingleIndex(variant, 0) >> 8));
    // 16 lanes of bytes, all ones where the bit of bits is set.
    const v128_t laneBits =
        wasm_u8x16_make(1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128);
    const auto byteMask = [&laneBits](std::uint64_t bits) {
        const v128_t v =
            wasm_i8x16_swizzle(wasm_i16x8_splat(static_cast<std::int16_t>(bits)),
                               wasm_u8x16_make(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
        return wasm_i8x16_eq(wasm_v128_and(v, laneBits), laneBits);
    };
    const auto pack = [&list](v128_t v, unsigned bits) {
        const v128_t order = wasm_v128_load(kPackOrders[bits].data());
        wasm_v128_store(list, wasm_i8x16_swizzle(v, order));
        list += std::popcount(bits);
    };
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const Byte* const p = q + 16 * quarter;
        const unsigned shift = 16 * quarter;
        const v128_t m2 = byteMask(twoOrMore >> shift);
        const v128_t m3 = byteMask(threeOrMore >> shift);
        const v128_t m4 = byteMask(fourOrMore >> shift);
        const v128_t x0 = wasm_v128_load(p);
        const v128_t a0 = wasm_v128_and(x0, low5);
        const v128_t a1 = wasm_v128_and(wasm_v128_load(p - 1), low5);
        const v128_t a2 = wasm_v128_and(wasm_v128_load(p - 2), low5);
        // Low byte: the byte itself, or the last letter and the low three bits of the one
        // before; high byte: the variant, or 0x10 and the top two bits of the letter before the
        // last, or 0x80, the first letter's five bits and those two.
        const v128_t pairLow = wasm_v128_or(a0, wasm_i8x16_shl(a1, 5));
        v128_t low = wasm_v128_bitselect(pairLow, x0, m2);
        const v128_t top = wasm_u8x16_shr(a1, 3);
        const v128_t pairHigh = wasm_v128_or(top, wasm_i8x16_splat(0x10));
        const v128_t tripleHigh = wasm_v128_or(wasm_v128_or(wasm_i8x16_shl(a2, 2), top),
                                               wasm_i8x16_splat(static_cast<std::int8_t>(0x80)));
        v128_t high =
            wasm_v128_bitselect(wasm_v128_bitselect(tripleHigh, pairHigh, m3), single, m2);
        low = wasm_v128_or(low, m4);
        high = wasm_v128_or(high, m4);
        const unsigned bits = static_cast<unsigned>(ends >> shift);
        pack(wasm_i8x16_shuffle(low, high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23),
             bits & 0xFF);
        pack(wasm_i8x16_shuffle(low, high, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                31),
             bits >> 8 & 0xFF);
    }
}

struct WasmSimdMasks {
    static constexpr bool kUnitIndexes = true;
    [[maybe_unused]] static constexpr bool kAvx2Walk = false;  // read only in x86-64 builds
    static BlockEnds Block(const Byte* q, unsigned variant, const std::uint8_t* /*flags*/,
                           std::uint64_t nextLetter, std::uint64_t nextCopy, std::uint64_t prevEnds,
                           std::uint16_t* list) {
        const BlockEnds block = EndsOf(WasmSimdMasksOf(q, variant), nextLetter, nextCopy);
        WasmSimdUnitIndexes(q, block.ends, prevEnds, variant, list);
        return block;
    }
};
#endif

}  // namespace

}  // namespace kotoami
