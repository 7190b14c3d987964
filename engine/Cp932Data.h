#pragma once
// The generated code page tables (Cp932Data.cpp, written by tools/gen_cp932.py). Only the
// engine's own code page and codec code reads them; everyone else goes through CodePage.h.

#include <cstdint>

namespace kotoami::cp932data {

constexpr int kLeadCount = 60;
constexpr int kTrailFirst = 0x40;
constexpr int kTrailLast = 0xFC;
constexpr int kTrailCount = kTrailLast - kTrailFirst + 1;

struct CapitalPair {
    std::uint16_t code;
    std::uint16_t capital;
};

extern const std::int32_t kSingleByte[256];
extern const std::int8_t kLeadIndex[256];
extern const std::uint16_t kPairs[kLeadCount][kTrailCount];
extern const std::uint16_t kNonStandard[];
extern const int kNonStandardCount;
extern const CapitalPair kCapitals[];
extern const int kCapitalCount;
extern const std::uint8_t kUpper1252[256];

}  // namespace kotoami::cp932data

namespace kotoami::cp932data {

// The encoder, built on first use as the inverse of kSingleByte and kPairs without the
// kNonStandard codes: 65536 entries by BMP code point, each the byte (0x00-0xFF) or the pair
// (lead << 8 | trail) that decodes to it, or kNoCode. Code points above U+FFFF have no code.
constexpr std::uint16_t kNoCode = 0xFFFF;  // 0xFFFF is no code of code page 932
const std::uint16_t* EncodeTable();

}  // namespace kotoami::cp932data
