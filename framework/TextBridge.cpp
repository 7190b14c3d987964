/*
 * Translates between control text and CP932 bytes, UTF-16 and the engine's form. On the way in,
 * the style's line ends become kLineBreak and the remaining characters pass through MarkStray; on
 * the way out, Utf16WithLineEnds restores line ends and held characters and leaves raw-byte code
 * points for the codec or the caller. The engine conversions take the same two routes with CR LF
 * fixed. EngineCharOfControlText repeats the outward mapping for one character at a time, so it
 * has to agree with EngineTextFromControlText, or the offsets mapped through it would drift.
 */
#include "TextBridge.h"

#include "CodePage.h"

namespace {

using kotoami::kRawByteBase;

// A character that must not reach the control as itself: CR and LF would become line breaks,
// and U+0000 cannot stand in a QTextDocument. Each becomes its byte's raw code point. The other
// characters the control would make line breaks of become held code points.
char16_t MarkStray(char16_t c) {
    // The byte value is kept in the low part of the code point: a stray CR becomes U+F70D, a LF
    // U+F70A.
    if (c == u'\r' || c == u'\n' || c == 0) return static_cast<char16_t>(kRawByteBase + c);
    // The index in kHeldBreaks is what gets stored, and Utf16WithLineEnds uses it to look the
    // character up again, so both directions depend on the same table order.
    for (std::size_t n = 0; n < std::size(kotoami::kHeldBreaks); ++n)
        if (c == kotoami::kHeldBreaks[n]) return static_cast<char16_t>(kotoami::kHeldBreakBase + n);
    return c;
}

std::u16string_view LineEndChars(LineEnd style) {
    switch (style) {
        case LineEnd::CrLf:
            return u"\r\n";
        case LineEnd::Lf:
            return u"\n";
        case LineEnd::Cr:
            return u"\r";
    }
    return u"\r\n";
}

std::u16string Utf16WithLineEnds(QStringView text, LineEnd style) {
    const std::u16string_view lineEnd = LineEndChars(style);
    std::u16string out;
    out.reserve(static_cast<std::size_t>(text.size()) + 16);
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == kLineBreak)
            out.append(lineEnd);
        else if (kotoami::IsHeldBreakCodePoint(c))
            out.push_back(kotoami::kHeldBreaks[c - kotoami::kHeldBreakBase]);
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

std::string_view LineEndBytes(LineEnd style) {
    switch (style) {
        case LineEnd::CrLf:
            return "\r\n";
        case LineEnd::Lf:
            return "\n";
        case LineEnd::Cr:
            return "\r";
    }
    return "\r\n";
}

LineEnd DetectLineEnd(std::string_view bytes) {
    const std::size_t i = bytes.find_first_of("\r\n");
    if (i == std::string_view::npos) return LineEnd::CrLf;
    if (bytes[i] == '\n') return LineEnd::Lf;
    // Only the first break decides: "a\r\nb\n" is CR LF despite the later LF. A CR that is the
    // last byte counts as Cr, so input cut between CR and LF is reported as Cr.
    return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
}

LineEnd DetectLineEnd(std::u16string_view text) {
    const std::size_t i = text.find_first_of(u"\r\n");
    if (i == std::u16string_view::npos) return LineEnd::CrLf;
    if (text[i] == u'\n') return LineEnd::Lf;
    return i + 1 < text.size() && text[i + 1] == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
}

// Replays the text as the CR and LF it stands for, then joins them anew. In Cr style, a kLineBreak
// followed by a raw LF becomes CR, LF and so a single break; in CR LF style, two kLineBreaks stay
// two, because the LF of the first clears afterCr.
QString UnifyLineBreaks(QStringView text, LineEnd style) {
    constexpr char16_t kRawCr = kRawByteBase + u'\r';
    constexpr char16_t kRawLf = kRawByteBase + u'\n';
    const std::u16string_view ends = LineEndChars(style);
    QString out;
    out.reserve(text.size());
    bool afterCr = false;  // the last byte was a CR: a LF right after it ends the same break
    auto take = [&](char16_t c) {
        if (c == u'\n' && afterCr) {
            // Cleared so that only one LF is absorbed: CR LF LF makes two breaks.
            afterCr = false;
            return;
        }
        afterCr = c == u'\r';
        out += c == u'\r' || c == u'\n' ? QChar(kLineBreak) : QChar(c);
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == kLineBreak) {
            for (const char16_t e : ends) take(e);
        } else if (c == kRawCr || c == kRawLf) {
            take(static_cast<char16_t>(c - kRawByteBase));
        } else {
            take(c);
        }
    }
    return out;
}

