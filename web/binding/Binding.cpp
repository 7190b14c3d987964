// The engine's entry points for JavaScript (WebAssembly, see web/README.md).
//
// Strings cross as bytes in the module's memory, never through a per-call string binding: the
// caller asks for an input buffer with kotoami_input(n), writes n bytes into it (UTF-8 from
// TextEncoder.encodeInto, Shift-JIS bytes, or UTF-16LE code units), calls one function, and reads
// that function's result at kotoami_output(). Every buffer stays valid until the next call.
// Conversion follows kotoami-convert's rules: a LF ends a word as CR LF does, a 0 byte splits the
// text, and characters that code page 932 cannot represent come out as they went in.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "Codec.h"
#include "Cp932Data.h"
#include "FastConverter.h"
#include "LiveSegments.h"
#include "TextEncoding.h"
#include "Utf8.h"
#include "WordPieces.h"

namespace {

using namespace kotoami;

constexpr ConvertRules kFilterRules{.nulIsBoundary = true, .lfEndsWord = true};

struct Buffers {
    std::unique_ptr<char[]> input;
    std::size_t inputCapacity = 0;
    std::string output;
    EngineText engine;
    std::string converted;
    std::u16string units;
    std::unique_ptr<char16_t[]> asciiUnits;  // the result of an ASCII text, written over
    std::size_t asciiUnitsCapacity = 0;
    std::vector<UnconvertedRange> ranges;
    std::vector<std::uint32_t> rangeIndexes;  // four for each range, as UTF-16 indexes
    const char* result = nullptr;             // the last call's result: in output, or in units
    std::uint32_t flags = 0;
    std::size_t unrepresentable = 0;
};

Buffers& State() {
    static Buffers buffers;
    return buffers;
}

std::string_view Input(std::size_t n) { return {State().input.get(), n}; }

int WordCheck(int wordCheck) { return wordCheck != 0 ? 1 : 0; }

// The result's length as the JavaScript side reads it (the module's memory is below 4 GiB).
std::uint32_t Length(std::size_t n) { return static_cast<std::uint32_t>(n); }

// Appends the ranges of one piece of text (in, converted to out) to indexes as UTF-16 indexes,
// the piece starting at inBase of the whole text and at outBase of the whole result. Returns the
// piece's length in UTF-16 code units in the text and in the result.
std::pair<std::size_t, std::size_t> AppendRangeIndexes(const std::vector<UnconvertedRange>& ranges,
                                                       std::string_view in, std::string_view out,
                                                       std::u32string_view standIns,
                                                       std::size_t inBase, std::size_t outBase,
                                                       std::vector<std::uint32_t>& indexes) {
    EngineUtf16Counter inUnits(in, standIns);
    EngineUtf16Counter outUnits(out, standIns);
    for (const UnconvertedRange& range : ranges) {
        indexes.push_back(Length(inBase + inUnits.At(range.inBegin)));
        indexes.push_back(Length(inBase + inUnits.At(range.inEnd)));
        indexes.push_back(Length(outBase + outUnits.At(range.outBegin)));
        indexes.push_back(Length(outBase + outUnits.At(range.outEnd)));
    }
    return {inUnits.At(in.size()), outUnits.At(out.size())};
}

// ---------------------------------------------------------------------------------------------
// Long texts in pieces (kotoami_piece): the JavaScript side hands the text over a window of
// bounded size at a time, so that the module's memory stays bounded whatever the text's length.

struct PieceState {
    ConvertCarry carry;     // whole-text mode's upper-casing
    bool wordOpen = false;  // word-check mode: a word longer than a window is under way
    WordCarry word;         // and what its pieces carry
    std::uint32_t consumed = 0;
    std::uint32_t kind = 0;
    std::vector<UnconvertedRange> ranges;
};

PieceState& Pieces() {
    static PieceState state;
    return state;
}

constexpr std::uint32_t kPieceWordCheck = 1;
constexpr std::uint32_t kPieceShiftJis = 2;
constexpr std::uint32_t kPieceLast = 4;    // the window reaches the end of the text
constexpr std::uint32_t kPieceRanges = 8;  // the unconverted ranges are asked for

// What kotoami_piece_kind() tells about the result.
constexpr std::uint32_t kKindFinal = 0;        // converted text, to be appended
constexpr std::uint32_t kKindWordPiece = 1;    // a piece of an open word, converted
constexpr std::uint32_t kKindWordEnd = 2;      // the open word's last piece, converted
constexpr std::uint32_t kKindKeptAsTyped = 4;  // with kKindWordEnd: the word stays as typed
constexpr std::uint32_t kKindLetter = 8;       // with kKindKeptAsTyped: the word holds a letter

bool IsNLetter(unsigned char b) { return b == 'N' || b == 'n'; }

// The last point of bytes, a stretch without a cut of ConvertBytes that starts where the text may
// be cut, at which WordPieces.h allows a cut (IsRunCutAfter after a character of the converter's
// walk, IsSyllableCut between syllables of ASCII letters) or, in a run of N, after each pair
// counted from its start; 0 when there is none. The walks always stand at a character start
// here: only a lone lead byte before a 0 leaves them apart, and a 0 byte cuts the text and ends
// a word.
std::size_t LastPieceCut(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t last = 0;
    std::size_t nRun = 0;  // the N letters of a run of N that starts at a cut, so far
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b >= 0x80) {
            // A lead byte takes the byte after it unless that is a 0.
            if (IsCp932LeadByte(b) && i + 1 >= n) break;  // the window cut the character in two
            const std::size_t length = IsCp932LeadByte(b) && p[i + 1] != 0 ? 2 : 1;
            if (IsRunCutAfter(bytes.substr(i, length), kFilterRules)) last = i + length;
            i += length;
            nRun = 0;
            continue;
        }
        const bool cutBefore = last == i;
        ++i;
        const std::string_view after = bytes.substr(i, std::min(kSyllableLookahead, n - i));
        if (IsNLetter(b) && (nRun > 0 || cutBefore)) {
            // Such a run pairs from its start: a cut after each pair holds while three more N
            // follow (what comes after the run is then beyond the cut's reach).
            ++nRun;
            if (nRun % 2 == 0 && after.size() == kSyllableLookahead &&
                std::all_of(after.begin(), after.end(),
                            [](char c) { return IsNLetter(static_cast<unsigned char>(c)); })) {
                last = i;
                continue;
            }
        } else {
            nRun = 0;
        }
        if (IsSyllableCut(b, after, kFilterRules)) last = i;
    }
    return last;
}

