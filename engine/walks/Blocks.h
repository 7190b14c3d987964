#pragma once
// What a mask source gives the walk and what every mask source shares: the masks of 64 bytes,
// where units end in them, and how long each unit is.
// Included once, by FastConverter.cpp, the one translation unit of the fast converter.

#include <array>
#include <bit>
#include <cstdint>

#include "Tables.h"

namespace kotoami {

namespace {

// Where units end in 64 bytes of the walk: bit j stands for byte j.
struct Masks {
    std::uint64_t letter;
    std::uint64_t vowel;
    std::uint64_t stop;
    std::uint64_t cr;  // where a CR may be a unit
};

// Where units end in a block of 64 bytes, up to the first byte that stops the walk (stop: its
// position, or 64).
struct BlockEnds {
    std::uint64_t ends;
    int stop;
};

// Which units of a block are at least two, three and four bytes long (bit j: the unit that ends
// at byte j), from ends and prevEnds (the ends of the 64 bytes before).
struct UnitLengthMasks {
    std::uint64_t twoOrMore, threeOrMore, fourOrMore;
};

inline UnitLengthMasks UnitLengths(std::uint64_t ends, std::uint64_t prevEnds) {
    const std::uint64_t e1 = ends << 1 | prevEnds >> 63;
    const std::uint64_t e2 = ends << 2 | prevEnds >> 62;
    const std::uint64_t e3 = ends << 3 | prevEnds >> 61;
    return {~e1, ~(e1 | e2), ~(e1 | e2 | e3)};
}

inline BlockEnds EndsOf(Masks m, std::uint64_t nextLetter, std::uint64_t nextCopy) {
    // A CR stops the walk unless an ASCII byte that is no letter follows it.
    if (m.cr != 0) {
        const std::uint64_t copy = ~(m.letter | m.stop | m.cr);
        m.stop |= m.cr & ~(copy >> 1 | nextCopy << 63);
    }
    std::uint64_t ends = m.vowel | ~m.letter | ~(m.letter >> 1 | nextLetter << 63);
    int stop = 64;
    if (m.stop != 0) {
        stop = std::countr_zero(m.stop);
        ends &= (std::uint64_t{1} << stop) - 1;
    }
    return {ends, stop};
}

// For each set of the eight 16-bit lanes of a vector (bit l: lane l), the bytes that bring
// those lanes together at its start, in order.
constexpr std::array<std::array<std::uint8_t, 16>, 256> MakePackOrders() {
    std::array<std::array<std::uint8_t, 16>, 256> orders{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned at = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((m >> lane & 1) == 0) continue;
            orders[m][at++] = static_cast<std::uint8_t>(2 * lane);
            orders[m][at++] = static_cast<std::uint8_t>(2 * lane + 1);
        }
        while (at < 16) orders[m][at++] = 0x80;
    }
    return orders;
}
alignas(16) constexpr std::array<std::array<std::uint8_t, 16>, 256> kPackOrders = MakePackOrders();

}  // namespace

}  // namespace kotoami
