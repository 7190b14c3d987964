// The production entry point, the fast converter of FastConverter.h, and the byte classes of
// the conversion.
#include "Converter.h"
#include "FastConverter.h"

namespace kotoami {

int IsWordDelimiter(unsigned char c) {
    return c == ' ' || c == ',' || c == '(' || c == ')' || c == '\r' ? 1 : 0;
}

int IsHiraganaLead(unsigned char c) { return c == 0x82 ? 1 : 0; }

void ConvertText(CString& text, int nWordChk, ConvertRules rules) {
    std::string out;
    ConvertBytes(text.View(), nWordChk, rules, out);
    text = CString(std::move(out));
}

}  // namespace kotoami
