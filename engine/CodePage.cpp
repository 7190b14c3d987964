/*
 * Converts between code page 932 bytes and Unicode, and holds which code page the process works
 * in. IsLeadByte follows that choice; the Cp932 functions read the fixed tables whatever is
 * selected. Decoding indexes those tables directly, while encoding uses a reverse table that
 * EncodeTable builds from them on first use.
 */
#include "CodePage.h"

#include <algorithm>
#include <vector>

#include "Cp932Data.h"

namespace kotoami {

namespace {

CodePageId g_processCodePage = CodePageId::Cp932;

}  // namespace

void SelectProcessCodePage(CodePageId id) { g_processCodePage = id; }

CodePageId ProcessCodePage() { return g_processCodePage; }

bool IsLeadByte(unsigned char byte) {
    return g_processCodePage == CodePageId::Cp932 && IsCp932LeadByte(byte);
}

bool IsCp932LeadByte(unsigned char byte) { return cp932data::kLeadIndex[byte] >= 0; }

bool IsCp932Char(unsigned char lead, unsigned char trail) {
    return Cp932DecodePair(lead, trail) >= 0;
}

std::int32_t Cp932DecodeByte(unsigned char byte) { return cp932data::kSingleByte[byte]; }

// A table entry of 0 marks a pair without a character and becomes -1, like a byte outside the lead
// or trail range. For example, 0x82 0x9F gives U+3041.
std::int32_t Cp932DecodePair(unsigned char lead, unsigned char trail) {
    const int index = cp932data::kLeadIndex[lead];
    if (index < 0 || trail < cp932data::kTrailFirst || trail > cp932data::kTrailLast) return -1;
    const std::uint16_t cp = cp932data::kPairs[index][trail - cp932data::kTrailFirst];
    return cp == 0 ? -1 : cp;
}

std::uint16_t Cp932ToUpper(std::uint16_t code) {
    const auto* first = cp932data::kCapitals;
    const auto* last = first + cp932data::kCapitalCount;
    // Binary search, so kCapitals must stay sorted by code; a code without an entry comes back
    // unchanged.
    const auto* it = std::lower_bound(
        first, last, code,
        [](const cp932data::CapitalPair& p, std::uint16_t c) { return p.code < c; });
    return it != last && it->code == code ? it->capital : code;
}

int Cp932Encode(char32_t codePoint, unsigned char out[2]) {
    // The table ends at U+FFFF; anything above would read past it.
    if (codePoint > 0xFFFF) return 0;
    const std::uint16_t code = cp932data::EncodeTable()[codePoint];
    if (code == cp932data::kNoCode) return 0;
    if (code <= 0xFF) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    out[0] = static_cast<unsigned char>(code >> 8);
    out[1] = static_cast<unsigned char>(code & 0xFF);
    return 2;
}

const std::uint16_t* cp932data::EncodeTable() {
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t(0x10000, kNoCode);
        for (int b = 0; b < 0x100; ++b) {
            if (kSingleByte[b] >= 0)
                t[static_cast<std::size_t>(kSingleByte[b])] = static_cast<std::uint16_t>(b);
        }
        // Codes listed here still decode but stay out of the reverse table. The list must be
        // sorted for the binary search.
        const std::uint16_t* skipFirst = kNonStandard;
        const std::uint16_t* skipLast = kNonStandard + kNonStandardCount;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            const int index = kLeadIndex[lead];
            if (index < 0) continue;
            for (int trail = kTrailFirst; trail <= kTrailLast; ++trail) {
                const std::uint16_t cp = kPairs[index][trail - kTrailFirst];
                const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
                // Where several remaining pairs hold the same character, the last and highest code
                // wins.
                if (cp != 0 && !std::binary_search(skipFirst, skipLast, code)) t[cp] = code;
            }
        }
        return t;
    }();
    return table.data();
}

}  // namespace kotoami