// The bytes at the start of a text that a new word does not take: word-ending bytes, and after a
// CR the character after it, whatever it is but a 0 byte (a CR too), which the converter copies
// as typed (a lead byte with the byte after it when that is a trail byte).
std::size_t WordHead(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size() && EndsWord(p[i], kFilterRules)) {
        const bool cr = p[i] == '\r';
        ++i;
        if (cr && i < bytes.size() && p[i] != 0)
            i +=
                IsCp932LeadByte(p[i]) && i + 1 < bytes.size() && IsCp932TrailByte(p[i + 1]) ? 2 : 1;
    }
    return i;
}

// A text held with a gap where it was last edited, so that typing in one place of a megabyte
// moves none of it.
class GapText {
public:
    std::size_t Size() const { return m_units.size() - (m_gapEnd - m_gapStart); }

    // The code units [from, to) become with (from <= to <= Size()).
    void Replace(std::size_t from, std::size_t to, std::u16string_view with) {
        MoveGap(from);
        m_gapEnd += to - from;
        if (m_gapEnd - m_gapStart < with.size()) {
            const std::size_t gap = with.size() + Size() / 8 + 1024;
            std::u16string units(Size() + gap, u'\0');
            std::copy(m_units.begin(), m_units.begin() + Off(m_gapStart), units.begin());
            std::copy(m_units.begin() + Off(m_gapEnd), m_units.end(),
                      units.begin() + Off(m_gapStart + gap));
            m_gapEnd = m_gapStart + gap;
            m_units = std::move(units);
        }
        std::copy(with.begin(), with.end(), m_units.begin() + Off(m_gapStart));
        m_gapStart += with.size();
    }

