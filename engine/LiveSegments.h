#pragma once
// The conversion that follows an editor keystroke by keystroke, for any front end whose text is
// UTF-16 (the desktop editor, the web page).
//
// The text is kept as segments of some thousand code units. A segment ends where the converter
// may cut the text (IsCutPoint, FastConverter.h), never after a lone CR (a decoding that reads
// CR LF as one line break would read its halves apart). A run without such a point (Japanese
// prose without line breaks, a word of a megabyte) is also cut where WordPieces.h allows it
// inside a run (IsRunCutAfter, while every walk of the engine's text stands at a character
// start), or between two syllables (IsSyllableCut): in whole-text mode the carry is handed on
// there; in word-check mode a word longer than a segment becomes pieces of its own, the
// upper-casing and the word check's walk handed on from piece to piece, each piece's share of the
// verdict (a capital left in it) kept with it and the word's verdict, the OR of the shares, shown
// in all of them. A cut between syllables after a consonant depends on the characters after it,
// so that an edit among them converts the segment before the cut again too. Each segment is
// converted on its own; the segments' results in order are the conversion of the whole text. An
// edit then converts again only the segments it touched, and the ones after them as long as the
// carry that reaches them differs from what it was; when the verdict of a word in pieces changes,
// those of its pieces that do not convert to themselves are shown again too.
//
// Every cut comes from the engine's cut-point functions under the rules given, so that rules
// which move the cut points move the segments' ends with them.
//
// Marks: what stayed as typed (UnconvertedRange) comes with each segment's conversion, as
// positions in the segment's text and in its converted text; a word in pieces is marked whole
// when its verdict keeps it as typed and one of its pieces holds a letter. An edit gives the marks
// of the segments it converted again (and of all pieces of a word whose verdict it reached),
// never of the whole text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Codec.h"
#include "Converter.h"
#include "FastConverter.h"
#include "WordPieces.h"

namespace kotoami {

// How a front end's UTF-16 text is the converter's input, and its converted bytes its text.
class Utf16Form {
public:
    virtual ~Utf16Form() = default;
    // The engine bytes of the character that starts at text[i] (i < text.size()) as ToEngine
    // writes them for a character that follows a character start: one or two (CP932, a raw byte,
    // CR LF for a line break, the stand-in byte). Returns the code units it takes (1, or 2 for a
    // surrogate pair). Asked only for code units from 0x80 on: one below stands for its byte.
    virtual std::size_t Character(std::u16string_view text, std::size_t i, unsigned char bytes[2],
                                  std::size_t& count) const = 0;
    // The converter's input for text.
    virtual void ToEngine(std::u16string_view text, EngineText& out) const = 0;
    // The text of converted bytes, stand-ins consumed in order.
    virtual std::u16string FromEngine(std::string_view bytes,
                                      std::u32string_view standIns) const = 0;
};

// Unicode text as a string holds it (the web page's): line ends are the characters themselves,
// every code point below 0x80 its byte (U+0000 the 0 byte, and back), U+F700.. characters like any
// other (stand-ins), a lone surrogate U+FFFD, as TextEncoder makes it.
class UnicodeForm : public Utf16Form {
public:
    std::size_t Character(std::u16string_view text, std::size_t i, unsigned char bytes[2],
                          std::size_t& count) const override;
    void ToEngine(std::u16string_view text, EngineText& out) const override;
    std::u16string FromEngine(std::string_view bytes, std::u32string_view standIns) const override;
};

// The editor's text, read where an edit needs it.
class EditedText {
public:
    virtual ~EditedText() = default;
    virtual std::size_t Length() const = 0;
    // The code units [from, to).
    virtual std::u16string Range(std::size_t from, std::size_t to) const = 0;
};

// A stretch [from, to) of a text, in code units.
struct TextSpan {
    std::size_t from = 0;
    std::size_t to = 0;
    bool operator==(const TextSpan&) const = default;
};

// Byte offsets of text's engine form (ToEngine's bytes of text, or converted bytes that
// FromEngine made text of) as positions in text: offsets, ascending, become the positions of the
// characters that start there (an offset inside a character, that of the next).
void PositionsOfEngineOffsets(const Utf16Form& form, std::u16string_view text,
                              std::vector<std::size_t>& offsets);

// The ranges' stretches of an engine text (inBegin..inEnd, or outBegin..outEnd when output) as
// spans of the text whose engine text (or conversion, when output) it is. A range inside one
// character there marks nothing.
std::vector<TextSpan> SpansOfRanges(const Utf16Form& form, std::u16string_view text,
                                    const std::vector<UnconvertedRange>& ranges, bool output);

class LiveSegments {
public:
    // The marks of a text between span.from and span.to, ascending (those of two segments may
    // touch: a run of leftover letters that a cut splits).
    struct Marks {
        TextSpan span;
        std::vector<TextSpan> marks;
    };
    // What a conversion changed. In the converted text as converted before: the bytes
    // [outFrom, outTo) become out, the stand-ins [standInsFrom, standInsTo) standIns and the
    // code units [viewerFrom, viewerTo) of its text viewer. editorMarks are marks of the
    // editor's text, viewerMarks of the converted text after the change.
    struct Change {
        std::size_t outFrom = 0, outTo = 0;
        std::string out;
        std::size_t standInsFrom = 0, standInsTo = 0;
        std::u32string standIns;
        std::size_t viewerFrom = 0, viewerTo = 0;
        std::u16string viewer;
        Marks editorMarks, viewerMarks;
    };

