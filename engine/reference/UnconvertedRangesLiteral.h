#pragma once
// The unconverted ranges of a text (FastConverter.h), derived plainly from the literal
// converter: the oracle that the ranges the fast converter notes are tested against. Only tests,
// fuzz targets and benchmarks link it. Code page 932.

#include <string>
#include <string_view>
#include <vector>

#include "Converter.h"
#include "FastConverter.h"

namespace kotoami {

struct LiteralRanges {
    std::vector<UnconvertedRange> ranges;
    // The converted text that the derivation put together piece by piece, in code page 932: it
    // must equal ConvertTextLiteral's, or the derivation is wrong.
    std::string converted;
};

// The ranges of text converted at once; utf8: output offsets counted in the UTF-8 form of the
// result (for an ASCII text, as ConvertAsciiToUtf8 gives it).
LiteralRanges UnconvertedRangesLiteral(std::string_view text, int nWordChk, ConvertRules rules,
                                       bool utf8 = false);

}  // namespace kotoami
