#include "StreamParallel.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "CodePage.h"

namespace kotoami {

namespace {

// A byte after which a segment may end: a new word starts after it in word-check mode, and it
// is below 0x40, so whole-text mode may cut there too.
bool EndsSegment(char c) {
    return c == '\n' || c == ' ' || c == ',' || c == '(' || c == ')' || c == '\0';
}

// Room for n bytes, not cleared: they are written at once.
std::unique_ptr<char[]> Uncleared(std::size_t n) { return std::unique_ptr<char[]>(new char[n]); }

std::size_t LastSegmentEnd(std::string_view s) {
    for (std::size_t i = s.size(); i > 0; --i)
        if (EndsSegment(s[i - 1])) return i;
    return 0;
}

std::size_t FirstSegmentEnd(std::string_view s) {
    const auto it = std::find_if(s.begin(), s.end(), EndsSegment);
    return it == s.end() ? 0 : static_cast<std::size_t>(it - s.begin()) + 1;
}

}  // namespace

CParallelConverter::CParallelConverter(int nWordChk, ConvertRules rules, bool utf8, Sink sink,
                                       ParallelOptions options)
    : m_nWordChk(nWordChk),
      m_rules(rules),
      m_utf8(utf8),
      m_sink(std::move(sink)),
      m_options(options) {
    unsigned threads = m_options.threads;
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    m_options.threads = threads;
    m_options.segmentBytes = std::max<std::size_t>(m_options.segmentBytes, 1);
    m_parallel = threads > 1;
}

CParallelConverter::~CParallelConverter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_jobReady.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

bool CParallelConverter::Write(std::string_view bytes) {
    if (m_failed) return false;
    if (!m_parallel) return SerialWrite(bytes);
    if (bytes.empty()) return true;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    return Commit(bytes.size());
}

char* CParallelConverter::Room(std::size_t n) {
    const std::size_t needed = m_buffer.size + n;
    if (m_buffer.capacity < needed) {
        // Room for a whole segment besides this piece: the next reads fill it where it lies.
        Bytes grown;
        grown.capacity = std::max(needed, m_options.segmentBytes + n);
        grown.data = Uncleared(grown.capacity);
        grown.size = m_buffer.size;
        if (m_buffer.size > 0) std::memcpy(grown.data.get(), m_buffer.data.get(), m_buffer.size);
        m_buffer = std::move(grown);
    }
    return m_buffer.data.get() + m_buffer.size;
}

bool CParallelConverter::Commit(std::size_t n) {
    m_buffer.size += n;
    // What goes to the serial converter at once leaves nothing behind in the buffer.
    const auto serialWrite = [this](std::string_view bytes) {
        const bool ok = SerialWrite(bytes);
        m_buffer.size = 0;
        return ok;
    };
    if (m_failed) {
        m_buffer.size = 0;
        return false;
    }
    if (!m_parallel) return serialWrite(m_buffer.View());
    if (m_serialSjis || m_serialUtf8) {
        // While a stretch runs in order nothing waits in the buffer before these bytes.
        const std::size_t end = FirstSegmentEnd(m_buffer.View());
        if (end == 0) return serialWrite(m_buffer.View());
        if (!SerialWrite(m_buffer.View().substr(0, end)) || !EndSerial()) {
            m_buffer.size = 0;
            return false;
        }
        Drop(end);
    }
    while (m_buffer.size >= m_options.segmentBytes) {
        const std::size_t end = LastSegmentEnd(m_buffer.View());
        if (end == 0) {
            // Nowhere to cut: everything before goes out first, then this runs in order.
            EmitReady(true, 0);
            if (m_failed) {
                m_buffer.size = 0;
                return false;
            }
            return serialWrite(m_buffer.View());
        }
        // The segment takes the buffer; only the bytes after it are copied.
        Bytes segment = std::exchange(m_buffer, Bytes());
        const std::size_t rest = segment.size - end;
        if (rest > 0) {
            std::memcpy(Room(rest), segment.data.get() + end, rest);
            m_buffer.size = rest;
        }
        segment.size = end;
        Dispatch(std::move(segment));
        EmitReady(false, 2 * m_workers.size());
        if (m_failed) return false;
    }
    return true;
}

void CParallelConverter::Drop(std::size_t n) {
    std::memmove(m_buffer.data.get(), m_buffer.data.get() + n, m_buffer.size - n);
    m_buffer.size -= n;
}

bool CParallelConverter::Finish() {
    if (!m_failed) {
        if (!m_serialSjis && !m_serialUtf8 && m_workers.empty() && m_buffer.size > 0) {
            // A short text: no thread is worth starting for it.
            SerialWrite(m_buffer.View());
            m_buffer.size = 0;
        }
        if (m_serialSjis || m_serialUtf8)
            EndSerial();
        else if (m_buffer.size > 0)
            Dispatch(std::exchange(m_buffer, Bytes()));
    }
    EmitReady(true, 0);
    const bool ok = !m_failed;
    m_serialSjis.reset();
    m_serialUtf8.reset();
    m_buffer.size = 0;
    m_bufferStart = 0;
    m_failed = false;
    m_carry = {};
    return ok;
}

bool CParallelConverter::SerialWrite(std::string_view bytes) {
    if (!m_serialSjis && !m_serialUtf8) {
        m_serialStart = m_bufferStart;
        m_serialTail.clear();
        if (m_utf8)
            m_serialUtf8.emplace(m_nWordChk, m_rules, m_sink, m_options.stream);
        else
            m_serialSjis.emplace(m_nWordChk, m_rules, m_sink, m_options.stream,
                                 ConvertCarry{.upperStopped = m_carry.stopped});
    }
    m_bufferStart += bytes.size();
    if (m_serialSjis) {
        if (CarriesCase()) m_carry.Walk(bytes);
        m_serialSjis->Write(bytes);
        return true;
    }
    if (!m_serialUtf8->Write(bytes)) {
        m_failed = true;
        m_badOffset = m_serialStart + m_serialUtf8->BadOffset();
        SerialFailed(bytes);
        m_serialUtf8->Finish();
        m_serialUtf8.reset();
        return false;
    }
    // A sequence that the end of the text cuts short is at most three bytes.
    constexpr std::size_t kTail = 3;
    if (bytes.size() >= kTail) {
        m_serialTail.assign(bytes.substr(bytes.size() - kTail));
    } else {
        m_serialTail.append(bytes);
        if (m_serialTail.size() > kTail) m_serialTail.erase(0, m_serialTail.size() - kTail);
    }
    return true;
}

bool CParallelConverter::EndSerial() {
    if (m_serialSjis) {
        m_serialSjis->Finish();
        m_serialSjis.reset();
        return true;
    }
    if (!m_serialUtf8->Finish()) {
        m_failed = true;
        m_badOffset = m_serialStart + m_serialUtf8->BadOffset();
        SerialFailed({});
    }
    m_serialUtf8.reset();
    return !m_failed;
}

// Keeps what is at hand of the text from the bad offset on: the tail of the bytes before and
// bytes, the last given to the serial converter (which end at m_bufferStart).
void CParallelConverter::SerialFailed(std::string_view bytes) {
    const std::size_t callStart = m_bufferStart - bytes.size();
    const std::size_t tailStart = callStart - m_serialTail.size();
    m_failedBytes.clear();
    if (m_badOffset < tailStart) return;
    if (m_badOffset < callStart) m_failedBytes = m_serialTail.substr(m_badOffset - tailStart);
    const std::size_t from = m_badOffset > callStart ? m_badOffset - callStart : 0;
    if (from < bytes.size())
        m_failedBytes.append(bytes.substr(from, kFailedBytes - m_failedBytes.size()));
}

void CParallelConverter::Dispatch(Bytes text) {
    if (m_workers.empty())
        for (unsigned i = 0; i < m_options.threads; ++i) m_workers.emplace_back([this] { Work(); });
    Job job;
    job.text = std::move(text);
    // The worker takes the carry after the segments handed on so far; EmitReady checks it.
    job.carry = ConvertCarry{.upperStopped = m_carry.stopped};
    const std::size_t start = m_bufferStart;
    m_bufferStart += job.text.size;
    {
        const std::lock_guard lock(m_mutex);
        m_starts[m_nextIndex] = start;
        job.index = m_nextIndex++;
        m_jobs.push_back(std::move(job));
    }
    m_jobReady.notify_one();
}

void CParallelConverter::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_jobReady.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Result result;
        try {
            Convert(job, result);
        } catch (...) {
            result.error = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_results[job.index] = std::move(result);
        }
        m_resultReady.notify_all();
    }
}