    // The code units [from, to).
    std::u16string Range(std::size_t from, std::size_t to) const {
        std::u16string out;
        out.reserve(to - from);
        if (from < m_gapStart) out.append(m_units, from, std::min(to, m_gapStart) - from);
        if (to > m_gapStart) {
            const std::size_t after = std::max(from, m_gapStart);
            out.append(m_units, after + (m_gapEnd - m_gapStart), to - after);
        }
        return out;
    }

private:
    static std::ptrdiff_t Off(std::size_t i) { return static_cast<std::ptrdiff_t>(i); }

    void MoveGap(std::size_t at) {
        if (at < m_gapStart) {
            const std::size_t n = m_gapStart - at;
            std::copy_backward(m_units.begin() + Off(at), m_units.begin() + Off(m_gapStart),
                               m_units.begin() + Off(m_gapEnd));
            m_gapStart -= n;
            m_gapEnd -= n;
        } else if (at > m_gapStart) {
            const std::size_t n = at - m_gapStart;
            std::copy(m_units.begin() + Off(m_gapEnd), m_units.begin() + Off(m_gapEnd + n),
                      m_units.begin() + Off(m_gapStart));
            m_gapStart += n;
            m_gapEnd += n;
        }
    }

    std::u16string m_units;
    std::size_t m_gapStart = 0;
    std::size_t m_gapEnd = 0;
};

// The page's text kept as live segments (LiveSegments.h), under kotoami-convert's rules, with
// the hiragana they make.
struct Segments : EditedText {
    explicit Segments(int wordCheck) : wordCheck(WordCheck(wordCheck)) {}
    std::size_t Length() const override { return text.Size(); }
    std::u16string Range(std::size_t from, std::size_t to) const override {
        return text.Range(from, to);
    }

    static const UnicodeForm& Form() {
        static const UnicodeForm form;
        return form;
    }

    int wordCheck;
    GapText text;
    GapText hiragana;
    LiveSegments live{Form()};
};

Segments& SegmentsAt(std::uint32_t handle) { return *reinterpret_cast<Segments*>(handle); }

// A change of the hiragana at kotoami_output(): six 32-bit numbers (the start and end of the
// code units replaced, the replacement's length, the start and end of the stretch whose marks
// follow, their count), two for each mark (offsets from the stretch's start), then the
// replacement as UTF-16 code units.
void PutChange(Segments& segments, const LiveSegments::Change& change) {
    Buffers& s = State();
    segments.hiragana.Replace(change.viewerFrom, change.viewerTo, change.viewer);
    const auto& marks = change.viewerMarks;
    std::vector<std::uint32_t>& header = s.rangeIndexes;
    header = {Length(change.viewerFrom), Length(change.viewerTo), Length(change.viewer.size()),
              Length(marks.span.from),   Length(marks.span.to),   Length(marks.marks.size())};
    for (const TextSpan& m : marks.marks) {
        header.push_back(Length(m.from - marks.span.from));
        header.push_back(Length(m.to - marks.span.from));
    }
    const std::size_t headerBytes = header.size() * sizeof(std::uint32_t);
    s.output.resize(headerBytes + change.viewer.size() * sizeof(char16_t));
    std::memcpy(s.output.data(), header.data(), headerBytes);
    std::memcpy(s.output.data() + headerBytes, change.viewer.data(),
                change.viewer.size() * sizeof(char16_t));
    s.result = s.output.data();
}

// Converts the whole text again: the change replaces all of the hiragana.
void ConvertAll(Segments& segments, LiveSegments::Change& change) {
    segments.live.Convert(segments, segments.wordCheck, kFilterRules, change);
    change.viewerTo = segments.hiragana.Size();
}

void PutUnits(std::u16string_view units) {
    Buffers& s = State();
    s.output.resize(units.size() * sizeof(char16_t));
    std::memcpy(s.output.data(), units.data(), s.output.size());
    s.result = s.output.data();
}

}  // namespace