    explicit LiveSegments(const Utf16Form& form) : m_form(form) {}

    // Converts the whole text: the change replaces everything (outTo and viewerTo are those of
    // the text as converted before, 0 when there was none).
    void Convert(const EditedText& text, int nWordChk, ConvertRules rules, Change& change);
    // After the text changed only between from and to (positions in the new text), converted
    // under the same option and rules as before: converts what the change reached again. False,
    // with nothing changed, when the change does not fit the text as last converted (Convert
    // then).
    bool Update(const EditedText& text, std::size_t from, std::size_t to, Change& change);

    bool IsValid() const { return m_valid; }
    void Invalidate() { m_valid = false; }
    int WordChk() const { return m_nWordChk; }
    const ConvertRules& Rules() const { return m_rules; }
    // The code units of each segment's text, in order.
    std::vector<std::size_t> SegmentLengths() const;
    // All marks of the converted text, ascending.
    std::vector<TextSpan> ViewerMarks() const;

    // A segment as a front end maps positions through it: its stretches of the text and of the
    // converted text, and the state that converting it starts from.
    struct SegmentSpan {
        TextSpan editor;
        TextSpan viewer;
        ConvertCarry carry;        // at its start (whole-text mode)
        bool inWord = false;       // word-check mode: it starts inside a word begun before it
        WordCarry word;            // then the word's carry at its start (no verdict)
        bool wordPiece = false;    // a piece of a word cut into pieces
        bool keptAsTyped = false;  // of a word piece: its word is shown as typed
    };
    // The segment that holds position (of the converted text when inViewer), the last one for a
    // position at or past the end. False when there is none (nothing converted, or empty).
    bool SegmentAt(std::size_t position, bool inViewer, SegmentSpan& segment) const;

private:
    struct Segment {
        std::size_t editorLength;  // code units of the editor's text
        std::size_t viewerLength;  // code units of the converted text
        std::size_t outLength;     // converted bytes
        std::size_t standIns;      // stand-ins in it
        ConvertCarry carry;        // the carry after it
        bool insideRun;            // cut inside a run (in word-check mode, inside a word)
        bool wordPiece;            // word-check mode: a piece of a word cut into pieces
        WordCarry word;            // of a word piece: the carry after it (no verdict)
        bool keeps;                // of a word piece: a capital is left in it
        bool identical;            // of a word piece: it converts to itself
        bool keptAsTyped;          // of a word piece: its word is shown as typed
        bool letter;               // of a word piece: it holds an ASCII letter
        bool marked;               // of a word piece: its word is marked
        // What stayed as typed, in positions of the segment's editor and converted text.
        std::vector<TextSpan> editorMarks;
        std::vector<TextSpan> viewerMarks;
    };
    // A segment converted, not yet shown: a word piece waits for its word's verdict.
    struct Fresh {
        Segment segment;
        EngineText input;
        std::string converted;                 // of a word piece, its converted form
        std::vector<UnconvertedRange> ranges;  // of a segment that is no word piece
    };
    // What the pieces of a word before or after the fresh ones tell of its verdict.
    struct Share {
        bool kept = false;
        bool letter = false;
    };
    // Where converting starts: at the text's start or a cut point with the carry there, or
    // (inWord) inside a word that an earlier piece began.
    struct Start {
        ConvertCarry carry;
        bool inWord = false;
        WordCarry word;
    };

    // Cuts text (which starts at a segment start, as start says) into segments and converts
    // them, appending them to fresh. endInsideWord: the text ends inside a word of word-check
    // mode that goes on after it. clean: whether a cut inside a run could follow the text's end
    // (every walk at a character start there). False when the text's end cannot end a segment
    // so (a word that goes on begins after a lone CR).
    bool ConvertPieces(std::u16string_view text, const Start& start, bool endInsideWord,
                       std::vector<Fresh>& fresh, bool& clean) const;
    // The verdict of each word in pieces among fresh: whether a capital is left in any of its
    // pieces (and whether it is marked: a letter in any of them too); before and after tell it
    // of the pieces of a word that began before the first fresh segment and goes on after the
    // last one.
    static void Verdicts(std::vector<Fresh>& fresh, Share before, Share after);
    // A word piece's marks: all of it, or nothing, as its word's verdict says.
    static void MarkPiece(Segment& s);
    // The marks of segments [first, last) into change, the texts of the segments before first
    // being editorStart and viewerStart units long.
    void CollectMarks(std::size_t first, std::size_t last, std::size_t editorStart,
                      std::size_t viewerStart, Change& change) const;
    // Shows fresh segments: appends them, their bytes, stand-ins and converted text.
    void Show(std::vector<Fresh>& fresh, std::vector<Segment>& segments, std::string& out,
              std::u32string& standIns, std::u16string& viewer) const;
    // The state after segment s, and whether two states convert what follows alike.
    static Start After(const Segment& s);
    static bool Same(const Start& a, const Start& b);
    // The state at the start of segment i.
    Start StartOf(std::size_t i) const;

    const Utf16Form& m_form;
    std::vector<Segment> m_segments;
    int m_nWordChk = 1;
    ConvertRules m_rules;
    bool m_valid = false;
};

}  // namespace kotoami
