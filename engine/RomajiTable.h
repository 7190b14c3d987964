#pragma once
// The romaji table: 355 ordered rows, an upper-case ASCII key and the Shift-JIS hiragana that
// replace it. The order decides the result as much as the contents; the last key is "N".

#include "CString.h"

namespace kotoami {

struct RomajiRow {
    CString key;
    CString value;
};

constexpr int kRomajiRowCount = 355;

// Built at static initialisation, never changed.
extern const RomajiRow g_RomajiTable[kRomajiRowCount];

}  // namespace kotoami
