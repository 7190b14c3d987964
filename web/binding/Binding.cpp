// The engine's entry points for JavaScript (WebAssembly, see web/README.md).
//
// Strings cross as bytes in the module's memory, never through a per-call string binding: the
// caller asks for an input buffer with kotoami_input(n), writes n bytes into it (UTF-8 from
// TextEncoder.encodeInto, Shift-JIS bytes, or UTF-16LE code units), calls one function, and reads
// that function's result at kotoami_output(). Every buffer stays valid until the next call.
// Conversion follows kotoami-convert's rules: a LF ends a word as CR LF does, a 0 byte splits the
// text, and characters that code page 932 cannot represent come out as they went in.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "CodePage.h"
#include "Codec.h"
#include "FastConverter.h"
#include "RomajiTable.h"
#include "TextEncoding.h"

namespace {

using namespace kotoami;

constexpr ConvertRules kFilterRules{.nulIsBoundary = true, .lfEndsWord = true};

struct Buffers {
    std::unique_ptr<char[]> input;
    std::size_t inputCapacity = 0;
    std::string output;
    EngineText engine;
    std::string converted;
    std::u16string units;
    std::unique_ptr<char16_t[]> asciiUnits;  // the result of an ASCII text, written over
    std::size_t asciiUnitsCapacity = 0;
    std::vector<UnconvertedRange> ranges;
    std::vector<std::uint32_t> rangeIndexes;  // four for each range, as UTF-16 indexes
    const char* result = nullptr;             // the last call's result: in output, or in units
    std::uint32_t flags = 0;
    std::size_t unrepresentable = 0;
};

Buffers& State() {
    static Buffers buffers;
    return buffers;
}

std::string_view Input(std::size_t n) { return {State().input.get(), n}; }

int WordCheck(int wordCheck) { return wordCheck != 0 ? 1 : 0; }

// The result's length as the JavaScript side reads it (the module's memory is below 4 GiB).
std::uint32_t Length(std::size_t n) { return static_cast<std::uint32_t>(n); }

// Hiragana in code page 932: 0x82 0x9F (U+3041) to 0x82 0xF1 (U+3093), one run in both.
constexpr unsigned char kHiraganaLead = 0x82;
constexpr unsigned char kFirstHiraganaTrail = 0x9F;
constexpr unsigned char kLastHiraganaTrail = 0xF1;
constexpr char16_t kFirstHiragana = 0x3041;

// Whether every value of the romaji table is hiragana: then the converted result of an ASCII
// text holds ASCII bytes (the 0 byte, which splits the text, included) and hiragana only, and
// a byte of 0x82 or below stands for one code unit while a trail byte stands for none.
bool TableIsHiragana() {
    static const bool hiragana = [] {
        for (const RomajiRow& row : g_RomajiTable) {
            const CString& value = row.value;
            if (value.GetLength() % 2 != 0) return false;
            for (int k = 0; k < value.GetLength(); k += 2) {
                if (value[k] != kHiraganaLead || value[k + 1] < kFirstHiraganaTrail ||
                    value[k + 1] > kLastHiraganaTrail)
                    return false;
            }
        }
        return true;
    }();
    return hiragana;
}

#ifdef __wasm_simd128__
// For each set of kept lanes (bit k: lane k of 16 bits is kept), the swizzle that moves the kept
// lanes to the front, in order.
struct Compactions {
    std::array<std::array<std::uint8_t, 16>, 256> swizzles{};
    Compactions() {
        for (unsigned keep = 0; keep < 256; ++keep) {
            unsigned to = 0;
            for (unsigned lane = 0; lane < 8; ++lane) {
                if ((keep >> lane & 1) == 0) continue;
                swizzles[keep][2 * to] = static_cast<std::uint8_t>(2 * lane);
                swizzles[keep][2 * to + 1] = static_cast<std::uint8_t>(2 * lane + 1);
                ++to;
            }
        }
    }
};

// Eight code units, the kept ones (keep) stored at out in order; returns the end.
char16_t* StoreKept(v128_t units, unsigned keep, char16_t* out) {
    static const Compactions compactions;
    const v128_t swizzle = wasm_v128_load(compactions.swizzles[keep].data());
    wasm_v128_store(out, wasm_i8x16_swizzle(units, swizzle));
    return out + std::popcount(keep);
}
#endif

// The converted result of an ASCII text (TableIsHiragana) as UTF-16 code units at out, which has
// room for one unit per byte; returns the end. Without a branch on the bytes: each byte gives
// its unit (an ASCII byte itself, a lead byte the hiragana of the byte after it), and only the
// units of the bytes that are no trail bytes are kept. bytes[size] is readable (a std::string's
// terminating 0).
char16_t* HiraganaResultToUtf16(const std::string& bytes, char16_t* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
#ifdef __wasm_simd128__
    // Sixteen bytes at a time, and the one after them.
    const v128_t kanaOffset = wasm_i16x8_splat(kFirstHiragana - kFirstHiraganaTrail);
    const v128_t lastAscii = wasm_i16x8_splat(0x7F);
    const v128_t lastKept = wasm_u8x16_splat(kHiraganaLead);
    for (; i + 17 <= n; i += 16) {
        const v128_t x = wasm_v128_load(p + i);
        const v128_t next = wasm_v128_load(p + i + 1);
        const auto keep = static_cast<unsigned>(wasm_i8x16_bitmask(wasm_u8x16_le(x, lastKept)));
        for (unsigned half = 0; half < 2; ++half) {
            const v128_t b =
                half == 0 ? wasm_u16x8_extend_low_u8x16(x) : wasm_u16x8_extend_high_u8x16(x);
            const v128_t trail =
                half == 0 ? wasm_u16x8_extend_low_u8x16(next) : wasm_u16x8_extend_high_u8x16(next);
            const v128_t kana = wasm_i16x8_add(trail, kanaOffset);
            const v128_t units = wasm_v128_bitselect(kana, b, wasm_u16x8_gt(b, lastAscii));
            out = StoreKept(units, keep >> (8 * half) & 0xFF, out);
        }
    }
#endif
    for (; i < n; ++i) {
        const unsigned b = p[i];
        const auto kana = static_cast<char16_t>(kFirstHiragana + p[i + 1] - kFirstHiraganaTrail);
        *out = b < 0x80 ? static_cast<char16_t>(b) : kana;
        out += b <= kHiraganaLead ? 1 : 0;
    }
    return out;
}

// UTF-16 indexes of byte offsets in engine bytes (CP932 with stand-ins), counted as
// EngineToUtf16 decodes them; offsets are asked for in increasing order.
class Utf16Counter {
public:
    Utf16Counter(std::string_view bytes, std::u32string_view standIns)
        : m_bytes(bytes), m_standIns(standIns) {}

