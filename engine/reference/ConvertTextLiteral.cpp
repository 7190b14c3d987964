// The literal converter: the executable definition of the conversion, written plainly, one
// Replace per table row (per word in word-check mode). It is the oracle that the production
// converter (ConvertText) is tested against and is never the production path; keep it obvious
// rather than fast.
#include "ConvertTextLiteral.h"

#include "CodePage.h"
#include "RomajiTable.h"

namespace kotoami {

int IsFullyConverted(CString word) {
    const int n = word.GetLength();
    for (int i = 0; i < n; ++i) {
        if (IsHiraganaLead(word[i]) == 1)
            ++i;  // the byte after 0x82 is never tested
        else if (word[i] >= 'A' && word[i] <= 'Z')
            return 0;
    }
    return 1;
}

namespace {

bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Every row in order on the whole of s; the row whose key is "N" is the last one applied.
void ApplyTable(CString& s) {
    for (const RomajiRow& row : g_RomajiTable) {
        s.Replace(row.key.GetString(), row.value.GetString());
        if (row.key == "N") break;
    }
}

void ConvertWholeText(CString& text) {
    text.MakeUpper();
    ApplyTable(text);
}

void ConvertWords(CString& text, bool lfEndsWord) {
    const CString t = text;
    const int n = t.GetLength();
    CString word;
    CString untouched;
    CString result;
    for (int i = 0; i <= n; ++i) {
        const bool endsWord = i == n || IsWordDelimiter(t[i]) == 1 || (lfEndsWord && t[i] == '\n');
        if (!endsWord) {
            word += static_cast<char>(t[i]);
            untouched += static_cast<char>(t[i]);
            continue;
        }
        word.MakeUpper();
        ApplyTable(word);
        result += IsFullyConverted(word) == 1 ? word : untouched;
        if (i < n) {
            result += static_cast<char>(t[i]);
            // The character after a CR (in an edit control the LF of the line break) is copied
            // as typed and belongs to no word. A double-byte character is copied whole: its
            // second byte alone would start the next word and garble it.
            if (t[i] == '\r' && i + 1 < n) {
                ++i;
                result += static_cast<char>(t[i]);
                if (IsLeadByte(t[i]) && i + 1 < n && IsTrailByte(t[i + 1])) {
                    ++i;
                    result += static_cast<char>(t[i]);
                }
            }
        }
        word.Empty();
        untouched.Empty();
    }
    text.Empty();
    text += result;
}

void ConvertPiece(CString& text, int nWordChk, bool lfEndsWord) {
    if (nWordChk == 1)
        ConvertWords(text, lfEndsWord);
    else
        ConvertWholeText(text);
}

}  // namespace

void ConvertTextLiteral(CString& text, int nWordChk, ConvertRules rules) {
    if (!rules.nulIsBoundary) {
        ConvertPiece(text, nWordChk, rules.lfEndsWord);
        return;
    }
    // Each run between 0 bytes is a text of its own; the 0 bytes are copied through.
    const std::string_view bytes = text.View();
    CString result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = bytes.find('\0', start);
        CString piece(bytes.substr(start, nul == std::string_view::npos ? nul : nul - start));
        ConvertPiece(piece, nWordChk, rules.lfEndsWord);
        result += piece;
        if (nul == std::string_view::npos) break;
        result += '\0';
        start = nul + 1;
    }
    text = result;
}

}  // namespace kotoami