void CParallelConverter::Convert(Job& job, Result& result) const {
    const std::string_view text = job.text.View();
    // A segment is converted as a text of its own and holds at most a segment and a write, so
    // it goes to the converter at once, straight into the result: what a stream converter
    // gives for it, without its copies. In UTF-8 mode only ASCII needs no decoding.
    if (!m_utf8) {
        ConvertCarry carry = job.carry;
        ConvertBytes(text, m_nWordChk, m_rules, result.out, &carry);
        result.carryIn = job.carry;
        result.carryOut = carry;
        if (CarriesCase()) result.text = std::move(job.text);
        return;
    }
    // The ASCII conversion finds a byte of 0x80 or above itself, so no scan comes first: it
    // converts the segment as far as it is ASCII, and the rest, from where it may be cut,
    // goes through the decoding converter as a text of its own (in UTF-8 nothing is carried).
    const std::size_t ascii = ConvertAsciiStartToUtf8(text, m_nWordChk, m_rules, result.out);
    if (ascii == text.size()) return;
    const std::string_view rest = text.substr(ascii);
    result.out.reserve(result.out.size() + rest.size() + rest.size() / 2);
    const auto sink = [&result](std::string_view bytes) { result.out.append(bytes); };
    CUtf8StreamConverter converter(m_nWordChk, m_rules, sink, m_options.stream);
    const bool written = converter.Write(rest);
    if (!converter.Finish() || !written) {
        result.ok = false;
        result.badOffset = ascii + converter.BadOffset();
        result.text = std::move(job.text);
    }
}

