#pragma once
// Conversion of a text that arrives in pieces, with memory that stays flat however long the text.
//
// The converter holds back only what it cannot convert yet and hands on the rest at points where
// the text may be cut: whatever pieces it is given, the bytes it emits are exactly those of
// converting the whole text at once. Where the production converter's own cut points (see
// FastConverter.h) are too far apart, it cuts where the table allows:
//   - whole-text mode: after any character that is no consonant letter (a vowel, a double-byte
//     character, any non-letter), between two consonants when none of the next three
//     characters is a vowel (no key spans them: every key ends in its only vowel) unless both
//     are N, and inside a run of N after an even count of N when another N follows ("NN" pairs
//     from the left of the run; only the last N of a run can join a vowel).
//   - word-check mode: before and after each delimiter and LF, after a 0 byte, and after the
//     character that a CR copies.
// What is left is a word that no delimiter ends for a long time. Whether it comes out converted
// or as typed is known only at its end (or as soon as a capital is left in its converted part):
// until then its bytes are kept, in memory up to holdBytes and then in a temporary file, and the
// converted form is made again from them when the word turns out fully converted.
//
// Requires rules.nulIsBoundary: only then is a 0 byte well defined inside a text.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Codec.h"
#include "Converter.h"
#include "FastConverter.h"
#include "Utf8.h"

namespace kotoami {

struct StreamOptions {
    // The converter converts once this much is waiting (and a cut point exists).
    std::size_t batchBytes = 256 * 1024;
    // Bytes waiting without a production cut point before the finer cuts are looked for (and
    // before a word counts as long).
    std::size_t cutBytes = 64 * 1024;
    // The size of a long word kept in memory before it moves to a temporary file.
    std::size_t holdBytes = 4 * 1024 * 1024;
};

// Bytes kept in order, in memory up to a limit and then in an unnamed temporary file in
// $TMPDIR (/tmp when unset).
// Failures of the temporary file throw std::system_error.
class CHeldBytes {
public:
    explicit CHeldBytes(std::size_t memoryLimit) : m_limit(memoryLimit) {}
    ~CHeldBytes();
    CHeldBytes(const CHeldBytes&) = delete;
    CHeldBytes& operator=(const CHeldBytes&) = delete;

    void Append(std::string_view bytes);
    // Hands every held byte, in order, to sink in pieces; then holds nothing.
    void Drain(const std::function<void(std::string_view)>& sink);
    bool IsEmpty() const { return m_memory.empty() && m_fileBytes == 0; }

private:
    void Spill();

    std::size_t m_limit;
    std::string m_memory;
    std::FILE* m_file = nullptr;
    std::size_t m_fileBytes = 0;
};

// The last of the finer cuts above in text, which starts at a cut point with carry (0 when there
// is none); a lead byte that ends text is taken as the start of a character not complete yet.
std::size_t FinerCutPoint(std::string_view text, int nWordChk, ConvertRules rules,
                          ConvertCarry carry);

// Converts a code page 932 text given in pieces.
class CStreamConverter {
public:
    using Sink = std::function<void(std::string_view)>;

    // start: the carry at the start of the text, for a text that continues one converted before
    // (whole-text mode's stopped upper-casing).
    CStreamConverter(int nWordChk, ConvertRules rules, Sink sink, StreamOptions options = {},
                     ConvertCarry start = {});
    ~CStreamConverter();
    CStreamConverter(const CStreamConverter&) = delete;
    CStreamConverter& operator=(const CStreamConverter&) = delete;

    // The next bytes of the text. Converted bytes go to the sink as soon as they are final.
    void Write(std::string_view bytes);
    // From now on a stretch of ASCII bytes is converted straight to UTF-8 and handed to utf8
    // instead of the sink (in order with what goes to the sink).
    void SetAsciiToUtf8Sink(Sink utf8) { m_utf8Sink = std::move(utf8); }
    // The end of the text: converts what is left. The converter then starts a new text.
    void Finish();

private:
    struct LongWord;

    void Drain();
    void ConvertAndEmit(std::size_t length);
    std::string_view FeedLongWord(std::string_view bytes);
    void EndLongWord();

    int m_nWordChk;
    ConvertRules m_rules;
    Sink m_sink;
    Sink m_utf8Sink;
    StreamOptions m_options;
    std::string m_pending;  // starts at a cut point
    ConvertCarry m_carry;   // the carry at the start of m_pending
    std::string m_out;
    std::unique_ptr<LongWord> m_longWord;
};

// Converts a UTF-8 text given in pieces: decodes to the engine's code page 932 form, converts
// with CStreamConverter and encodes back, characters that code page 932 cannot represent
// included. Invalid UTF-8 ends the text there: what comes before the invalid byte is converted
// as the whole text and emitted, and Write or Finish returns false with BadOffset() counted from
// the start of the text.
class CUtf8StreamConverter {
public:
    using Sink = std::function<void(std::string_view)>;

    CUtf8StreamConverter(int nWordChk, ConvertRules rules, Sink sink, StreamOptions options = {});

    bool Write(std::string_view utf8);
    bool Finish();  // then starts a new text
    std::size_t BadOffset() const { return m_badOffset; }

private:
    bool Decode(std::string_view utf8, bool last);
    void EmitEngineBytes(std::string_view bytes);

    Sink m_sink;
    CStreamConverter m_engine;
    Utf8Joiner m_pieces;         // holds an incomplete sequence at the end of the last piece
    std::size_t m_consumed = 0;  // bytes of the text decoded so far
    bool m_failed = false;
    std::size_t m_badOffset = 0;
    EngineText m_decoded;
    std::u32string m_standIns;  // stand-ins waiting for their converted bytes
    std::size_t m_nextStandIn = 0;
};

}  // namespace kotoami
