#include "Codec.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "CodePage.h"
#include "Cp932Data.h"
#include "RomajiTable.h"
#include "Utf8.h"

namespace kotoami {

namespace {

using cp932data::kNoCode;

// The fast paths below read 8 bytes as one number, first byte lowest.
static_assert(std::endian::native == std::endian::little);

// Copies the ASCII bytes that start the 8 bytes at p (all readable) to w (8 bytes writable),
// and returns their count, 0 to 8. The 8 bytes are stored whatever their count: those after it
// are written over next.
std::size_t CopyAscii8(const unsigned char* p, char* w) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    std::memcpy(w, &chunk, 8);
    const std::uint64_t high = chunk & 0x8080808080808080ULL;
    return high == 0 ? 8 : static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
}

// The code to write for cp right after the raw lead byte rawLead (-1: none). A raw lead byte
// is one whose pair with the next byte was no character, and the pair must stay no character,
// or the bytes would read back as another text. The character that followed it in a file never
// formed one; the encoder's code may, when the character has duplicate codes (the NEC and IBM
// rows): then another code of the same character is written.
std::uint16_t CodeAfterRawLead(int rawLead, char32_t cp, std::uint16_t code) {
    if (rawLead < 0 || code == kNoCode || code <= 0xFF ||
        !IsCp932Char(static_cast<unsigned char>(rawLead), static_cast<unsigned char>(code >> 8)))
        return code;
    for (int b = 0x81; b <= 0xFC; ++b) {
        const int lead = cp932data::kLeadIndex[b];
        if (lead < 0 ||
            IsCp932Char(static_cast<unsigned char>(rawLead), static_cast<unsigned char>(b)))
            continue;
        for (int t = 0; t < cp932data::kTrailCount; ++t)
            if (cp932data::kPairs[lead][t] == cp)
                return static_cast<std::uint16_t>(b << 8 | (t + cp932data::kTrailFirst));
    }
    return code;
}

// The lead byte a raw byte leaves open for the next character, or -1.
int RawLead(unsigned char byte) { return IsCp932LeadByte(byte) ? byte : -1; }

// Appends the engine form of one character: its CP932 bytes, or a stand-in when CP932 cannot
// represent it or writes it as the byte 0xFF.
char* PutEngineChar(char* out, char32_t cp, const std::uint16_t* encode, std::u32string& standIns,
                    int rawLead = -1) {
    const std::uint16_t code = CodeAfterRawLead(rawLead, cp, cp < 0x10000 ? encode[cp] : kNoCode);
    if (code == kNoCode || code == kStandInByte) {
        *out++ = static_cast<char>(kStandInByte);
        standIns.push_back(cp);
    } else if (code <= 0xFF) {
        *out++ = static_cast<char>(code);
    } else {
        *out++ = static_cast<char>(code >> 8);
        *out++ = static_cast<char>(code & 0xFF);
    }
    return out;
}

// One step of walking CP932 bytes: the code point of the character at p[i], and its length.
// A lone lead byte, a lead byte whose pair is no character and (when nulIsRaw) the 0 byte come
// out as raw-byte code points of one byte.
struct Decoded {
    char32_t cp;
    int length;
};

Decoded DecodeCp932At(const unsigned char* p, std::size_t i, std::size_t n, bool nulIsRaw) {
    const unsigned char b = p[i];
    if (cp932data::kLeadIndex[b] >= 0) {
        if (i + 1 < n) {
            const std::int32_t cp = Cp932DecodePair(b, p[i + 1]);
            if (cp >= 0) return {static_cast<char32_t>(cp), 2};
        }
        return {static_cast<char32_t>(kRawByteBase + b), 1};
    }
    if (b == 0 && nulIsRaw) return {static_cast<char32_t>(kRawByteBase), 1};
    return {static_cast<char32_t>(cp932data::kSingleByte[b]), 1};
}

// Every character of code page 932 in UTF-8, built once: the bytes in the low three bytes of an
// entry (first byte lowest) and their count in the top byte; 0 for no character. Single bytes
// come first, then the pairs by lead index and trail byte.
struct Utf8Forms {
    std::uint32_t single[256];
    std::uint32_t pairs[cp932data::kLeadCount][cp932data::kTrailCount];
};

std::uint32_t PackUtf8(char32_t cp) {
    char buf[4];
    const auto length = static_cast<std::uint32_t>(PutUtf8(buf, cp) - buf);
    std::uint32_t packed = length << 24;
    for (std::uint32_t k = 0; k < length; ++k)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(buf[k])) << (8 * k);
    return packed;
}