extern "C" {

// An input buffer of at least n bytes; its contents are kept while it does not grow.
char* kotoami_input(std::uint32_t n) {
    Buffers& s = State();
    // Never a null buffer, also for an empty text asked for first.
    if (n > s.inputCapacity || !s.input) {
        const std::size_t capacity = std::max<std::size_t>({n, s.inputCapacity * 2, 64});
        s.input = std::make_unique<char[]>(capacity);
        s.inputCapacity = capacity;
    }
    return s.input.get();
}

// The result of the last call.
const char* kotoami_output() { return State().result; }

// Converts n bytes of UTF-8 at the input; ascii tells that they are all ASCII (TextEncoder wrote
// one byte per code unit), the text of romaji mail, converted straight to UTF-16. The result is
// UTF-16LE (which a browser turns into a string several times faster than UTF-8); returns its
// count of code units, or -1 (and no result) when the bytes are no valid UTF-8, which
// TextEncoder never produces.
std::int32_t kotoami_convert_utf8(std::uint32_t n, int wordCheck, int ascii) {
    Buffers& s = State();
    s.output.clear();
    s.units.clear();
    if (ascii != 0 && IsRomajiTableHiragana()) {
        // ASCII is its own engine form, and a 0 byte splits the text (kFilterRules) in the
        // converter itself.
        s.converted.clear();
        ConvertBytes(Input(n), WordCheck(wordCheck), kFilterRules, s.converted);
        if (s.converted.size() > s.asciiUnitsCapacity) {
            s.asciiUnitsCapacity = std::max(s.converted.size(), 2 * s.asciiUnitsCapacity);
            s.asciiUnits.reset(new char16_t[s.asciiUnitsCapacity]);
        }
        char16_t* const end = HiraganaResultToUtf16(s.converted, s.asciiUnits.get());
        s.result = reinterpret_cast<const char*>(s.asciiUnits.get());
        return static_cast<std::int32_t>(end - s.asciiUnits.get());
    }
    // The text on each side of a 0 byte converts alone and the 0 byte stays (kFilterRules), so
    // each piece between them goes to the edit-control form of its own, where a 0 byte would be
    // a raw byte.
    std::string_view rest = Input(n);
    for (;;) {
        const std::size_t nul = rest.find('\0');
        const std::string_view piece = rest.substr(0, nul);
        std::size_t badOffset = 0;
        if (!Utf8ToEngine(piece, s.engine, badOffset)) {
            s.units.clear();
            s.result = s.output.data();
            return -1;
        }
        s.converted.clear();
        ConvertBytes(s.engine.bytes, WordCheck(wordCheck), kFilterRules, s.converted);
        if (s.units.empty()) {
            s.units = EngineToUtf16(s.converted, s.engine.standIns);
        } else {
            s.units += EngineToUtf16(s.converted, s.engine.standIns);
        }
        if (nul == std::string_view::npos) break;
        s.units += u'\0';
        rest.remove_prefix(nul + 1);
    }
    s.result = reinterpret_cast<const char*>(s.units.data());
    return static_cast<std::int32_t>(s.units.size());
}

// The unconverted ranges (FastConverter.h) of n bytes of UTF-8 at the input, ascii as for
// kotoami_convert_utf8: at kotoami_output(), four 32-bit numbers for each range, its start and
// end in the text and in the text's conversion (kotoami_convert_utf8), as UTF-16 indexes.
// Returns the count of ranges, or -1 when the bytes are no valid UTF-8.
std::int32_t kotoami_find_unconverted(std::uint32_t n, int wordCheck, int ascii) {
    Buffers& s = State();
    s.rangeIndexes.clear();
    s.result = reinterpret_cast<const char*>(s.rangeIndexes.data());
    std::string_view rest = Input(n);
    std::size_t inBase = 0;
    std::size_t outBase = 0;
    // Pieces between 0 bytes, as kotoami_convert_utf8 converts them; an ASCII text at once.
    for (;;) {
        const std::size_t nul = ascii != 0 ? std::string_view::npos : rest.find('\0');
        const std::string_view piece = rest.substr(0, nul);
        // ASCII is its own engine form.
        std::size_t badOffset = 0;
        if (ascii != 0) {
            s.engine.standIns.clear();
        } else if (!Utf8ToEngine(piece, s.engine, badOffset)) {
            s.rangeIndexes.clear();
            return -1;
        }
        const std::string_view bytes = ascii != 0 ? piece : std::string_view(s.engine.bytes);
        s.converted.clear();
        s.ranges.clear();
        ConvertBytes(bytes, WordCheck(wordCheck), kFilterRules, s.converted, nullptr, &s.ranges);
        const auto [inUnits, outUnits] = AppendRangeIndexes(
            s.ranges, bytes, s.converted, s.engine.standIns, inBase, outBase, s.rangeIndexes);
        if (nul == std::string_view::npos) break;
        inBase += inUnits + 1;  // and the 0
        outBase += outUnits + 1;
        rest.remove_prefix(nul + 1);
    }
    s.result = reinterpret_cast<const char*>(s.rangeIndexes.data());
    return static_cast<std::int32_t>(s.rangeIndexes.size() / 4);
}

// Converts n bytes of Shift-JIS (code page 932) at the input; the bytes go through as they
// are. Returns the length of the result.
std::uint32_t kotoami_convert_shift_jis(std::uint32_t n, int wordCheck) {
    Buffers& s = State();
    s.output.clear();
    ConvertBytes(Input(n), WordCheck(wordCheck), kFilterRules, s.output);
    s.result = s.output.data();
    return Length(s.output.size());
}

// Where n bytes of UTF-8 at the input may last be cut, so that the text on each side converts
// alone to the same result as the whole: the count of UTF-16 code units before that point, 0 when
// there is none. The cut points are the converter's own (FastConverter.h); each follows an ASCII
// byte, so it never falls inside a character.
std::uint32_t kotoami_last_cut_utf16(std::uint32_t n, int wordCheck) {
    const std::string_view utf8 = Input(n);
    return Length(
        Utf16LengthOfUtf8(utf8.substr(0, LastCutPoint(utf8, WordCheck(wordCheck), kFilterRules))));
}

// Decodes the n bytes of a text file at the input as the desktop program does (UTF-8 or
// Shift-JIS, see TextEncoding.h). The result is the text as UTF-16LE code units (bytes that are
// no character as U+F700 + byte); returns their count. kotoami_decoded_flags() then holds 1 for
// UTF-8, plus 2 when the file began with a UTF-8 byte-order mark.
std::uint32_t kotoami_decode_text(std::uint32_t n) {
    Buffers& s = State();
    const DecodedText decoded = DecodeText(Input(n));
    s.flags = (decoded.encoding == TextEncoding::Utf8 ? 1u : 0u) | (decoded.utf8Bom ? 2u : 0u);
    s.output.resize(decoded.text.size() * sizeof(char16_t));
    std::memcpy(s.output.data(), decoded.text.data(), s.output.size());
    s.result = s.output.data();
    return Length(decoded.text.size());
}

std::uint32_t kotoami_decoded_flags() { return State().flags; }

// The bytes of the text of units UTF-16LE code units at the input in a file's encoding (flags as
// kotoami_decoded_flags() gives them). Returns their count; kotoami_unrepresentable() then holds
// the count of characters that Shift-JIS cannot represent and that were left out.
std::uint32_t kotoami_encode_text(std::uint32_t units, std::uint32_t flags) {
    Buffers& s = State();
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), s.input.get(), units * sizeof(char16_t));
    s.unrepresentable = 0;
    s.output = EncodeText(text, (flags & 1u) != 0 ? TextEncoding::Utf8 : TextEncoding::ShiftJis,
                          (flags & 2u) != 0, &s.unrepresentable);
    s.result = s.output.data();
    return Length(s.output.size());
}

