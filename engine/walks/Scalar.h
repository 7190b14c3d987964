#pragma once
// The portable mask source, which every build has.
// Included once, by FastConverter.cpp, the one translation unit of the fast converter.

#include <cstdint>

#include "Blocks.h"

namespace kotoami {

namespace {

// Portable: eight bytes' flags in one word, each flag's bits gathered by a multiplication.
// kUnitIndexes: whether the source also gives the index of every unit (Avx2Block).
// kAvx2Walk: whether the walk that uses the source is compiled for AVX2, BMI1 and BMI2, so that
// it may look for word ends 32 bytes at a time (Avx2WordEnds) and select bits with pdep inline.
struct ScalarMasks {
    static constexpr bool kUnitIndexes = false;
    [[maybe_unused]] static constexpr bool kAvx2Walk = false;  // read only in x86-64 builds
    static Masks Get(const Byte* p, unsigned /*variant*/, const std::uint8_t* flags) {
        constexpr std::uint64_t kLow = 0x0101010101010101ULL;
        constexpr std::uint64_t kGather = 0x0102040810204080ULL;
        Masks m{0, 0, 0, 0};
        for (unsigned g = 0; g < 8; ++g) {
            std::uint64_t x = 0;
            for (unsigned j = 0; j < 8; ++j)
                x |= static_cast<std::uint64_t>(flags[p[8 * g + j]]) << (8 * j);
            // Bit 8j of x goes to bit 56 + j of the product.
            m.letter |= (((x & kLow) * kGather) >> 56) << (8 * g);
            m.vowel |= ((((x >> 1) & kLow) * kGather) >> 56) << (8 * g);
            m.stop |= ((((x >> 2) & kLow) * kGather) >> 56) << (8 * g);
            m.cr |= ((((x >> 3) & kLow) * kGather) >> 56) << (8 * g);
        }
        return m;
    }
};

}  // namespace

}  // namespace kotoami