// As MakeUpper walks: a lead byte and the byte after it are one character, except a 0 byte,
// which also starts upper-casing afresh. Eight bytes of 0x01-0x7F change nothing and are
// passed over at once.
void CParallelConverter::CarryWalk::Walk(std::string_view bytes) {
    constexpr std::uint64_t kLow = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
#ifdef __SSE2__
        // 64 bytes at a time where SSE2 is there (always on x86-64): no byte of 0x80 or above
        // (its high bit) and no 0 byte.
        if (!afterLead && end - p >= 64) {
            const __m128i zero = _mm_setzero_si128();
            const auto block = [&](int k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
                return _mm_or_si128(v, _mm_cmpeq_epi8(v, zero));
            };
            const __m128i any =
                _mm_or_si128(_mm_or_si128(block(0), block(1)), _mm_or_si128(block(2), block(3)));
            if (_mm_movemask_epi8(any) == 0) {
                p += 64;
                continue;
            }
        }
#endif
        if (!afterLead && end - p >= 8) {
            // A byte of 0x80 or above, or a 0 byte (whose high bit the subtraction sets).
            const auto plain = [](const char* q) {
                std::uint64_t word;
                std::memcpy(&word, q, sizeof word);
                return word | (word - kLow);
            };
            if (end - p >= 32 &&
                ((plain(p) | plain(p + 8) | plain(p + 16) | plain(p + 24)) & kHigh) == 0) {
                p += 32;
                continue;
            }
            if ((plain(p) & kHigh) == 0) {
                p += 8;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(*p++);
        if (afterLead) {
            afterLead = false;
            if (b != 0) {
                if (!IsCp932Char(lead, b)) stopped = true;
                continue;
            }
        }
        if (b == 0) {
            stopped = false;
        } else if (IsLeadByte(b)) {
            afterLead = true;
            lead = b;
        }
    }
}

// Hands finished segments to the sink in order: all of them when wait is set, otherwise those
// done, waiting only while more than keepInFlight are under way.
void CParallelConverter::EmitReady(bool wait, std::size_t keepInFlight) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto it = m_results.find(m_nextEmit);
        if (it == m_results.end()) {
            const auto inFlight = static_cast<std::size_t>(m_nextIndex - m_nextEmit);
            if (inFlight == 0 || (!wait && inFlight <= keepInFlight)) return;
            m_resultReady.wait(lock);
            continue;
        }
        Result result = std::move(it->second);
        m_results.erase(it);
        const std::size_t start = m_starts[m_nextEmit];
        m_starts.erase(m_nextEmit);
        ++m_nextEmit;
        lock.unlock();
        if (result.error) std::rethrow_exception(result.error);
        if (!m_failed) {
            if (CarriesCase()) {
                if (result.carryIn.upperStopped != m_carry.stopped) {
                    // The segment really starts with another carry than its worker took.
                    result.out.clear();
                    ConvertCarry carry{.upperStopped = m_carry.stopped};
                    ConvertBytes(result.text.View(), m_nWordChk, m_rules, result.out, &carry);
                    result.carryOut = carry;
                }
                m_carry = {.stopped = result.carryOut.upperStopped};
            }
            if (!result.out.empty()) m_sink(result.out);
            if (!result.ok) {
                m_failed = true;
                m_badOffset = start + result.badOffset;
                m_failedBytes.assign(result.text.View().substr(result.badOffset, kFailedBytes));
            }
        }
        lock.lock();
    }
}

}  // namespace kotoami