std::uint32_t kotoami_unrepresentable() { return Length(State().unrepresentable); }

// Converts the next window of a long text, n bytes at the input: UTF-8 (or Shift-JIS with
// kPieceShiftJis), word check with kPieceWordCheck, kPieceLast when the window reaches the
// text's end. Converts as much of the window as may be converted without what follows it and
// returns the length of that result (UTF-16 code units, or bytes for Shift-JIS) at
// kotoami_output(); kotoami_piece_consumed() then holds how much of the window it took (UTF-16
// code units, or bytes), after which the next window starts, and kotoami_piece_kind() what the
// result is (kKind...). With kPieceRanges the unconverted ranges of a final result follow as
// kotoami_find_unconverted gives them (kotoami_piece_ranges() of them, at
// kotoami_piece_range_indexes()), relative to the window and to the result. A text starts with
// kotoami_pieces_begin().
void kotoami_pieces_begin() { Pieces() = PieceState(); }

std::uint32_t kotoami_piece(std::uint32_t n, std::uint32_t flags) {
    Buffers& s = State();
    PieceState& ps = Pieces();
    const bool sjis = (flags & kPieceShiftJis) != 0;
    const bool wordCheck = (flags & kPieceWordCheck) != 0;
    const bool last = (flags & kPieceLast) != 0;
    const bool withRanges = (flags & kPieceRanges) != 0;
    ps.consumed = 0;
    ps.kind = kKindFinal;
    ps.ranges.clear();
    s.rangeIndexes.clear();
    s.output.clear();
    s.units.clear();
    s.converted.clear();
    // The engine's form of the window.
    std::string_view bytes = Input(n);
    if (!sjis) {
        std::size_t badOffset = 0;
        if (!Utf8ToEngine(bytes, s.engine, badOffset)) {
            s.result = s.output.data();
            return 0;
        }
        bytes = s.engine.bytes;
    } else {
        s.engine.standIns.clear();
    }
    const std::u32string_view standIns = s.engine.standIns;
    auto* ranges = withRanges ? &ps.ranges : nullptr;
    std::size_t take = 0;  // engine bytes taken
    if (!ps.wordOpen) {
        const std::size_t cut =
            last ? bytes.size() : LastCutPoint(bytes, wordCheck ? 1 : 0, kFilterRules);
        if (cut > 0) {
            take = cut;
            ConvertBytes(bytes.substr(0, take), wordCheck ? 1 : 0, kFilterRules, s.converted,
                         &ps.carry, ranges);
        } else if (!wordCheck) {
            // A run without a cut of the converter: cut between its characters or syllables.
            take = LastPieceCut(bytes);
            ConvertBytes(bytes.substr(0, take), 0, kFilterRules, s.converted, &ps.carry, ranges);
        } else if ((take = WordHead(bytes)) > 0) {
            ConvertBytes(bytes.substr(0, take), 1, kFilterRules, s.converted, &ps.carry, ranges);
        } else {
            ps.wordOpen = true;
            ps.word = WordCarry();
        }
    }
    if (ps.wordOpen) {
        // The open word ends at the first byte that ends a word (never a trail byte), or at the
        // text's end.
        std::size_t end = 0;
        while (end < bytes.size() &&
               !EndsWord(static_cast<unsigned char>(bytes[end]), kFilterRules))
            ++end;
        const bool ends = end < bytes.size() || last;
        take = ends ? end : LastPieceCut(bytes);
        ConvertWordPiece(bytes.substr(0, take), s.converted, ps.word);
        if (ends) {
            ps.wordOpen = false;
            ps.kind = kKindWordEnd | (ps.word.keptAsTyped ? kKindKeptAsTyped : 0u) |
                      (ps.word.keptAsTyped && ps.word.letter ? kKindLetter : 0u);
        } else {
            ps.kind = kKindWordPiece;
        }
    }
    // The result, and how much of the window it took.
    if (sjis) {
        ps.consumed = Length(take);
        s.output = s.converted;
        s.result = s.output.data();
        if (withRanges)
            for (const UnconvertedRange& r : ps.ranges)
                s.rangeIndexes.insert(s.rangeIndexes.end(), {Length(r.inBegin), Length(r.inEnd),
                                                             Length(r.outBegin), Length(r.outEnd)});
        return Length(s.output.size());
    }
    const std::string_view input = bytes.substr(0, take);
    EngineUtf16Counter inUnits(input, standIns);
    ps.consumed = Length(inUnits.At(input.size()));
    if (withRanges)
        AppendRangeIndexes(ps.ranges, input, s.converted, standIns, 0, 0, s.rangeIndexes);
    // A 0 byte of the result is the text's own 0 (the engine's form would make it a raw byte).
    std::string_view rest = s.converted;
    std::size_t standInsUsed = 0;
    for (;;) {
        const std::size_t nul = rest.find('\0');
        const std::string_view part = rest.substr(0, nul);
        s.units += EngineToUtf16(part, standIns.substr(standInsUsed));
        standInsUsed += static_cast<std::size_t>(
            std::count(part.begin(), part.end(), static_cast<char>(kStandInByte)));
        if (nul == std::string_view::npos) break;
        s.units += u'\0';
        rest.remove_prefix(nul + 1);
    }
    s.result = reinterpret_cast<const char*>(s.units.data());
    return Length(s.units.size());
}

