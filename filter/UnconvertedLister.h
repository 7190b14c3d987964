#pragma once
// The unconverted ranges of a text that arrives in pieces (FastConverter.h), each with the line
// and column where it begins: what kotoami-convert --list-unconverted prints.
//
// Lines end at LF, CR LF and a lone CR; columns count characters from 1 (a TAB is one, a
// double-byte character of code page 932 is one, a byte that is no character is one; in UTF-8
// each code point is one, and a byte-order mark at the start of the text counts for nothing).
// Each range comes as its bytes as typed, in the text's own encoding: in word-check mode a word
// kept as typed that holds an ASCII letter, in whole-text mode a run of the letters that no
// syllable took.
//
// Memory stays flat however long the text: the text is converted in pieces at the cut points of
// FastConverter.h and StreamConverter.h, a run of leftover letters that a cut splits is joined
// again, and a word that no byte ends for a long way is kept as typed in memory up to
// holdBytes and then in a temporary file until its verdict is known.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Codec.h"
#include "Converter.h"
#include "FastConverter.h"
#include "StreamConverter.h"
#include "Utf8.h"

namespace kotoami {

class CUnconvertedLister {
public:
    struct Sink {
        std::function<void(std::uint64_t line, std::uint64_t column)> begin;  // a range begins
        std::function<void(std::string_view typed)> bytes;  // its next bytes as typed
        std::function<void()> end;                          // it ends
    };

    // utf8: the text is UTF-8 (else code page 932 bytes, which ranges show as they are). rules
    // must hold the 0-byte rule, as for CStreamConverter.
    CUnconvertedLister(int nWordChk, ConvertRules rules, bool utf8, Sink sink,
                       StreamOptions options = {});
    ~CUnconvertedLister();
    CUnconvertedLister(const CUnconvertedLister&) = delete;
    CUnconvertedLister& operator=(const CUnconvertedLister&) = delete;

    // The next bytes of the text. As CUtf8StreamConverter: false once invalid UTF-8 has ended
    // the text (the ranges before the invalid byte are listed), with BadOffset().
    bool Write(std::string_view bytes);
    // The end of the text: lists what is left. Then starts a new text.
    bool Finish();
    std::size_t BadOffset() const { return m_badOffset; }
    // How many ranges have been listed, over all texts.
    std::uint64_t Count() const { return m_count; }

    // Where the next character of a text stands.
    struct Place {
        std::uint64_t line = 1;
        std::uint64_t column = 1;
        bool afterCr = false;  // a LF here ends no line
        int lead = -1;         // a lead byte whose character the next byte completes
        void Walk(std::string_view bytes);
    };

private:
    struct LongWord;

    bool Decode(std::string_view utf8, bool last);
    void Engine(std::string_view bytes, std::u32string_view standIns);
    void Drain();
    void ListPiece(std::size_t length);
    std::size_t FeedLongWord(std::string_view bytes, std::u32string_view standIns);
    void EndLongWord();
    void Typed(std::string_view bytes, std::u32string_view standIns);
    void EndText();
    bool EndsWord(unsigned char c) const;

    int m_nWordChk;
    ConvertRules m_rules;
    bool m_utf8;
    Sink m_sink;
    StreamOptions m_options;
    std::uint64_t m_count = 0;

    // UTF-8: an incomplete sequence held back from the last piece, and what was decoded.
    Utf8Joiner m_pieces;
    std::size_t m_consumed = 0;
    bool m_atStart = true;
    bool m_failed = false;
    std::size_t m_badOffset = 0;
    EngineText m_decoded;

    // The engine's text from a cut point on, with its stand-ins.
    std::string m_pending;
    std::u32string m_pendingStandIns;
    ConvertCarry m_carry;  // at the start of m_pending
    Place m_place;         // where m_pending starts
    bool m_open = false;   // a run of leftover letters reached the end of the last piece
    std::string m_out;
    std::vector<UnconvertedRange> m_ranges;
    std::unique_ptr<LongWord> m_longWord;
};

}  // namespace kotoami
