// The production entry point: the fast converter of FastConverter.h.
#include "Converter.h"
#include "FastConverter.h"

namespace kotoami {

void ConvertText(CString& text, int nWordChk, ConvertRules rules) {
    std::string out;
    ConvertBytes(text.View(), nWordChk, rules, out);
    text = CString(std::move(out));
}

}  // namespace kotoami
