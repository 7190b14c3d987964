#pragma once
// The conversion that follows the romaji editor keystroke by keystroke.
//
// The editor's text is kept as segments of some thousand characters. A segment ends where the
// converter may cut the text (FastConverter.h): after a line break in both modes; after a space,
// ',', '(', ')' or a 0 byte in word-check mode; after any character of one byte below 0x40 in
// whole-text mode. Such a character is one byte whatever precedes it and the converted bytes end
// with it, so both transcodings start afresh there too. A run without such a point (Japanese
// prose without line breaks, a word of a megabyte) is also cut after a character of two bytes or
// of one byte above 0x7F (WordPieces.h), as long as no raw lead byte since the last ASCII
// character could pair with that character's first byte: in whole-text mode the carry is handed
// on there; in word-check mode a word longer than a segment becomes pieces of its own, the
// upper-casing and the word check's walk handed on from piece to piece, each piece's share of
// the verdict (a capital left in it) kept with it and the word's verdict, the OR of the shares,
// shown in all of them. A run of ASCII letters (romaji without delimiters) is cut likewise
// between two syllables, where no key of the romaji table reaches across (IsSyllableCut); after a
// consonant that depends on the three characters after the cut, so that an edit among them
// converts the segment before the cut again too. Each segment is converted on its own; the
// segments' results in order are the conversion of the whole text. An edit then converts again only
// the segments it touched, and the ones after them as long as the carry that reaches them differs
// from what it was; when the verdict of a word in pieces changes, those of its pieces that do not
// convert to themselves are shown again too.
//
// Marks: what stayed as typed (in word-check mode a word left as typed that holds an ASCII
// letter, in whole-text mode a run of letters that no syllable took) comes with each segment's
// conversion, as positions in the segment's editor and viewer text; a word in pieces is marked
// whole when its verdict keeps it as typed and one of its pieces holds a letter. An edit gives
// the marks of the segments it converted again (and of all pieces of a word whose verdict it
// reached), never of the whole text.

#include <QString>
#include <string>
#include <vector>

#include "CEditView.h"
#include "CString.h"
#include "Codec.h"
#include "FastConverter.h"
#include "WordPieces.h"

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
        bool insideRun;               // cut inside a run (in word-check mode, inside a word)
        bool wordPiece;               // word-check mode: a piece of a word cut into pieces
        kotoami::WordCarry word;      // of a word piece: the carry after it (no verdict)
        bool keeps;                   // of a word piece: a capital is left in it
        bool identical;               // of a word piece: it converts to itself
        bool keptAsTyped;             // of a word piece: its word is shown as typed
        bool letter;                  // of a word piece: it holds an ASCII letter
        bool marked;                  // of a word piece: its word is marked
        // What stayed as typed, in positions of the segment's editor and viewer text.
        std::vector<TextMark> editorMarks;
        std::vector<TextMark> viewerMarks;
    };
    // A segment converted, not yet shown: a word piece waits for its word's verdict.
    struct Fresh {
        Segment segment;
        kotoami::EngineText input;
        std::string converted;                          // of a word piece, its converted form
        std::vector<kotoami::UnconvertedRange> ranges;  // of a segment that is no word piece
    };
    // What the pieces of a word before or after the fresh ones tell of its verdict.
    struct Share {
        bool kept = false;
        bool letter = false;
    };
    // Where converting starts: at the text's start or a cut point with the carry there, or
    // (inWord) inside a word that an earlier piece began.
    struct Start {
        kotoami::ConvertCarry carry;
        bool inWord = false;
        kotoami::WordCarry word;
    };

    // Cuts text (which starts at a segment start, as start says) into segments and converts
    // them, appending them to fresh. endInsideWord: the text ends inside a word of word-check
    // mode that goes on after it. clean: whether a cut inside a run could follow the text's end
    // (no raw lead byte since its last ASCII character). False when the text's end cannot end a
    // segment so (a word that goes on begins after a lone CR).
    bool ConvertPieces(const QString& text, const Start& start, bool endInsideWord,
                       std::vector<Fresh>& fresh, bool& clean) const;
    // The verdict of each word in pieces among fresh: whether a capital is left in any of its
    // pieces (and whether it is marked: a letter in any of them too); before and after tell it
    // of the pieces of a word that began before the first fresh segment and goes on after the
    // last one.
    static void Verdicts(std::vector<Fresh>& fresh, Share before, Share after);
    // A word piece's marks: all of it, or nothing, as its word's verdict says.
    static void MarkPiece(Segment& s);
    // The marks of segments [first, last) into marks, the texts of the segments before first
    // being editorStart and viewerStart units long.
    void CollectMarks(std::size_t first, std::size_t last, int editorStart, int viewerStart,
                      MarksEdit& marks) const;
    // Shows fresh segments: appends them, their bytes, stand-ins and viewer text.
    static void Show(std::vector<Fresh>& fresh, std::vector<Segment>& segments, std::string& out,
                     std::u32string& standIns, QString& viewerText);
    // The state after segment s, and whether two states convert what follows alike.
    static Start After(const Segment& s);
    static bool Same(const Start& a, const Start& b);
    // The state at the start of segment i.
    Start StartOf(std::size_t i) const;

    std::vector<Segment> m_segments;
    int m_nWordChk = 1;
    bool m_bValid = false;
};