    std::size_t At(std::size_t offset) {
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data());
        while (m_at < offset) {
            // Eight ASCII bytes at once, and hiragana, the most of a result, before the tables.
            if (offset - m_at >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p + m_at, sizeof word);
                if ((word & 0x8080808080808080ULL) == 0) {
                    m_units += 8;
                    m_at += 8;
                    continue;
                }
            }
            const unsigned char b = p[m_at];
            const bool pairFollows = m_at + 1 < m_bytes.size();
            if (b < 0x80) {
                ++m_units;
                ++m_at;
            } else if (b == kStandInByte) {
                m_units += m_nextStandIn < m_standIns.size() && m_standIns[m_nextStandIn] >= 0x10000
                               ? 2
                               : 1;
                ++m_nextStandIn;
                ++m_at;
            } else if (pairFollows && ((b == kHiraganaLead && p[m_at + 1] >= kFirstHiraganaTrail &&
                                        p[m_at + 1] <= kLastHiraganaTrail) ||
                                       Cp932DecodePair(b, p[m_at + 1]) >= 0)) {
                ++m_units;
                m_at += 2;
            } else {
                ++m_units;
                ++m_at;
            }
        }
        return m_units;
    }

private:
    std::string_view m_bytes;
    std::u32string_view m_standIns;
    std::size_t m_at = 0;
    std::size_t m_units = 0;
    std::size_t m_nextStandIn = 0;
};

// Appends the ranges of one piece of text (in, converted to out) to indexes as UTF-16 indexes,
// the piece starting at inBase of the whole text and at outBase of the whole result. Returns the
// piece's length in UTF-16 code units in the text and in the result.
std::pair<std::size_t, std::size_t> AppendRangeIndexes(const std::vector<UnconvertedRange>& ranges,
                                                       std::string_view in, std::string_view out,
                                                       std::u32string_view standIns,
                                                       std::size_t inBase, std::size_t outBase,
                                                       std::vector<std::uint32_t>& indexes) {
    Utf16Counter inUnits(in, standIns);
    Utf16Counter outUnits(out, standIns);
    for (const UnconvertedRange& range : ranges) {
        indexes.push_back(Length(inBase + inUnits.At(range.inBegin)));
        indexes.push_back(Length(inBase + inUnits.At(range.inEnd)));
        indexes.push_back(Length(outBase + outUnits.At(range.outBegin)));
        indexes.push_back(Length(outBase + outUnits.At(range.outEnd)));
    }
    return {inUnits.At(in.size()), outUnits.At(out.size())};
}

}  // namespace

