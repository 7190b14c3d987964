#pragma once
// Conversion of a long text on several threads, with the output in order.
//
// The text is cut into segments after a line end (or a space, ',', '(', ')' or a 0 byte) once a
// segment's worth has arrived. Each segment is converted by a worker as a text of its own, which
// gives the bytes of converting the whole text at once: a new word starts after each of those
// bytes, and in UTF-8 the whole-text mode has nothing to carry over them (upper-casing stops only
// at a Shift-JIS sequence that is no character, which decoded UTF-8 never holds). Shift-JIS in
// whole-text mode may carry stopped upper-casing: a worker converts its segment with the carry
// that the segments handed on so far left, which almost always holds for the next ones too,
// and the calling thread converts a segment again, in order, when the carry it really starts
// with turns out to differ. A stretch with no such byte for a long way runs through one
// streaming converter until the next one comes.
//
// The text is best handed over with Room and Commit: read straight into the segment being
// gathered, it is never copied on the calling thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "StreamConverter.h"

namespace kotoami {

struct ParallelOptions {
    unsigned threads = 0;  // 0: as many as the machine has, at most 8
    std::size_t segmentBytes = 256 * 1024;
    StreamOptions stream;
};

class CParallelConverter {
public:
    using Sink = std::function<void(std::string_view)>;

    // utf8: the text is UTF-8 (else code page 932 bytes). The sink runs on the calling thread.
    CParallelConverter(int nWordChk, ConvertRules rules, bool utf8, Sink sink,
                       ParallelOptions options = {});
    ~CParallelConverter();
    CParallelConverter(const CParallelConverter&) = delete;
    CParallelConverter& operator=(const CParallelConverter&) = delete;

    // As CUtf8StreamConverter: false once invalid UTF-8 has ended the text, with BadOffset().
    bool Write(std::string_view bytes);
    // Room for the next bytes of the text, at most n of them, valid until the next call; Commit
    // then hands on the first n put there, as Write would.
    char* Room(std::size_t n);
    bool Commit(std::size_t n);
    bool Finish();  // then starts a new text
    std::size_t BadOffset() const { return m_badOffset; }
    // After invalid UTF-8: the text from BadOffset() on, at most kFailedBytes of it, as far as
    // the converter held it when the conversion failed (to the end of the failed segment or of
    // the last bytes handed on); empty when it held none of them any more.
    static constexpr std::size_t kFailedBytes = 4096;
    std::string_view FailedBytes() const { return m_failedBytes; }

private:
    // Bytes of the text, not cleared when allocated (they are read into at once).
    struct Bytes {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::string_view View() const { return {data.get(), size}; }
    };
    struct Job {
        std::uint64_t index = 0;
        Bytes text;
        ConvertCarry carry;  // what the worker assumes at the segment's start
    };
    struct Result {
        std::string out;
        bool ok = true;
        std::size_t badOffset = 0;  // within the segment
        std::exception_ptr error;   // what the conversion threw
        ConvertCarry carryIn, carryOut;
        Bytes text;  // kept while it may have to be converted again, or when it failed
    };
    // Whether upper-casing is stopped after the bytes walked so far (Shift-JIS whole text).
    struct CarryWalk {
        bool stopped = false;
        bool afterLead = false;  // the last byte began a double-byte character
        unsigned char lead = 0;
        void Walk(std::string_view bytes);
    };

    void Work();
    void Convert(Job& job, Result& result) const;
    bool CarriesCase() const { return !m_utf8 && m_nWordChk != 1; }
    void Dispatch(Bytes text);
    void Drop(std::size_t n);  // the first n bytes of m_buffer
    void EmitReady(bool wait, std::size_t keepInFlight);
    bool SerialWrite(std::string_view bytes);
    bool EndSerial();
    void SerialFailed(std::string_view bytes);

    int m_nWordChk;
    ConvertRules m_rules;
    bool m_utf8;
    Sink m_sink;
    ParallelOptions m_options;
    bool m_parallel;  // segments may go to workers (started at the first one)

    Bytes m_buffer;                 // not yet handed on; starts where a segment may start
    std::size_t m_bufferStart = 0;  // its offset in the text
    bool m_failed = false;
    std::size_t m_badOffset = 0;
    std::string m_failedBytes;

    // One converter for a stretch without a segment end, and for texts that must run in order.
    std::optional<CStreamConverter> m_serialSjis;
    std::optional<CUtf8StreamConverter> m_serialUtf8;
    std::size_t m_serialStart = 0;
    std::string m_serialTail;  // the last bytes given to it (UTF-8: a sequence the end may cut)
    // At the end of what was handed to the sink (and of the serial converter's bytes).
    CarryWalk m_carry;

    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_resultReady;
    std::deque<Job> m_jobs;
    std::map<std::uint64_t, Result> m_results;
    std::map<std::uint64_t, std::size_t> m_starts;  // segment index -> offset in the text
    std::uint64_t m_nextIndex = 0;
    std::uint64_t m_nextEmit = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

}  // namespace kotoami
