// The production converter. For now it is the literal converter itself.
#include "Converter.h"

namespace kotoami {

void ConvertText(CString& text, int nWordChk, ConvertRules rules)
{
    ConvertTextLiteral(text, nWordChk, rules);
}

}  // namespace kotoami
