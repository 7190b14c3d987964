#include "StreamConverter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "CodePage.h"

namespace kotoami {

namespace {

// A byte that ends a word in word-check mode (the 0 byte by the 0-byte rule).
bool EndsWord(unsigned char c, ConvertRules rules) {
    return IsWordDelimiter(c) == 1 || c == 0 || (rules.lfEndsWord && c == '\n');
}

// What the table sees in a character of whole-text mode, once upper-cased.
enum class Kind { Other, Vowel, Consonant, N };

Kind KindOf(unsigned char c, bool upperStopped) {
    if (c >= 'a' && c <= 'z') {
        if (upperStopped) return Kind::Other;  // stays small, and no key holds a small letter
        c = static_cast<unsigned char>(c - 'a' + 'A');
    }
    if (c < 'A' || c > 'Z') return Kind::Other;
    if (c == 'A' || c == 'I' || c == 'U' || c == 'E' || c == 'O') return Kind::Vowel;
    return c == 'N' ? Kind::N : Kind::Consonant;
}

[[noreturn]] void ThrowTemporaryFileError() {
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), "temporary file");
}

// An unnamed temporary file in $TMPDIR, or in /tmp when it is unset or empty (tmpfile() would
// always take /tmp); nullptr with errno set.
std::FILE* OpenTemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    int fd = ::open(path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, removed at once.
        path += "/kotoami-convert.XXXXXX";
        fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(path.c_str());
    }
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w+");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

}  // namespace

// ---- CHeldBytes ----

CHeldBytes::~CHeldBytes() {
    if (m_file != nullptr) std::fclose(m_file);
}

void CHeldBytes::Append(std::string_view bytes) {
    if (m_file == nullptr) {
        m_memory.append(bytes);
        if (m_memory.size() > m_limit) Spill();
        return;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        ThrowTemporaryFileError();
    m_fileBytes += bytes.size();
}

void CHeldBytes::Spill() {
    errno = 0;
    m_file = OpenTemporaryFile();
    if (m_file == nullptr) ThrowTemporaryFileError();
    const std::string memory = std::move(m_memory);
    m_memory = std::string();
    Append(memory);
}

void CHeldBytes::Drain(const std::function<void(std::string_view)>& sink) {
    if (m_file != nullptr) {
        errno = 0;
        if (std::fflush(m_file) != 0 || std::fseek(m_file, 0, SEEK_SET) != 0)
            ThrowTemporaryFileError();
        std::string buffer(std::min<std::size_t>(m_fileBytes, 1 << 20), '\0');
        std::size_t left = m_fileBytes;
        while (left > 0) {
            const std::size_t want = std::min(left, buffer.size());
            errno = 0;
            if (std::fread(buffer.data(), 1, want, m_file) != want) ThrowTemporaryFileError();
            left -= want;
            sink(std::string_view(buffer.data(), want));
        }
        std::fclose(m_file);
        m_file = nullptr;
        m_fileBytes = 0;
    }
    if (!m_memory.empty()) {
        sink(m_memory);
        m_memory.clear();
    }
}

// ---- CStreamConverter ----

// A word that no delimiter has ended yet, too long to wait for in m_pending.
struct CStreamConverter::LongWord {
    explicit LongWord(std::size_t holdBytes) : untouched(holdBytes) {}

    CHeldBytes untouched;                         // the word as typed
    std::unique_ptr<CStreamConverter> converted;  // its whole-text conversion, read for the verdict
    WordCheckWalk verdict;  // keptAsTyped: a Latin capital is left, the word comes out as typed
};

CStreamConverter::CStreamConverter(int nWordChk, ConvertRules rules, Sink sink,
                                   StreamOptions options, ConvertCarry start)
    : m_nWordChk(nWordChk),
      m_rules(rules),
      m_sink(std::move(sink)),
      m_options(options),
      m_carry(start) {
    if (!rules.nulIsBoundary) throw std::invalid_argument("CStreamConverter needs the 0-byte rule");
    m_options.batchBytes = std::max<std::size_t>(m_options.batchBytes, 1);
    m_options.cutBytes = std::max<std::size_t>(m_options.cutBytes, 1);
    m_options.holdBytes = std::max<std::size_t>(m_options.holdBytes, 1);
}

CStreamConverter::~CStreamConverter() = default;

void CStreamConverter::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (m_longWord) {
            bytes = FeedLongWord(bytes);
            continue;
        }
        m_pending.append(bytes);
        bytes = {};
        Drain();
    }
}