std::uint32_t kotoami_piece_consumed() { return Pieces().consumed; }
std::uint32_t kotoami_piece_kind() { return Pieces().kind; }
std::uint32_t kotoami_piece_ranges() { return Length(State().rangeIndexes.size() / 4); }
const std::uint32_t* kotoami_piece_range_indexes() { return State().rangeIndexes.data(); }

// How far the n bytes of a file's window at the input read as the UTF-8 that kotoami_decode_text
// takes for UTF-8: the count of bytes up to the last character that the window holds whole (all
// of them when last is not 0), or -1 when they are no such UTF-8. kotoami_decoded_flags() then
// holds 1 when a byte above 0x7F is among them.
std::int32_t kotoami_check_utf8(std::uint32_t n, int last) {
    Buffers& s = State();
    const std::string_view bytes = Input(n);
    std::size_t whole = bytes.size();
    if (last == 0) {
        // A sequence that the window's end may cut: its lead byte and what follows it.
        std::size_t start = whole;
        while (start > 0 && whole - start < 4 &&
               (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 && static_cast<unsigned char>(bytes[start - 1]) >= 0xC0) whole = start - 1;
    }
    s.flags = 0;
    for (std::size_t i = 0; i < whole; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) s.flags = 1;
    if (s.flags != 0 && !DecodeUtf8Text(bytes.substr(0, whole), s.units)) return -1;
    s.units.clear();
    return static_cast<std::int32_t>(whole);
}

// Decodes the next window of a file, n bytes at the input, as kotoami_decode_text does in the
// encoding it chose (utf8 not 0: UTF-8 after its BOM, else Shift-JIS): up to the last character
// the window holds whole, or all of it when last is not 0. Returns the count of UTF-16 code
// units; kotoami_piece_consumed() holds the count of bytes taken.
std::uint32_t kotoami_decode_piece(std::uint32_t n, int utf8, int last) {
    Buffers& s = State();
    std::string_view bytes = Input(n);
    std::size_t take = bytes.size();
    if (utf8 != 0) {
        const std::int32_t whole = kotoami_check_utf8(n, last);
        take = whole < 0 ? 0 : static_cast<std::size_t>(whole);
        if (!DecodeUtf8Text(bytes.substr(0, take), s.units)) s.units.clear();
    } else {
        if (last == 0) {
            // A lead byte at the window's end may pair with the next window's first byte.
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
            std::size_t i = 0;
            while (i < bytes.size()) {
                if (IsCp932LeadByte(p[i]) && i + 1 == bytes.size()) break;
                i += IsCp932LeadByte(p[i]) && Cp932DecodePair(p[i], p[i + 1]) >= 0 ? 2 : 1;
            }
            take = i;
        }
        s.units = Cp932ToUtf16(bytes.substr(0, take));
    }
    Pieces().consumed = Length(take);
    s.result = reinterpret_cast<const char*>(s.units.data());
    return Length(s.units.size());
}

// kotoami_encode_text for the next window of a long text, units UTF-16LE code units at the
// input: up to a point where the encoding of what follows does not depend on what went before
// (not inside a surrogate pair, nor, for Shift-JIS, after a raw lead byte or a character that
// code page 932 cannot represent), all of it when last is not 0. kotoami_piece_consumed() holds
// the count of code units taken, kotoami_unrepresentable() the count of what was left out or
// replaced.
std::uint32_t kotoami_encode_piece(std::uint32_t units, std::uint32_t flags, int last) {
    Buffers& s = State();
    const auto* text = reinterpret_cast<const char16_t*>(s.input.get());
    const bool sjis = (flags & 1u) == 0;
    std::size_t take = units;
    if (last == 0) {
        // The encoder carries one thing from character to character: a raw lead byte, until a
        // character it can write follows. The last point where nothing is carried (a window with
        // none is taken whole).
        const std::uint16_t* encode = cp932data::EncodeTable();
        bool carried = false;
        std::size_t safe = 0;
        for (std::size_t i = 0; i < units; ++i) {
            const char16_t c = text[i];
            if (c >= 0xD800 && c <= 0xDBFF) continue;  // the cut never parts a pair
            if (sjis) {
                if (IsRawByteCodePoint(c))
                    carried = IsCp932LeadByte(static_cast<unsigned char>(c - kRawByteBase));
                else if (encode[c] != cp932data::kNoCode && !(c >= 0xDC00 && c <= 0xDFFF))
                    carried = false;
            }
            if (!carried) safe = i + 1;
        }
        if (safe > 0) take = safe;
    }
    s.unrepresentable = 0;
    s.output = EncodeText(std::u16string_view(text, take),
                          sjis ? TextEncoding::ShiftJis : TextEncoding::Utf8, (flags & 2u) != 0,
                          &s.unrepresentable);
    Pieces().consumed = Length(take);
    s.result = s.output.data();
    return Length(s.output.size());
}

// A new, empty segmented text converted with word check (wordCheck not 0) or as a whole text;
// returns its handle for the calls below.
std::uint32_t kotoami_segments_create(int wordCheck) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(new Segments(wordCheck)));
}

