#pragma once
// The bridge between the edit control's text and the byte strings of files and of the engine.
//
// Control text is what QTextDocument::toRawText() gives: each line break is one U+2029 (a block
// boundary), every other character stands as itself. Rules:
//   - A line break stands for one line break of the view's line-end style (CR LF, LF or CR).
//     Line-break bytes of another kind (a lone CR in a CR LF text, say) are no line breaks:
//     they travel as the raw-byte code points kRawByteBase + byte, shown with a mark.
//   - Bytes that are no character of code page 932, and 0 bytes, travel as raw-byte code points
//     that map back to exactly those bytes.
//   - Characters the control would turn into line breaks (U+2029 itself, U+FDD0, U+FDD1) travel
//     as the held code points kHeldBreakBase + n, shown with the same mark; they reach the
//     converter as the characters they hold (stand-ins, since CP932 has none of them) and are
//     saved as those characters.
//   - Characters that CP932 cannot represent stay as themselves.
// Bytes -> control text -> bytes is the identity, except that the NEC/IBM duplicate codes come
// back in the encoder's standard form (the same character).
//
// The converter always sees CR LF for a line break (as an edit control gives its text), and the
// viewer decodes the converted text the same way.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

#include "Codec.h"

enum class LineEnd { CrLf, Lf, Cr };

constexpr char16_t kLineBreak = 0x2029;  // a line break in control text

// The bytes of one line break of the style.
std::string_view LineEndBytes(LineEnd style);
// The style of a text's first line break (CR LF, LF or CR); CR LF when it has none.
LineEnd DetectLineEnd(std::string_view bytes);
LineEnd DetectLineEnd(std::u16string_view text);

// Shift-JIS file bytes <-> control text. unrepresentable, when given, receives the number of
// characters that CP932 cannot hold (each written as nothing, see Utf16ToCp932).
QString ControlTextFromCp932(std::string_view bytes, LineEnd style);
std::string Cp932FromControlText(QStringView text, LineEnd style,
                                 std::size_t* unrepresentable = nullptr);

// Unicode text (UTF-16, raw-byte code points allowed) <-> control text, for documents whose
// file encoding is not CP932: the caller encodes or decodes the file's bytes.
QString ControlTextFromUnicode(std::u16string_view text, LineEnd style);
std::u16string UnicodeFromControlText(QStringView text, LineEnd style);

// The control text of style's text in which every line break of the bytes (CR LF, a lone CR,
// a lone LF: the style's breaks and the raw-byte CR and LF alike) is a line break: what the
// text becomes when one style is chosen for all of its lines.
QString UnifyLineBreaks(QStringView text, LineEnd style);

// Control text -> the converter's input (CR LF per line break, stand-ins for characters CP932
// cannot represent), and converted engine text -> control text for the viewer.
kotoami::EngineText EngineTextFromControlText(QStringView text);
QString ControlTextFromEngine(std::string_view bytes, std::u32string_view standIns);

// The engine bytes of the character at text[i] (one or two) as EngineTextFromControlText writes
// a character that follows a character start: a line break is CR LF, a raw-byte code point its
// byte, a character CP932 cannot hold the stand-in byte. Returns the code units it takes.
qsizetype EngineCharOfControlText(QStringView text, qsizetype i, unsigned char bytes[2],
                                  int& count);

// Byte offsets of text's engine form (EngineTextFromControlText's bytes, or the converted bytes
// that ControlTextFromEngine made text of) as positions in text: offsets, ascending, become the
// positions of the characters that start there (an offset inside a character, that of the next).
void ControlPositionsOfEngineOffsets(QStringView text, std::vector<std::size_t>& offsets);

// The number of bytes a CP932 save of the text would write: a line break counts as its style's
// bytes, a raw-byte code point as one byte, a character CP932 cannot represent as two.
qint64 Cp932Length(QStringView text, LineEnd style);

// A raw-byte code point (U+F700..U+F7FF), as Codec.h defines it.
using kotoami::IsRawByteCodePoint;

// The code points the view marks: raw bytes and held characters (kotoami::IsHeldBreakCodePoint).
constexpr bool IsMarkedCodePoint(char16_t c) {
    return kotoami::IsRawByteCodePoint(c) || kotoami::IsHeldBreakCodePoint(c);
}