const Utf8Forms& Cp932Utf8Forms() {
    static const Utf8Forms* forms = [] {
        auto* f = new Utf8Forms();
        for (int b = 0; b < 0x100; ++b) {
            const std::int32_t cp = cp932data::kSingleByte[b];
            // A lead byte alone is a raw byte.
            f->single[b] = PackUtf8(cp >= 0 ? static_cast<char32_t>(cp)
                                            : static_cast<char32_t>(kRawByteBase + b));
        }
        for (int lead = 0; lead < cp932data::kLeadCount; ++lead)
            for (int trail = 0; trail < cp932data::kTrailCount; ++trail) {
                const std::uint16_t cp = cp932data::kPairs[lead][trail];
                f->pairs[lead][trail] = cp == 0 ? 0 : PackUtf8(cp);
            }
        return f;
    }();
    return *forms;
}

// Writes a packed UTF-8 form; the buffer has room for four bytes at w.
char* PutPacked(char* w, std::uint32_t packed) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(packed),
                                    static_cast<unsigned char>(packed >> 8),
                                    static_cast<unsigned char>(packed >> 16), 0};
    std::memcpy(w, bytes, 4);
    return w + (packed >> 24);
}

// The character behind the next stand-in, or the code page's own character for 0xFF once the
// stand-ins are used up (bytes that never came from the encoder side).
char32_t NextStandIn(std::u32string_view standIns, std::size_t& next) {
    if (next < standIns.size()) return standIns[next++];
    return static_cast<char32_t>(cp932data::kSingleByte[kStandInByte]);
}

// Walks UTF-16 text, calling put(codePoint) for each character; raw-byte code points go to
// raw(byte). An unpaired surrogate is passed on as it stands.
template <typename Put, typename Raw>
void WalkUtf16(std::u16string_view text, Put put, Raw raw) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t length = DecodeUtf16(text, i, cp);
        if (length == 1 && IsRawByteCodePoint(cp))
            raw(static_cast<unsigned char>(cp - kRawByteBase), text[i]);
        else
            put(cp);
        i += length;
    }
}

}  // namespace

bool Utf8ToEngine(std::string_view utf8, EngineText& out, std::size_t& badOffset) {
    const std::uint16_t* encode = cp932data::EncodeTable();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    out.standIns.clear();
    out.bytes.resize(n);  // no character takes more engine bytes than UTF-8 bytes
    char* const begin = out.bytes.data();
    char* w = begin;
    for (std::size_t i = 0; i < n;) {
        // Mail is ASCII runs and kana or kanji, alternating every few characters: both come
        // through here without a branch on which it is. No character takes fewer engine bytes
        // than UTF-8 bytes, so w + 8 <= begin + n while i + 8 <= n.
        if (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p + i, 8);
            const auto b0 = static_cast<unsigned>(chunk & 0xFF);
            const auto b1 = static_cast<unsigned>(chunk >> 8 & 0xFF);
            const auto b2 = static_cast<unsigned>(chunk >> 16 & 0xFF);
            const std::uint64_t high = chunk & 0x8080808080808080ULL;
            const std::size_t ascii =
                high == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(high)) / 8;
            const unsigned bmp = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
            const std::uint16_t code = encode[bmp];
            const bool pair = ((b0 & 0xF0) == 0xE0) & ((b1 & 0xC0) == 0x80) &
                              ((b2 & 0xC0) == 0x80) & (bmp >= 0x800) &
                              ((bmp < 0xD800) | (bmp > 0xDFFF)) & (code != kNoCode) & (code > 0xFF);
            if (ascii != 0 || pair) {
                std::memcpy(w, &chunk, 8);
                const auto twoBytes = static_cast<std::uint16_t>(
                    ascii != 0 ? chunk & 0xFFFF : static_cast<unsigned>(code >> 8 | code << 8));
                std::memcpy(w, &twoBytes, 2);
                w += ascii != 0 ? ascii : 2;
                i += ascii != 0 ? ascii : 3;
                continue;
            }
        }
        if (p[i] < 0x80) {
            if (i + 8 <= n) {
                const std::size_t run = CopyAscii8(p + i, w);
                w += run;
                i += run;
            } else {
                *w++ = static_cast<char>(p[i++]);
            }
            continue;
        }
        // Kana and kanji: a three-byte form whose character the code page holds as a pair.
        if ((p[i] & 0xF0) == 0xE0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
            (p[i + 2] & 0xC0) == 0x80) {
            const auto bmp = static_cast<std::uint32_t>((p[i] & 0x0F) << 12 |
                                                        (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F));
            if (bmp >= 0x800 && (bmp < 0xD800 || bmp > 0xDFFF)) {
                const std::uint16_t code = encode[bmp];
                if (code != kNoCode && code > 0xFF) {
                    w[0] = static_cast<char>(code >> 8);
                    w[1] = static_cast<char>(code & 0xFF);
                    w += 2;
                    i += 3;
                    continue;
                }
            }
        }
        char32_t cp = 0;
        const int length = DecodeUtf8(p + i, n - i, cp);
        if (length == 0) {
            badOffset = i;
            out.bytes.resize(static_cast<std::size_t>(w - begin));
            return false;
        }
        w = PutEngineChar(w, cp, encode, out.standIns);
        i += static_cast<std::size_t>(length);
    }
    out.bytes.resize(static_cast<std::size_t>(w - begin));
    return true;
}