void kotoami_segments_destroy(std::uint32_t handle) { delete &SegmentsAt(handle); }

// The code units [from, to) of the text become the units UTF-16 code units at the input;
// converts what the edit reached again. The change of the hiragana is at kotoami_output()
// (PutChange). Returns 0, changing nothing, when from and to are no stretch of the text.
int kotoami_segments_edit(std::uint32_t handle, std::uint32_t from, std::uint32_t to,
                          std::uint32_t units) {
    Segments& segments = SegmentsAt(handle);
    if (from > to || to > segments.text.Size()) return 0;
    const std::u16string_view inserted(reinterpret_cast<const char16_t*>(State().input.get()),
                                       units);
    segments.text.Replace(from, to, inserted);
    LiveSegments::Change change;
    if (!segments.live.Update(segments, from, from + units, change)) ConvertAll(segments, change);
    PutChange(segments, change);
    return 1;
}

// Converts the whole text again with word check (wordCheck not 0) or as a whole text; the
// change (all of the hiragana) is at kotoami_output() as kotoami_segments_edit puts it.
void kotoami_segments_set_word_check(std::uint32_t handle, int wordCheck) {
    Segments& segments = SegmentsAt(handle);
    segments.wordCheck = WordCheck(wordCheck);
    LiveSegments::Change change;
    ConvertAll(segments, change);
    PutChange(segments, change);
}

