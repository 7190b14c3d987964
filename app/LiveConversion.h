#pragma once
// The conversion that follows the romaji editor keystroke by keystroke.
//
// The editor's text is kept as segments of some thousand characters. A segment ends where the
// converter may cut the text (FastConverter.h): after a line break in both modes; after a space,
// ',', '(', ')' or a 0 byte in word-check mode; after any character of one byte below 0x40 in
// whole-text mode. Such a character is one byte whatever precedes it and the converted bytes end
// with it, so both transcodings start afresh there too. In whole-text mode a run without such a
// point (Japanese prose without line breaks) is also cut after a character of two bytes or of
// one byte above 0x7F, where neither upper-casing nor a table row reaches across and the carry
// is handed on, as long as no raw lead byte since the last ASCII character could pair with the
// character's first byte. Each segment is converted on its own; the segments' results in order
// are the conversion of the whole text. An edit then converts again only the segments it
// touched, and the ones after them as long as the carry that reaches them differs from what it
// was.

#include <QString>
#include <string>
#include <vector>

#include "CString.h"
#include "FastConverter.h"

class QTextDocument;

class CLiveConversion {
public:
    // What the viewer shows in place of its text between from and to.
    struct ViewerEdit {
        int from = 0;
        int to = 0;
        QString text;
    };

    // Converts the editor's whole text: out and standIns become the converted text and the
    // characters behind its stand-ins, viewerText the viewer's whole text.
    void Convert(const QTextDocument& editor, int nWordChk, kotoami::CString& out,
                 std::u32string& standIns, QString& viewerText);
    // After the editor's text changed only between from and to (positions in the new text),
    // converted under the same option as before: converts what the change reached again and
    // splices the results into out and standIns. False, with nothing changed, when the change
    // does not fit the text as last converted (Convert then).
    bool Update(const QTextDocument& editor, int from, int to, kotoami::CString& out,
                std::u32string& standIns, ViewerEdit& viewer);

    bool IsValid() const { return m_bValid; }
    void Invalidate() { m_bValid = false; }
    int WordChk() const { return m_nWordChk; }

private:
    struct Segment {
        int editorLength;             // UTF-16 units of the editor's text
        int viewerLength;             // UTF-16 units of the viewer's text
        std::size_t outLength;        // converted bytes
        std::size_t standIns;         // stand-ins in it
        kotoami::ConvertCarry carry;  // the carry after it
        bool insideRun;               // cut inside a run, after a character of two bytes
    };

    // Cuts text (which starts at a segment start) into segments and converts them, starting
    // from carry; appends the segments, the converted bytes, the stand-ins and the viewer text.
    // Returns whether a cut inside a run could follow the text's end (no raw lead byte since its
    // last ASCII character).
    bool ConvertPieces(const QString& text, kotoami::ConvertCarry carry,
                       std::vector<Segment>& segments, std::string& out, std::u32string& standIns,
                       QString& viewerText) const;

    std::vector<Segment> m_segments;
    int m_nWordChk = 1;
    bool m_bValid = false;
};