std::string EngineToUtf8(std::string_view bytes, std::u32string_view standIns) {
    const Utf8Forms& forms = Cp932Utf8Forms();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::string out;
    // At most three UTF-8 bytes per engine byte, four for a stand-in, and room for the
    // four-byte stores of PutPacked.
    out.resize(3 * n + standIns.size() + 4);
    char* const begin = out.data();
    char* w = begin;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < n) {
        // ASCII runs and double-byte characters without a branch on which it is. w stays
        // within three bytes per engine byte, so w + 8 is within the buffer while i + 8 <= n.
        if (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p + i, 8);
            const auto b0 = static_cast<unsigned>(chunk & 0xFF);
            const unsigned trail = static_cast<unsigned>(chunk >> 8 & 0xFF) -
                                   static_cast<unsigned>(cp932data::kTrailFirst);
            const std::uint64_t high = chunk & 0x8080808080808080ULL;
            const std::size_t ascii =
                high == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(high)) / 8;
            const int lead = cp932data::kLeadIndex[b0];
            const bool inTable =
                (lead >= 0) & (trail < static_cast<unsigned>(cp932data::kTrailCount));
            const std::uint32_t packed =
                forms.pairs[inTable ? lead : 0][inTable ? trail : 0] & (inTable ? ~0U : 0U);
            if (ascii != 0 || packed != 0) {
                std::memcpy(w, &chunk, 8);
                const std::uint32_t bytes4 =
                    ascii != 0 ? static_cast<std::uint32_t>(chunk) : packed & 0xFFFFFF;
                std::memcpy(w, &bytes4, 4);
                w += ascii != 0 ? ascii : packed >> 24;
                i += ascii != 0 ? ascii : 2;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            if (i + 8 <= n) {
                const std::size_t run = CopyAscii8(p + i, w);
                w += run;
                i += run;
            } else {
                *w++ = static_cast<char>(b);
                ++i;
            }
            continue;
        }
        if (b == kStandInByte) {
            w = PutUtf8(w, NextStandIn(standIns, next));
            ++i;
            continue;
        }
        const int lead = cp932data::kLeadIndex[b];
        if (lead >= 0 && i + 1 < n) {
            const unsigned trail = p[i + 1] - static_cast<unsigned>(cp932data::kTrailFirst);
            if (trail < static_cast<unsigned>(cp932data::kTrailCount)) {
                const std::uint32_t packed = forms.pairs[lead][trail];
                if (packed != 0) {
                    w = PutPacked(w, packed);
                    i += 2;
                    continue;
                }
            }
        }
        w = PutPacked(w, forms.single[b]);
        ++i;
    }
    out.resize(static_cast<std::size_t>(w - begin));
    return out;
}

void Utf16ToEngine(std::u16string_view text, EngineText& out) {
    const std::uint16_t* encode = cp932data::EncodeTable();
    out.standIns.clear();
    out.bytes.resize(2 * text.size());
    char* const begin = out.bytes.data();
    char* w = begin;
    int rawLead = -1;
    WalkUtf16(
        text,
        [&](char32_t cp) {
            w = PutEngineChar(w, cp, encode, out.standIns, rawLead);
            rawLead = -1;
        },
        [&](unsigned char byte, char16_t unit) {
            rawLead = RawLead(byte);
            if (byte == kStandInByte) {
                *w++ = static_cast<char>(kStandInByte);
                out.standIns.push_back(unit);
            } else {
                *w++ = static_cast<char>(byte);
            }
        });
    out.bytes.resize(static_cast<std::size_t>(w - begin));
}

