#pragma once
// The conversion that follows the romaji editor keystroke by keystroke: the engine's live
// segments (LiveSegments.h) over the editor's control text (TextBridge.h), under the rules of
// the window (a 0 byte splits the text; line breaks are CR LF).

#include <QString>
#include <string>
#include <utility>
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

    // Where the panes' texts correspond, as the segment that holds a position tells it (both
    // positions in the texts as last converted). EditorPosition: the start of the romaji of the
    // syllable that the viewer's character at viewerPosition came from (in a word kept as
    // typed, the same place in it). ViewerPosition: for a start (end false), the start of the
    // syllable that holds the editor's character at editorPosition; for an end, the end of the
    // syllable that holds the character before it. -1 when the conversion is not valid.
    int EditorPosition(const CEditView& editor, int viewerPosition) const;
    int ViewerPosition(const CEditView& editor, int editorPosition, bool end) const;

    bool IsValid() const { return m_segments.IsValid(); }
    void Invalidate() { m_segments.Invalidate(); }
    int WordChk() const { return m_segments.WordChk(); }

private:
    // A stretch of a segment that converts on its own: its ends in both texts (from the
    // segment's start), and whether it shows as typed (a word kept so, a delimiter).
    struct Piece {
        int editorEnd;
        int viewerEnd;
        bool asTyped;
        kotoami::ConvertCarry carry;  // at its start (whole-text mode)
        kotoami::WordCarry word;      // at its start (word-check mode)
    };
    // Where a converted piece (text, from its start) and its conversion shown correspond:
    // (k, t) for every k at which text[0, k) converts to the first t units of what text
    // converts to, ascending, from (0, 0) to the ends of both.
    std::vector<std::pair<int, int>> Alignment(const Piece& piece, QStringView text) const;
    // What a piece (its text; or the start of it) shows converted.
    QString Converted(const Piece& piece, QStringView text) const;
    // The pieces of a segment whose editor text is text; empty when they do not add up to the
    // segment (it is then one piece).
    std::vector<Piece> PiecesOf(const kotoami::LiveSegments::SegmentSpan& segment,
                                const QString& text) const;

    kotoami::LiveSegments m_segments;
};