// The text, its hiragana: UTF-16 code units at kotoami_output(); returns their count.
std::uint32_t kotoami_segments_text(std::uint32_t handle) {
    const Segments& segments = SegmentsAt(handle);
    PutUnits(segments.text.Range(0, segments.text.Size()));
    return Length(segments.text.Size());
}

std::uint32_t kotoami_segments_hiragana(std::uint32_t handle) {
    const Segments& segments = SegmentsAt(handle);
    PutUnits(segments.hiragana.Range(0, segments.hiragana.Size()));
    return Length(segments.hiragana.Size());
}

// All marks of the hiragana, two 32-bit numbers each ([start, end)) at kotoami_output();
// returns their count.
std::uint32_t kotoami_segments_marks(std::uint32_t handle) {
    Buffers& s = State();
    s.rangeIndexes.clear();
    for (const TextSpan& m : SegmentsAt(handle).live.ViewerMarks()) {
        s.rangeIndexes.push_back(Length(m.from));
        s.rangeIndexes.push_back(Length(m.to));
    }
    s.result = reinterpret_cast<const char*>(s.rangeIndexes.data());
    return Length(s.rangeIndexes.size() / 2);
}

// The code units of each segment, 32-bit numbers at kotoami_output(); returns their count.
std::uint32_t kotoami_segments_lengths(std::uint32_t handle) {
    Buffers& s = State();
    s.rangeIndexes.clear();
    for (const std::size_t length : SegmentsAt(handle).live.SegmentLengths())
        s.rangeIndexes.push_back(Length(length));
    s.result = reinterpret_cast<const char*>(s.rangeIndexes.data());
    return Length(s.rangeIndexes.size());
}

// Makes every later conversion find syllable ends with WebAssembly SIMD (simd not 0) or with the
// portable code, so that a test can compare both in one module. Returns 0, changing nothing,
// when the module was built without that path.
int kotoami_select_path(int simd) {
    return SelectConvertPath(simd != 0 ? ConvertPath::WasmSimd : ConvertPath::Scalar) ? 1 : 0;
}

}  // extern "C"