std::u16string EngineToUtf16(std::string_view bytes, std::u32string_view standIns) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::u16string out;
    // One code unit per engine byte at most, two for a stand-in beyond U+FFFF.
    out.resize(n + standIns.size());
    char16_t* const begin = out.data();
    char16_t* w = begin;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < n) {
        // The ASCII bytes before the first 0 byte (a raw byte here) or non-ASCII byte of the
        // next eight, at once: all eight are widened, the count that counts is kept. The buffer
        // holds them: w is at most i plus the stand-ins so far.
        if (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p + i, 8);
            const std::uint64_t high = chunk & 0x8080808080808080ULL;
            // The lowest flagged byte is the first zero byte exactly; flags above it may be wrong.
            const std::uint64_t zero =
                (chunk - 0x0101010101010101ULL) & ~chunk & 0x8080808080808080ULL;
            const std::uint64_t stop = high | zero;
            const std::size_t ascii =
                stop == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(stop)) / 8;
            if (ascii != 0) {
                for (int k = 0; k < 8; ++k) w[k] = static_cast<char16_t>(chunk >> (8 * k) & 0xFF);
                w += ascii;
                i += ascii;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b == kStandInByte) {
            char32_t cp = NextStandIn(standIns, next);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                *w++ = static_cast<char16_t>(0xD800 + (cp >> 10));
                *w++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                *w++ = static_cast<char16_t>(cp);
            }
            ++i;
            continue;
        }
        const int lead = cp932data::kLeadIndex[b];
        if (lead >= 0) {
            if (i + 1 < n) {
                const unsigned trail = p[i + 1] - static_cast<unsigned>(cp932data::kTrailFirst);
                if (trail < static_cast<unsigned>(cp932data::kTrailCount) &&
                    cp932data::kPairs[lead][trail] != 0) {
                    *w++ = static_cast<char16_t>(cp932data::kPairs[lead][trail]);
                    i += 2;
                    continue;
                }
            }
            *w++ = static_cast<char16_t>(kRawByteBase + b);  // a lead byte that starts no character
            ++i;
            continue;
        }
        *w++ = b == 0 ? kRawByteBase : static_cast<char16_t>(cp932data::kSingleByte[b]);
        ++i;
    }
    out.resize(static_cast<std::size_t>(w - begin));
    return out;
}

std::u16string Cp932ToUtf16(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;) {
        const Decoded d = DecodeCp932At(p, i, n, true);
        AppendUtf16(out, d.cp);
        i += static_cast<std::size_t>(d.length);
    }
    return out;
}

std::string Utf16ToCp932(std::u16string_view text, std::size_t* unrepresentable) {
    const std::uint16_t* encode = cp932data::EncodeTable();
    std::string out;
    out.reserve(2 * text.size());
    std::size_t lost = 0;
    int rawLead = -1;
    WalkUtf16(
        text,
        [&](char32_t cp) {
            const std::uint16_t code =
                CodeAfterRawLead(rawLead, cp, cp < 0x10000 ? encode[cp] : kNoCode);
            if (code != kNoCode) rawLead = -1;  // a character left out writes nothing
            if (code == kNoCode) {
                ++lost;
            } else if (code <= 0xFF) {
                out.push_back(static_cast<char>(code));
            } else {
                out.push_back(static_cast<char>(code >> 8));
                out.push_back(static_cast<char>(code & 0xFF));
            }
        },
        [&](unsigned char byte, char16_t) {
            out.push_back(static_cast<char>(byte));
            rawLead = RawLead(byte);
        });
    if (unrepresentable != nullptr) *unrepresentable = lost;
    return out;
}

bool DecodesAsCp932WithPair(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    bool pair = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (cp932data::kLeadIndex[p[i]] < 0) continue;  // every single byte decodes
        if (i + 1 == n) break;
        if (Cp932DecodePair(p[i], p[i + 1]) < 0) return false;
        pair = true;
        ++i;
    }
    return pair;
}

namespace {

// Hiragana in code page 932: 0x82 0x9F (U+3041) to 0x82 0xF1 (U+3093), one run in both.
constexpr unsigned char kHiraganaLead = 0x82;
constexpr unsigned char kFirstHiraganaTrail = 0x9F;
constexpr unsigned char kLastHiraganaTrail = 0xF1;
constexpr char16_t kFirstHiragana = 0x3041;

}  // namespace

bool IsRomajiTableHiragana() {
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

namespace {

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

}  // namespace

// Without a branch on the bytes: each byte gives its unit (an ASCII byte itself, a lead byte the
// hiragana of the byte after it), and only the units of the bytes that are no trail bytes are
// kept.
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

std::size_t EngineUtf16Counter::At(std::size_t offset) {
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
            m_units +=
                m_nextStandIn < m_standIns.size() && m_standIns[m_nextStandIn] >= 0x10000 ? 2 : 1;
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

}  // namespace kotoami
