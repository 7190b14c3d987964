// The filter's streaming on any bytes: a text given in pieces of any sizes, with held-back
// bytes moving to the temporary file early, converts to exactly the bytes of converting it
// whole; so does the filter itself reading in small blocks and converting small segments on
// its worker threads. Shift-JIS and UTF-8, both modes;
// invalid UTF-8 ends the text at its first bad byte, with what comes before it converted whole.
// The listing of what stays as typed, given the text in the same pieces, gives the lines of
// listing it at once.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Codec.h"
#include "Convert.h"
#include "FastConverter.h"
#include "FuzzInput.h"
#include "StreamConverter.h"
#include "UnconvertedLister.h"

using namespace kotoami;
using fuzzing::Check;

namespace {

std::string WholeShiftJis(std::string_view text, int nWordChk, ConvertRules rules) {
    std::string out;
    ConvertBytes(text, nWordChk, rules, out);
    return out;
}

// The UTF-8 result of the whole text and the offset of its first invalid byte (npos if none).
std::string WholeUtf8(std::string_view text, int nWordChk, ConvertRules rules, std::size_t& bad) {
    EngineText engine;
    bad = std::string_view::npos;
    std::size_t at = 0;
    if (!Utf8ToEngine(text, engine, at)) {
        bad = at;
        Utf8ToEngine(text.substr(0, at), engine, at);
    }
    return EngineToUtf8(WholeShiftJis(engine.bytes, nWordChk, rules), engine.standIns);
}

// Piece lengths from a small generator seeded by the input.
class CPieces {
public:
    CPieces(unsigned seed, std::size_t largest)
        : m_state(seed * 2654435761u + 1), m_largest(largest) {}
    std::size_t Next() {
        m_state = m_state * 1103515245u + 12345u;
        return 1 + (m_state >> 16) % m_largest;
    }

private:
    unsigned m_state;
    std::size_t m_largest;
};

// The lines that CUnconvertedLister gives for text, in pieces when pieces is given; ok and bad
// as its Finish and BadOffset say.
std::string Listing(std::string_view text, int nWordChk, ConvertRules rules, bool utf8,
                    StreamOptions options, CPieces* pieces, bool& ok, std::size_t& bad) {
    std::string lines;
    CUnconvertedLister lister(
        nWordChk, rules, utf8,
        {[&lines](std::uint64_t line, std::uint64_t column) {
             lines += std::to_string(line) + ":" + std::to_string(column) + ": ";
         },
         [&lines](std::string_view typed) { lines.append(typed); }, [&lines] { lines += '\n'; }},
        options);
    ok = true;
    for (std::size_t at = 0; ok && at < text.size();) {
        const std::size_t n = pieces ? std::min(pieces->Next(), text.size() - at) : text.size();
        ok = lister.Write(text.substr(at, n));
        at += n;
    }
    ok = lister.Finish() && ok;
    bad = ok ? 0 : lister.BadOffset();
    return lines;
}

int MemoryFile(std::string_view bytes) {
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    Check(fd >= 0, "memfd_create");
    Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    Check(::lseek(fd, 0, SEEK_SET) == 0, "lseek");
    return fd;
}

std::string Contents(int fd) {
    std::string out;
    Check(::lseek(fd, 0, SEEK_SET) == 0, "lseek");
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzInput input(data, size);
    const unsigned char flags = input.Byte();
    const int nWordChk = flags & 1;
    const bool utf8 = (flags & 2) != 0;
    const ConvertRules rules{.nulIsBoundary = true, .lfEndsWord = (flags & 4) != 0};
    StreamOptions options;
    options.batchBytes = 1 + input.Byte() % 64;
    options.holdBytes = 1 + input.Byte() % 64;
    CPieces pieces(input.Byte(), 1 + (flags >> 3));
    const std::string_view text = input.Rest();

    std::string streamed;
    const auto sink = [&streamed](std::string_view bytes) { streamed.append(bytes); };
    if (!utf8) {
        CStreamConverter converter(nWordChk, rules, sink, options);
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = std::min(pieces.Next(), text.size() - at);
            converter.Write(text.substr(at, n));
            at += n;
        }
        converter.Finish();
        Check(streamed == WholeShiftJis(text, nWordChk, rules), "Shift-JIS: chunked != whole");
    } else {
        std::size_t bad = 0;
        const std::string whole = WholeUtf8(text, nWordChk, rules, bad);
        CUtf8StreamConverter converter(nWordChk, rules, sink, options);
        bool ok = true;
        for (std::size_t at = 0; ok && at < text.size();) {
            const std::size_t n = std::min(pieces.Next(), text.size() - at);
            ok = converter.Write(text.substr(at, n));
            at += n;
        }
        ok = converter.Finish() && ok;
        Check(ok == (bad == std::string_view::npos), "UTF-8: validity differs from whole");
        Check(ok || converter.BadOffset() == bad, "UTF-8: wrong offset of the invalid byte");
        Check(streamed == whole, "UTF-8: chunked != whole");
    }

    bool wholeOk = true, piecesOk = true;
    std::size_t wholeBad = 0, piecesBad = 0;
    const std::string listed = Listing(text, nWordChk, rules, utf8, {}, nullptr, wholeOk, wholeBad);
    StreamOptions fine = options;
    fine.cutBytes = options.batchBytes;
    Check(Listing(text, nWordChk, rules, utf8, fine, &pieces, piecesOk, piecesBad) == listed,
          "listing: chunked != whole");
    Check(piecesOk == wholeOk && piecesBad == wholeBad, "listing: validity differs from whole");

    // The filter, reading in small blocks, with the rules it always uses.
    const ConvertRules filterRules{.nulIsBoundary = true, .lfEndsWord = true};
    std::size_t bad = 0;
    const std::string expected = utf8 ? WholeUtf8(text, nWordChk, filterRules, bad)
                                      : WholeShiftJis(text, nWordChk, filterRules);
    std::vector<std::string> args;
    if (nWordChk != 1) args.push_back("--whole-text");
    if (!utf8) args.push_back("--encoding=shift_jis");
    cli::RunOptions runOptions;
    runOptions.readBytes = pieces.Next();
    // Segments small enough that a short text already goes to the worker threads.
    runOptions.convert.threads = 1 + flags % 3;
    runOptions.convert.segmentBytes = pieces.Next();
    runOptions.convert.stream = options;
    const int in = MemoryFile(text);
    const int out = MemoryFile({});
    const int err = MemoryFile({});
    const int status = cli::run(args, in, out, err, runOptions);
    const bool valid = !utf8 || bad == std::string_view::npos;
    Check(status == (valid ? 0 : 1), "filter: wrong exit status");
    Check(Contents(out) == expected, "filter: output != whole conversion");
    Check(Contents(err).empty() == valid, "filter: message and validity disagree");
    ::close(in);
    ::close(out);
    ::close(err);
    return 0;
}