void CStreamConverter::Finish() {
    if (m_longWord) EndLongWord();
    if (!m_pending.empty()) ConvertAndEmit(m_pending.size());
    m_carry = {};
}

void CStreamConverter::Drain() {
    if (m_pending.size() < m_options.batchBytes) return;
    std::size_t cut = LastCutPoint(m_pending, m_nWordChk, m_rules);
    if (cut == 0 && m_pending.size() >= m_options.cutBytes)
        cut = FinerCutPoint(m_pending, m_nWordChk, m_rules, m_carry);
    if (cut > 0) {
        ConvertAndEmit(cut);
        return;
    }
    const auto endsWord = [this](char c) {
        return EndsWord(static_cast<unsigned char>(c), m_rules);
    };
    if (m_nWordChk == 1 && m_pending.size() >= m_options.cutBytes &&
        std::none_of(m_pending.begin(), m_pending.end(), endsWord)) {
        // No cut and no word end: m_pending is the start of one word.
        m_longWord = std::make_unique<LongWord>(m_options.holdBytes);
        LongWord* word = m_longWord.get();
        word->converted = std::make_unique<CStreamConverter>(
            0, m_rules,
            [word](std::string_view piece) {
                if (!word->verdict.keptAsTyped) word->verdict.Feed(piece);
            },
            m_options);
        const std::string start = std::move(m_pending);
        m_pending = std::string();
        FeedLongWord(start);
    }
}

void CStreamConverter::ConvertAndEmit(std::size_t length) {
    m_out.clear();
    const std::string_view piece = std::string_view(m_pending).substr(0, length);
    const bool utf8 = m_utf8Sink && IsAscii(piece);
    if (utf8)
        ConvertAsciiToUtf8(piece, m_nWordChk, m_rules, m_out, &m_carry);
    else
        ConvertBytes(piece, m_nWordChk, m_rules, m_out, &m_carry);
    m_pending.erase(0, length);
    if (!m_out.empty()) (utf8 ? m_utf8Sink : m_sink)(m_out);
}

namespace {

// Walks text by characters from its start, where upper-casing is stopped or not as the carry
// says, and returns the last cut described in the header (0 when there is none).
std::size_t WholeTextCutPoint(std::string_view text, ConvertCarry carry) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    bool stopped = carry.upperStopped;
    std::size_t best = 0;
    // The kinds of the last three characters (k1 the latest) and where the last two start.
    Kind k3 = Kind::Other, k2 = Kind::Other, k1 = Kind::Other;
    std::size_t at2 = 0, at1 = 0;
    std::size_t nRun = 0;  // N so far in the current run, counted from a cut or the run's start
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        std::size_t length = 1;
        Kind kind = Kind::Other;
        if (b == 0) {
            stopped = false;  // the text after a 0 byte is converted on its own
        } else if (IsLeadByte(b)) {
            if (i + 1 >= n) break;  // its character is not complete yet
            if (p[i + 1] == 0 || !IsCp932Char(b, p[i + 1])) stopped = true;
            if (p[i + 1] != 0) length = 2;
        } else {
            kind = KindOf(b, stopped);
        }

        if (kind == Kind::N) {
            ++nRun;
            if (nRun >= 3 && nRun % 2 == 1) best = i;
        } else {
            nRun = 0;
        }
        if (k2 != Kind::Vowel && k1 != Kind::Vowel && kind != Kind::Vowel &&
            !(k3 == Kind::N && k2 == Kind::N) && at2 > 0)
            best = std::max(best, at2);
        if (kind == Kind::Other || kind == Kind::Vowel) best = i + length;

        k3 = k2;
        k2 = k1;
        k1 = kind;
        at2 = at1;
        at1 = i;
        i += length;
    }
    return best;
}

// Walks text from its start, a word start, as the word-check loop does.
std::size_t WordCheckCutPoint(std::string_view text, ConvertRules rules) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t best = 0;
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (!EndsWord(b, rules)) {
            ++i;
            continue;
        }
        best = i;  // the word before ends here either way
        if (b != '\r') {
            best = ++i;
            continue;
        }
        // The character after a CR is copied as typed; a 0 byte ends the text before it.
        if (i + 1 >= n) break;
        const unsigned char next = p[i + 1];
        if (next == 0) {
            ++i;
        } else if (!IsLeadByte(next)) {
            best = i += 2;
        } else if (i + 2 >= n) {
            break;
        } else {
            best = i += IsCp932TrailByte(p[i + 2]) ? 3 : 2;
        }
    }
    return best;
}

}  // namespace

