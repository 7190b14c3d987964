#pragma once
// The literal converter: the executable definition of the conversion of Converter.h, written
// plainly, one Replace per table row (per word in word-check mode). It is the oracle that the
// production converter (ConvertText) is tested against, in the tests, the fuzz targets and the
// benchmarks; no program links it. It handles any process code page.

#include "CString.h"
#include "Converter.h"

namespace kotoami {

// 1 when no Latin capital is left outside 0x82 pairs: the test of word-check mode that keeps a
// word as typed.
int IsFullyConverted(CString word);

// Converts text in place, as ConvertText does.
void ConvertTextLiteral(CString& text, int nWordChk, ConvertRules rules = {});

}  // namespace kotoami