extern "C" {

// An input buffer of at least n bytes; its contents are kept while it does not grow.
char* kotoami_input(std::uint32_t n) {
    Buffers& s = State();
    if (n > s.inputCapacity) {
        const std::size_t capacity = std::max<std::size_t>(n, s.inputCapacity * 2);
        s.input = std::make_unique<char[]>(capacity);
        s.inputCapacity = capacity;
    }
    return s.input.get();
}

// The result of the last call.
const char* kotoami_output() { return State().result; }

// Converts n bytes of UTF-8 at the input; ascii tells that they are all ASCII (TextEncoder wrote
// one byte per code unit), the text of romaji mail, converted straight to UTF-16. The result is
// UTF-16LE (which a browser turns into a string several times faster than UTF-8); returns its
// count of code units, or -1 (and no result) when the bytes are no valid UTF-8, which
// TextEncoder never produces.
std::int32_t kotoami_convert_utf8(std::uint32_t n, int wordCheck, int ascii) {
    Buffers& s = State();
    s.output.clear();
    s.units.clear();
    if (ascii != 0 && TableIsHiragana()) {
        // ASCII is its own engine form, and a 0 byte splits the text (kFilterRules) in the
        // converter itself.
        s.converted.clear();
        ConvertBytes(Input(n), WordCheck(wordCheck), kFilterRules, s.converted);
        if (s.converted.size() > s.asciiUnitsCapacity) {
            s.asciiUnitsCapacity = std::max(s.converted.size(), 2 * s.asciiUnitsCapacity);
            s.asciiUnits.reset(new char16_t[s.asciiUnitsCapacity]);
        }
        char16_t* const end = HiraganaResultToUtf16(s.converted, s.asciiUnits.get());
        s.result = reinterpret_cast<const char*>(s.asciiUnits.get());
        return static_cast<std::int32_t>(end - s.asciiUnits.get());
    }
    // The text on each side of a 0 byte converts alone and the 0 byte stays (kFilterRules), so
    // each piece between them goes to the edit-control form of its own, where a 0 byte would be
    // a raw byte.
    std::string_view rest = Input(n);
    for (;;) {
        const std::size_t nul = rest.find('\0');
        const std::string_view piece = rest.substr(0, nul);
        std::size_t badOffset = 0;
        if (!Utf8ToEngine(piece, s.engine, badOffset)) {
            s.units.clear();
            s.result = s.output.data();
            return -1;
        }
        s.converted.clear();
        ConvertBytes(s.engine.bytes, WordCheck(wordCheck), kFilterRules, s.converted);
        if (s.units.empty()) {
            s.units = EngineToUtf16(s.converted, s.engine.standIns);
        } else {
            s.units += EngineToUtf16(s.converted, s.engine.standIns);
        }
        if (nul == std::string_view::npos) break;
        s.units += u'\0';
        rest.remove_prefix(nul + 1);
    }
    s.result = reinterpret_cast<const char*>(s.units.data());
    return static_cast<std::int32_t>(s.units.size());
}

// The unconverted ranges (FastConverter.h) of n bytes of UTF-8 at the input, ascii as for
// kotoami_convert_utf8: at kotoami_output(), four 32-bit numbers for each range, its start and
// end in the text and in the text's conversion (kotoami_convert_utf8), as UTF-16 indexes.
// Returns the count of ranges, or -1 when the bytes are no valid UTF-8.
std::int32_t kotoami_find_unconverted(std::uint32_t n, int wordCheck, int ascii) {
    Buffers& s = State();
    s.rangeIndexes.clear();
    s.result = reinterpret_cast<const char*>(s.rangeIndexes.data());
    std::string_view rest = Input(n);
    std::size_t inBase = 0;
    std::size_t outBase = 0;
    // Pieces between 0 bytes, as kotoami_convert_utf8 converts them; an ASCII text at once.
    for (;;) {
        const std::size_t nul = ascii != 0 ? std::string_view::npos : rest.find('\0');
        const std::string_view piece = rest.substr(0, nul);
        // ASCII is its own engine form.
        std::size_t badOffset = 0;
        if (ascii != 0) {
            s.engine.standIns.clear();
        } else if (!Utf8ToEngine(piece, s.engine, badOffset)) {
            s.rangeIndexes.clear();
            return -1;
        }
        const std::string_view bytes = ascii != 0 ? piece : std::string_view(s.engine.bytes);
        s.converted.clear();
        s.ranges.clear();
        ConvertBytes(bytes, WordCheck(wordCheck), kFilterRules, s.converted, nullptr, &s.ranges);
        const auto [inUnits, outUnits] = AppendRangeIndexes(
            s.ranges, bytes, s.converted, s.engine.standIns, inBase, outBase, s.rangeIndexes);
        if (nul == std::string_view::npos) break;
        inBase += inUnits + 1;  // and the 0
        outBase += outUnits + 1;
        rest.remove_prefix(nul + 1);
    }
    s.result = reinterpret_cast<const char*>(s.rangeIndexes.data());
    return static_cast<std::int32_t>(s.rangeIndexes.size() / 4);
}

// Converts n bytes of Shift-JIS (code page 932) at the input; the bytes go through as they
// are. Returns the length of the result.
std::uint32_t kotoami_convert_shift_jis(std::uint32_t n, int wordCheck) {
    Buffers& s = State();
    s.output.clear();
    ConvertBytes(Input(n), WordCheck(wordCheck), kFilterRules, s.output);
    s.result = s.output.data();
    return Length(s.output.size());
}

// Where n bytes of UTF-8 at the input may last be cut, so that the text on each side converts
// alone to the same result as the whole: the count of UTF-16 code units before that point, 0 when
// there is none. The cut points are the converter's own (FastConverter.h); each follows an ASCII
// byte, so it never falls inside a character.
std::uint32_t kotoami_last_cut_utf16(std::uint32_t n, int wordCheck) {
    const std::string_view utf8 = Input(n);
    const std::size_t cut = LastCutPoint(utf8, WordCheck(wordCheck), kFilterRules);
    std::size_t units = 0;
    for (std::size_t i = 0; i < cut; ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) != 0x80) ++units;  // a character starts here
        if (byte >= 0xF0) ++units;           // beyond U+FFFF: a surrogate pair
    }
    return Length(units);
}