std::size_t FinerCutPoint(std::string_view text, int nWordChk, ConvertRules rules,
                          ConvertCarry carry) {
    return nWordChk == 1 ? WordCheckCutPoint(text, rules) : WholeTextCutPoint(text, carry);
}

std::string_view CStreamConverter::FeedLongWord(std::string_view bytes) {
    LongWord& word = *m_longWord;
    std::size_t end = 0;
    while (end < bytes.size() && !EndsWord(static_cast<unsigned char>(bytes[end]), m_rules)) ++end;
    const std::string_view part = bytes.substr(0, end);
    if (word.verdict.keptAsTyped) {
        if (!part.empty()) m_sink(part);
    } else if (!part.empty()) {
        word.untouched.Append(part);
        word.converted->Write(part);
        if (word.verdict.keptAsTyped) {
            word.converted.reset();
            word.untouched.Drain(m_sink);
        }
    }
    if (end == bytes.size()) return {};
    EndLongWord();
    return bytes.substr(end);
}

void CStreamConverter::EndLongWord() {
    LongWord& word = *m_longWord;
    if (!word.verdict.keptAsTyped) word.converted->Finish();
    if (word.verdict.keptAsTyped) {
        word.untouched.Drain(m_sink);
    } else {
        // Fully converted: convert it again from the kept bytes, this time for the output.
        CStreamConverter again(0, m_rules, m_sink, m_options);
        word.untouched.Drain([&again](std::string_view piece) { again.Write(piece); });
        again.Finish();
    }
    m_longWord.reset();
    m_carry = {};
}

// ---- CUtf8StreamConverter ----

CUtf8StreamConverter::CUtf8StreamConverter(int nWordChk, ConvertRules rules, Sink sink,
                                           StreamOptions options)
    : m_sink(std::move(sink)),
      m_engine(
          nWordChk, rules, [this](std::string_view bytes) { EmitEngineBytes(bytes); }, options) {
    // ASCII romaji needs no round trip through code page 932.
    m_engine.SetAsciiToUtf8Sink([this](std::string_view utf8) { m_sink(utf8); });
}

bool CUtf8StreamConverter::Write(std::string_view utf8) {
    if (m_failed) return false;
    return Decode(m_pieces.Take(utf8), false);
}

bool CUtf8StreamConverter::Finish() {
    bool ok = !m_failed;
    if (ok && !m_pieces.Tail().empty())
        ok = Decode(m_pieces.Tail(), true);  // a sequence cut short by the end of the text
    if (!m_failed) m_engine.Finish();
    m_pieces.Clear();
    m_consumed = 0;
    m_failed = false;
    m_standIns.clear();
    m_nextStandIn = 0;
    return ok;
}

bool CUtf8StreamConverter::Decode(std::string_view utf8, bool last) {
    std::size_t bad = 0;
    bool ok = true;
    if (IsAscii(utf8)) {
        // ASCII is the same bytes in code page 932, and holds no stand-in.
        m_engine.Write(utf8);
    } else {
        ok = Utf8ToEngine(utf8, m_decoded, bad);
        if (m_nextStandIn > 4096 && m_nextStandIn * 2 > m_standIns.size()) {
            m_standIns.erase(0, m_nextStandIn);  // keep only those still waiting
            m_nextStandIn = 0;
        }
        m_standIns.append(m_decoded.standIns);
        m_engine.Write(m_decoded.bytes);
    }
    if (ok && !last) {
        m_consumed += utf8.size();
        return true;
    }
    // The text ends here: before the invalid byte, or at its real end.
    m_engine.Finish();
    m_failed = !ok;
    if (!ok) m_badOffset = m_consumed + bad;
    m_pieces.Clear();
    return ok;
}

void CUtf8StreamConverter::EmitEngineBytes(std::string_view bytes) {
    // Stand-ins are rare: skip from one to the next.
    std::size_t standIns = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while ((p = static_cast<const char*>(
                std::memchr(p, kStandInByte, static_cast<std::size_t>(end - p)))) != nullptr) {
        ++standIns;
        if (++p == end) break;
    }
    const std::u32string_view mine =
        std::u32string_view(m_standIns).substr(m_nextStandIn, standIns);
    m_nextStandIn += standIns;
    const std::string utf8 = EngineToUtf8(bytes, mine);
    if (!utf8.empty()) m_sink(utf8);
}

}  // namespace kotoami
