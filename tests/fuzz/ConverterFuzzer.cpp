// The fast converter against the literal one, on every path the CPU has (AVX-512, AVX2,
// portable). The first byte chooses the mode (bit 0: word check) and the rules (bit 1: 0 bytes
// are boundaries, bit 2: a lone LF ends a word); the rest is the text. A difference aborts. The
// text is also converted in two pieces cut at the last cut point of its first half, which must
// give the same result, and straight to UTF-8, which must give that result in UTF-8 for an
// ASCII text and refuse any other. The unconverted ranges, at once and in the two pieces
// (joined where they touch), must be those derived from the literal converter, in code page 932
// and, for an ASCII text, in UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Codec.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"
#include "FastConverter.h"
#include "UnconvertedRangesLiteral.h"

namespace {

void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s for the text of %zu bytes:", what, text.size());
    for (const char c : text) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

using Ranges = std::vector<kotoami::UnconvertedRange>;

// The ranges of text converted in two pieces cut at cut, joined.
Ranges PieceRanges(std::string_view text, std::size_t cut, int nWordChk,
                   kotoami::ConvertRules rules, bool utf8) {
    using namespace kotoami;
    std::string out;
    ConvertCarry carry;
    Ranges ranges;
    Ranges second;
    const auto convert = [&](std::string_view piece, Ranges& into) {
        if (utf8)
            ConvertAsciiToUtf8(piece, nWordChk, rules, out, &carry, &into);
        else
            ConvertBytes(piece, nWordChk, rules, out, &carry, &into);
    };
    convert(text.substr(0, cut), ranges);
    const std::size_t outCut = out.size();
    convert(text.substr(cut), second);
    JoinUnconvertedRanges(ranges, second, cut, outCut);
    return ranges;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kotoami;
    if (size == 0) return 0;
    const int nWordChk = (data[0] & 1) != 0 ? 1 : 0;
    const ConvertRules rules{(data[0] & 2) != 0, (data[0] & 4) != 0};
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    CString literal(text);
    ConvertTextLiteral(literal, nWordChk, rules);
    for (const ConvertPath path : {ConvertPath::Scalar, ConvertPath::Avx2, ConvertPath::Avx512}) {
        if (!SelectConvertPath(path)) continue;
        CString fast(text);
        ConvertText(fast, nWordChk, rules);
        if (!(fast == literal)) Fail("fast and literal conversion differ", text);

        const std::size_t cut = LastCutPoint(text.substr(0, text.size() / 2), nWordChk, rules);
        std::string pieces;
        ConvertCarry carry;
        ConvertBytes(text.substr(0, cut), nWordChk, rules, pieces, &carry);
        ConvertBytes(text.substr(cut), nWordChk, rules, pieces, &carry);
        if (pieces != literal.View()) Fail("conversion in two pieces differs", text);

        std::string direct = "kept";
        bool refused = false;
        try {
            ConvertAsciiToUtf8(text, nWordChk, rules, direct);
        } catch (const std::invalid_argument&) {
            refused = true;
        }
        if (refused != !IsAscii(text)) Fail("the UTF-8 result refused wrongly", text);
        if (refused ? direct != "kept" : direct != "kept" + EngineToUtf8(literal.View(), {}))
            Fail("the UTF-8 result differs", text);

        for (const bool utf8 : {false, true}) {
            if (utf8 && !IsAscii(text)) continue;
            const Ranges expected = UnconvertedRangesLiteral(text, nWordChk, rules, utf8).ranges;
            std::string out;
            Ranges ranges;
            if (utf8)
                ConvertAsciiToUtf8(text, nWordChk, rules, out, nullptr, &ranges);
            else
                ConvertBytes(text, nWordChk, rules, out, nullptr, &ranges);
            if (ranges != expected) Fail("unconverted ranges differ from the literal ones", text);
            if (PieceRanges(text, cut, nWordChk, rules, utf8) != expected)
                Fail("unconverted ranges in two pieces differ", text);
        }
    }
    return 0;
}