// Decodes the n bytes of a text file at the input as the desktop program does (UTF-8 or
// Shift-JIS, see TextEncoding.h). The result is the text as UTF-16LE code units (bytes that are
// no character as U+F700 + byte); returns their count. kotoami_decoded_flags() then holds 1 for
// UTF-8, plus 2 when the file began with a UTF-8 byte-order mark.
std::uint32_t kotoami_decode_text(std::uint32_t n) {
    Buffers& s = State();
    const DecodedText decoded = DecodeText(Input(n));
    s.flags = (decoded.encoding == TextEncoding::Utf8 ? 1u : 0u) | (decoded.utf8Bom ? 2u : 0u);
    s.output.resize(decoded.text.size() * sizeof(char16_t));
    std::memcpy(s.output.data(), decoded.text.data(), s.output.size());
    s.result = s.output.data();
    return Length(decoded.text.size());
}

std::uint32_t kotoami_decoded_flags() { return State().flags; }

// The bytes of the text of units UTF-16LE code units at the input in a file's encoding (flags as
// kotoami_decoded_flags() gives them). Returns their count; kotoami_unrepresentable() then holds
// the count of characters that Shift-JIS cannot represent and that were left out.
std::uint32_t kotoami_encode_text(std::uint32_t units, std::uint32_t flags) {
    Buffers& s = State();
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), s.input.get(), units * sizeof(char16_t));
    s.unrepresentable = 0;
    s.output = EncodeText(text, (flags & 1u) != 0 ? TextEncoding::Utf8 : TextEncoding::ShiftJis,
                          (flags & 2u) != 0, &s.unrepresentable);
    s.result = s.output.data();
    return Length(s.output.size());
}

std::uint32_t kotoami_unrepresentable() { return Length(State().unrepresentable); }

// Makes every later conversion find syllable ends with WebAssembly SIMD (simd not 0) or with the
// portable code, so that a test can compare both in one module. Returns 0, changing nothing,
// when the module was built without that path.
int kotoami_select_path(int simd) {
    return SelectConvertPath(simd != 0 ? ConvertPath::WasmSimd : ConvertPath::Scalar) ? 1 : 0;
}

}  // extern "C"
