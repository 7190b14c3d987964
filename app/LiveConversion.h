#pragma once
// The conversion that follows the romaji editor keystroke by keystroke: the engine's live
// segments (LiveSegments.h) over the editor's control text (TextBridge.h), under the rules of
// the window (a 0 byte splits the text; line breaks are CR LF).

#include <QString>
#include <string>
#include <vector>

#include "CEditView.h"
#include "CString.h"
#include "LiveSegments.h"

class CLiveConversion {
public:
    // What the viewer shows in place of its text between from and to.
    struct ViewerEdit {
        int from = 0;
        int to = 0;
        QString text;
    };

    // The marks of both panes between the positions from and to of each (in their texts after
    // the conversion), ascending; marks that touch are one.
    struct MarksEdit {
        int editorFrom = 0;
        int editorTo = 0;
        std::vector<TextMark> editor;
        int viewerFrom = 0;
        int viewerTo = 0;
        std::vector<TextMark> viewer;
    };

    CLiveConversion();

    // Converts the editor's whole text: out and standIns become the converted text and the
    // characters behind its stand-ins, viewerText the viewer's whole text, marks those of both
    // whole texts.
    void Convert(const CEditView& editor, int nWordChk, kotoami::CString& out,
                 std::u32string& standIns, QString& viewerText, MarksEdit& marks);
    // After the editor's text changed only between from and to (positions in the new text),
    // converted under the same option as before: converts what the change reached again and
    // splices the results into out and standIns; marks are those of the part converted again.
    // False, with nothing changed, when the change does not fit the text as last converted
    // (Convert then).
    bool Update(const CEditView& editor, int from, int to, kotoami::CString& out,
                std::u32string& standIns, ViewerEdit& viewer, MarksEdit& marks);

    // The ranges' stretches of an engine text (inBegin..inEnd, or outBegin..outEnd when output)
    // as marks in the control text whose engine text (or conversion, when output) it is. A range
    // inside one character there (a letter that the converter's walk found after a raw lead
    // byte, where the control text holds a character of two bytes) marks nothing.
    static std::vector<TextMark> MarksOf(QStringView text,
                                         const std::vector<kotoami::UnconvertedRange>& ranges,
                                         bool output);

    bool IsValid() const { return m_segments.IsValid(); }
    void Invalidate() { m_segments.Invalidate(); }
    int WordChk() const { return m_segments.WordChk(); }

private:
    kotoami::LiveSegments m_segments;
};