QString ControlTextFromCp932(std::string_view bytes, LineEnd style) {
    // Split at the line breaks first: CR and LF are never trail bytes, so a break found in the
    // bytes is always one, and a lead byte before it cannot swallow it in the decoder.
    const std::string_view lineEnd = LineEndBytes(style);
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = bytes.find(lineEnd, pos);
        const std::string_view piece =
            bytes.substr(pos, hit == std::string_view::npos ? std::string_view::npos : hit - pos);
        for (char16_t c : kotoami::Cp932ToUtf16(piece)) out.append(QChar(MarkStray(c)));
        // Tested after the piece is appended, so the text behind the last break is kept. In CR LF
        // style, "a\rb\r\n" gives a, U+F70D, b, U+2029 and then an empty last piece.
        if (hit == std::string_view::npos) break;
        out.append(QChar(kLineBreak));
        pos = hit + lineEnd.size();
    }
    return out;
}

std::string Cp932FromControlText(QStringView text, LineEnd style, std::size_t* unrepresentable) {
    return kotoami::Utf16ToCp932(Utf16WithLineEnds(text, style), unrepresentable);
}

QString ControlTextFromUnicode(std::u16string_view text, LineEnd style) {
    const std::u16string_view lineEnd = LineEndChars(style);
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    std::size_t i = 0;
    while (i < text.size()) {
        // The line end must be tried before MarkStray, which would mark its CR or LF as stray.
        // Near the end substr returns a shorter view, which simply compares unequal.
        if (text.substr(i, lineEnd.size()) == lineEnd) {
            out.append(QChar(kLineBreak));
            i += lineEnd.size();
        } else {
            out.append(QChar(MarkStray(text[i])));
            ++i;
        }
    }
    return out;
}

std::u16string UnicodeFromControlText(QStringView text, LineEnd style) {
    return Utf16WithLineEnds(text, style);
}

kotoami::EngineText EngineTextFromControlText(QStringView text) {
    kotoami::EngineText out;
    kotoami::Utf16ToEngine(Utf16WithLineEnds(text, LineEnd::CrLf), out);
    return out;
}

QString ControlTextFromEngine(std::string_view bytes, std::u32string_view standIns) {
    return ControlTextFromUnicode(kotoami::EngineToUtf16(bytes, standIns), LineEnd::CrLf);
}

qsizetype EngineCharOfControlText(QStringView text, qsizetype i, unsigned char bytes[2],
                                  int& count) {
    const char16_t c = text[i].unicode();
    count = 1;
    if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
    } else if (IsRawByteCodePoint(c)) {
        bytes[0] = static_cast<unsigned char>(c - kotoami::kRawByteBase);
    } else if (c == kLineBreak) {
        bytes[0] = '\r';
        bytes[1] = '\n';
        count = 2;
    } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        bytes[0] = kotoami::kStandInByte;
        return 2;
    } else {
        const int n = kotoami::Cp932Encode(c, bytes);
        if (n > 0 && !(n == 1 && bytes[0] == kotoami::kStandInByte))
            count = n;
        else
            bytes[0] = kotoami::kStandInByte;
    }
    return 1;
}

void ControlPositionsOfEngineOffsets(QStringView text, std::vector<std::size_t>& offsets) {
    const qsizetype size = text.size();
    std::size_t bytes = 0;  // of the characters before text[i]
    qsizetype i = 0;
    for (std::size_t k = 0; k < offsets.size();) {
        // One forward pass serves all offsets, which is why they must ascend. For "a", a line
        // break and "b", the characters start at bytes 0, 1 and 3, so offsets 0, 1, 2, 3 become
        // positions 0, 1, 2, 2. Offsets past the end become the text's size.
        if (offsets[k] <= bytes || i >= size) {
            offsets[k++] = static_cast<std::size_t>(i);
            continue;
        }
        unsigned char b[2];
        int count = 0;
        i += EngineCharOfControlText(text, i, b, count);
        bytes += static_cast<std::size_t>(count);
    }
}

qint64 Cp932Length(QStringView text, LineEnd style) {
    const qint64 lineEnd = static_cast<qint64>(LineEndBytes(style).size());
    qint64 n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            n += 1;
        } else if (c == kLineBreak) {
            // Needs its own branch before the encoder: CP932 has no U+2029, so the fallback of 2
            // would be wrong for the one-byte styles.
            n += lineEnd;
        } else if (IsRawByteCodePoint(c)) {
            n += 1;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            n += 2;  // never a CP932 character
            ++i;
        } else {
            unsigned char buf[2];
            const int k = kotoami::Cp932Encode(c, buf);
            // Example in CR LF style: "a", a line break, "あ" and an emoji outside the BMP count 1
            // + 2 + 2 + 2 = 7.
            n += k > 0 ? k : 2;
        }
    }
    return n;
}
