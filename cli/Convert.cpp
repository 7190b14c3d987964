#include "Convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "Codec.h"
#include "KotoamiBuildInfo.h"
#include "Messages.h"
#include "TextReader.h"
#include "UnconvertedLister.h"
#include "Utf8.h"

namespace kotoami::cli {

namespace {

constexpr std::string_view kProgram = "kotoami-convert";

// --help: each paragraph and each option's description a text of its own, so that an option
// added is one text more for the catalogue. An option's lines after the first are indented by
// two more columns.
struct HelpOption {
    const char* names;        // "-W, --whole-text"; a long option alone starts with four spaces
    const char* description;  // its lines, broken where they are to break
};
constexpr HelpOption kHelpOptions[] = {
    {"-W, --whole-text",
     QT_TRANSLATE_NOOP("kotoami-convert",
                       "convert the whole text: letters that no syllable takes\n"
                       "stay, in capitals (default: word check, which leaves\n"
                       "a word that cannot be converted completely as typed)")},
    {"-e, --encoding=ENC",
     QT_TRANSLATE_NOOP("kotoami-convert",
                       "encoding of input and output: utf-8 (the default) or\n"
                       "shift_jis (also sjis, cp932, windows-31j), any case")},
    {"    --list-unconverted",
     QT_TRANSLATE_NOOP("kotoami-convert",
                       "print what stays as typed instead of the converted\n"
                       "text, one FILE:LINE:COLUMN: WORD line each: words\n"
                       "left as typed that hold a Latin letter, or with -W\n"
                       "the letters that no syllable takes")},
    {"    --help", QT_TRANSLATE_NOOP("kotoami-convert", "display this help and exit")},
    {"    --version", QT_TRANSLATE_NOOP("kotoami-convert", "output version information and exit")},
};
constexpr const char* kHelpNotes[] = {
    QT_TRANSLATE_NOOP("kotoami-convert",
                      "Words end at a space, a comma, a parenthesis, a line end (LF or CR) and a\n"
                      "0 byte. Line ends are never changed. In utf-8 mode a byte-order mark and\n"
                      "characters that Shift-JIS cannot represent come out exactly as they went "
                      "in;\nin shift_jis mode the bytes go through as they are."),
    QT_TRANSLATE_NOOP("kotoami-convert",
                      "Invalid UTF-8 ends the conversion of its FILE: what was written stays, the\n"
                      "text before the invalid byte is converted and written, the error names "
                      "the\nbyte's offset (counted from 0), and the next FILE is converted as "
                      "usual."),
    QT_TRANSLATE_NOOP("kotoami-convert",
                      "With --list-unconverted, FILE is shown as given and standard input as\n"
                      "(standard input); lines end at LF, CR LF or CR, and columns count "
                      "characters\nfrom 1 (a TAB is one)."),
    QT_TRANSLATE_NOOP("kotoami-convert",
                      "Exit status: 0 on success, 1 if a FILE could not be read, held invalid\n"
                      "UTF-8 or was the output file itself, or the output could not be written,\n"
                      "2 for a usage error. With --list-unconverted: 0 if nothing stays as "
                      "typed,\n1 if something does, 2 for any error (which wins over 1)."),
};

std::string HelpText() {
    constexpr std::size_t kColumn = 23;  // where the descriptions start
    std::string text =
        Arg(translate("kotoami-convert", "Usage: %1 [OPTION]... [FILE]..."), {kProgram});
    text += "\n";
    text += translate("kotoami-convert", "Convert Japanese written in romaji to hiragana.");
    text += "\n\n";
    text += translate("kotoami-convert",
                      "With no FILE, or when FILE is -, read standard input. Each FILE is "
                      "converted\nas a text of its own; the results go to standard output one "
                      "after another.");
    text += "\n\n";
    for (const HelpOption& option : kHelpOptions) {
        std::string line = std::string("  ") + option.names;
        if (line.size() + 1 > kColumn)
            line += "\n" + std::string(kColumn, ' ');
        else
            line.resize(kColumn, ' ');
        const std::string_view description = translate("kotoami-convert", option.description);
        std::size_t from = 0;
        for (bool first = true;; first = false) {
            const std::size_t end = description.find('\n', from);
            if (!first) line += std::string(kColumn + 2, ' ');
            line.append(description.substr(from, end - from)).append("\n");
            if (end == std::string_view::npos) break;
            from = end + 1;
        }
        text += line;
    }
    for (const char* note : kHelpNotes)
        text.append("\n").append(translate("kotoami-convert", note)).append("\n");
    return text;
}

// --version: the version, the copyright and the licence as the other program says them, then
// the two sentences of the usual form in the user's language.
std::string VersionText() {
    std::string text = kotoami::build::VersionText(kProgram);
    for (const char* sentence :
         {QT_TRANSLATE_NOOP("kotoami-convert",
                            "This is free software: you are free to change and redistribute it."),
          QT_TRANSLATE_NOOP("kotoami-convert",
                            "There is NO WARRANTY, to the extent permitted by law.")}) {
        const std::size_t at = text.find(sentence);
        if (at != std::string::npos)
            text.replace(at, std::strlen(sentence), translate("kotoami-convert", sentence));
    }
    return text;
}

enum class Encoding { Utf8, ShiftJis };

struct Settings {
    int nWordChk = 1;
    Encoding encoding = Encoding::Utf8;
    bool listUnconverted = false;
    std::vector<std::string> files;
};

void WriteMessage(int err, std::string_view text) {
    std::string line;
    line.reserve(kProgram.size() + text.size() + 3);
    line.append(kProgram).append(": ").append(text).append("\n");
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(err, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere left to complain
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// A file name as messages show it: as it is, unless it holds a control character (a newline, an
// escape sequence), which would reach the terminal raw. Then it is quoted as GNU tools quote it,
// so that a shell reads it back: 'a'$'\n''b'.
std::string Quoted(std::string_view name) {
    const auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    if (std::none_of(name.begin(), name.end(), [&](char c) { return isControl(c); }))
        return std::string(name);
    std::string out = "'";
    bool escaped = false;  // within a $'...' part
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (isControl(c)) {
            if (!escaped) out += "'$'";
            escaped = true;
            static constexpr std::string_view kNamed = "abtnvfr";  // \a (7) to \r (13)
            if (c >= 7 && c <= 13) {
                out += '\\';
                out += kNamed[c - 7];
            } else {
                out += '\\';
                out += static_cast<char>('0' + (c >> 6));
                out += static_cast<char>('0' + ((c >> 3) & 7));
                out += static_cast<char>('0' + (c & 7));
            }
            continue;
        }
        if (escaped) out += "''";
        escaped = false;
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    out += '\'';
    return out;
}

// Standard output, buffered; the first failed write is kept and everything after it dropped.
class COutput {
public:
    explicit COutput(int fd) : m_fd(fd) { m_buffer.reserve(kFlushBytes); }

    void Append(std::string_view bytes) {
        if (m_errno != 0) return;
        if (m_buffer.size() + bytes.size() > kFlushBytes) {
            Flush();
            if (bytes.size() >= kFlushBytes) {
                WriteAll(bytes);
                return;
            }
        }
        m_buffer.append(bytes);
    }

    void Flush() {
        WriteAll(m_buffer);
        m_buffer.clear();
    }

    int Errno() const { return m_errno; }

private:
    static constexpr std::size_t kFlushBytes = 256 * 1024;

    void WriteAll(std::string_view bytes) {
        while (!bytes.empty() && m_errno == 0) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno != EINTR) m_errno = errno;
                continue;
            }
            if (n == 0) {
                m_errno = EIO;
                continue;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    int m_fd;
    std::string m_buffer;
    int m_errno = 0;
};

std::optional<Encoding> ParseEncoding(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "utf-8" || lower == "utf8") return Encoding::Utf8;
    if (lower == "shift_jis" || lower == "sjis" || lower == "cp932" || lower == "windows-31j")
        return Encoding::ShiftJis;
    return std::nullopt;
}

// The outcome of reading the arguments: go on, or stop with an exit status.
struct Parsed {
    std::optional<int> exitStatus;
    Settings settings;
};

Parsed UsageError(int err, std::string_view message) {
    WriteMessage(err, message);
    const std::string hint =
        Arg(translate("kotoami-convert", "Try '%1 --help' for more information."), {kProgram}) +
        "\n";
    (void)!::write(err, hint.data(), hint.size());
    return {2, {}};
}

Parsed WriteText(COutput& output, int err, std::string_view text) {
    output.Append(text);
    output.Flush();
    if (output.Errno() != 0) {
        WriteMessage(err, Arg(translate("kotoami-convert", "write error: %1"),
                              {std::strerror(output.Errno())}));
        return {1, {}};
    }
    return {0, {}};
}

Parsed ParseArguments(const std::vector<std::string>& args, COutput& output, int err) {
    static constexpr std::string_view kLongOptions[] = {"whole-text", "encoding",
                                                        "list-unconverted", "help", "version"};
    Parsed parsed;
    Settings& s = parsed.settings;
    auto setEncoding = [&](std::string_view value) -> bool {
        const std::optional<Encoding> encoding = ParseEncoding(value);
        if (encoding) s.encoding = *encoding;
        return encoding.has_value();
    };
    const auto invalidEncoding = [&](std::string_view value) {
        return UsageError(
            err, Arg(translate("kotoami-convert", "invalid encoding '%1' (use utf-8 or shift_jis)"),
                     {value}));
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            s.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg.substr(0, 2) == "--") {
            const std::string_view body = arg.substr(2);
            const std::size_t eq = body.find('=');
            const std::string_view name = body.substr(0, eq);
            // A long option may be shortened to any prefix that names only it ("--=" names none).
            std::string_view option;
            for (const std::string_view candidate : kLongOptions)
                if (!name.empty() && candidate.substr(0, name.size()) == name)
                    option = option.empty() ? candidate : std::string_view("?");
            if (option.empty())
                return UsageError(
                    err, Arg(translate("kotoami-convert", "unrecognized option '%1'"), {arg}));
            if (option == "?")
                return UsageError(
                    err, Arg(translate("kotoami-convert", "option '%1' is ambiguous"), {arg}));
            const std::string spelled = "--" + std::string(option);
            if (option == "encoding") {
                std::string_view value;
                if (eq != std::string_view::npos) {
                    value = body.substr(eq + 1);
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    return UsageError(
                        err, Arg(translate("kotoami-convert", "option '%1' requires an argument"),
                                 {spelled}));
                }
                if (!setEncoding(value)) return invalidEncoding(value);
                continue;
            }
            if (eq != std::string_view::npos)
                return UsageError(
                    err, Arg(translate("kotoami-convert", "option '%1' doesn't allow an argument"),
                             {spelled}));
            if (option == "whole-text")
                s.nWordChk = 0;
            else if (option == "list-unconverted")
                s.listUnconverted = true;
            else if (option == "help")
                return WriteText(output, err, HelpText());
            else
                return WriteText(output, err, VersionText());
            continue;
        }
        // Short options, which may be grouped: -W, -e ENC, -eENC, -We ENC.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const char c = arg[k];
            if (c == 'W') {
                s.nWordChk = 0;
            } else if (c == 'e') {
                std::string_view value;
                if (k + 1 < arg.size())
                    value = arg.substr(k + 1);
                else if (i + 1 < args.size())
                    value = args[++i];
                else
                    return UsageError(err, Arg(translate("kotoami-convert",
                                                         "option requires an argument -- '%1'"),
                                               {"e"}));
                if (!setEncoding(value)) return invalidEncoding(value);
                break;
            } else {
                return UsageError(err, Arg(translate("kotoami-convert", "invalid option -- '%1'"),
                                           {std::string_view(&arg[k], 1)}));
            }
        }
    }
    if (s.files.empty()) s.files.emplace_back("-");
    return parsed;
}

// The hint that an invalid UTF-8 message adds when the bytes read from the bad offset on decode
// as Shift-JIS with a double-byte character, or nothing. The bytes are those at hand (held: the
// text from the bad offset on, as the converter kept it) when the bad byte lies in the last piece
// read, or, when it lies before it (a sequence begun in the piece before, or a segment still
// being converted when that piece was read), the file read again at the offset where it can be;
// at most 4 KiB of them. A UTF-8 character cut short by the end of the text (atEnd) is no
// Shift-JIS, whatever its two bytes would mean there.
std::string ShiftJisHint(int fd, std::string_view held, std::uint64_t lastStart,
                         std::uint64_t readEnd, bool atEnd, std::uint64_t badOffset) {
    constexpr std::uint64_t kWindow = 4096;
    if (badOffset >= readEnd) return {};
    const std::uint64_t length = std::min(readEnd - badOffset, kWindow);
    std::string bytes;
    if (badOffset >= lastStart) {
        bytes.assign(held.substr(0, length));
    } else {
        // The text began where the descriptor stood before the reads (standard input may start
        // inside its file); a pipe cannot be read again.
        const off_t here = ::lseek(fd, 0, SEEK_CUR);
        if (here < 0 || static_cast<std::uint64_t>(here) < readEnd) return {};
        bytes.resize(length);
        ssize_t n;
        do {
            n = ::pread(fd, bytes.data(), length,
                        static_cast<off_t>(static_cast<std::uint64_t>(here) - readEnd + badOffset));
        } while (n < 0 && errno == EINTR);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    if (atEnd && badOffset + bytes.size() == readEnd && IsCutUtf8Sequence(bytes)) return {};
    if (!DecodesAsCp932WithPair(bytes)) return {};
    return translate("kotoami-convert", " (it reads as Shift-JIS: try -e shift_jis)");
}

// The conversion of one text: Room, Commit, Finish, BadOffset and FailedBytes as
// CParallelConverter's.
struct TextSink {
    std::function<char*(std::size_t)> room;
    std::function<bool(std::size_t)> commit;
    std::function<bool()> finish;
    std::function<std::size_t()> badOffset;
    std::function<std::string_view()> failedBytes;
};

// Converts one file (or standard input) to the output, or lists what in it stays as typed.
// Returns false when it failed; the failure has been reported, except a failed write, which the
// caller reports once. outStat describes the output when it is a regular file: an input that is
// the same file would grow with every byte written and never end.
bool ConvertFile(const std::string& name, const Settings& s, int in, COutput& output, int err,
                 const RunOptions& options, const std::optional<struct stat>& outStat,
                 std::uint64_t& unconverted) {
    const bool isStdin = name == "-";
    const std::string shown =
        isStdin ? std::string(translate("kotoami-convert", "standard input")) : Quoted(name);
    const int fd = isStdin ? in : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        WriteMessage(err, shown + ": " + std::strerror(errno));
        return false;
    }
    struct stat inStat {};
    if (outStat && ::fstat(fd, &inStat) == 0 && S_ISREG(inStat.st_mode) &&
        inStat.st_dev == outStat->st_dev && inStat.st_ino == outStat->st_ino) {
        if (!isStdin) ::close(fd);
        WriteMessage(err,
                     Arg(translate("kotoami-convert", "%1: input file is output file"), {shown}));
        return false;
    }

    const ConvertRules rules{.nulIsBoundary = true, .lfEndsWord = true};
    const bool utf8 = s.encoding == Encoding::Utf8;
    std::optional<CParallelConverter> parallel;
    std::optional<CUnconvertedLister> lister;
    std::string buffer;  // what the lister reads into
    std::string_view lastRead;
    std::uint64_t lastStart = 0;  // offset and length of the last piece read
    std::size_t lastLength = 0;
    TextSink converter;
    if (s.listUnconverted) {
        // FILE:LINE:COLUMN: WORD, the file name as given, as grep -n and compilers print it.
        const std::string file = isStdin ? "(standard input)" : name;
        CUnconvertedLister::Sink sink{[&output, file](std::uint64_t line, std::uint64_t column) {
                                          output.Append(file + ":" + std::to_string(line) + ":" +
                                                        std::to_string(column) + ": ");
                                      },
                                      [&output](std::string_view typed) { output.Append(typed); },
                                      [&output] { output.Append("\n"); }};
        lister.emplace(s.nWordChk, rules, utf8, std::move(sink), options.convert.stream);
        converter = {[&](std::size_t n) {
                         if (buffer.size() < n) buffer.resize(n);
                         return buffer.data();
                     },
                     [&](std::size_t n) {
                         lastRead = std::string_view(buffer.data(), n);
                         return lister->Write(lastRead);
                     },
                     [&] { return lister->Finish(); }, [&] { return lister->BadOffset(); },
                     // The bytes from the bad offset on in the last piece read, when it holds it.
                     [&] {
                         const std::uint64_t bad = lister->BadOffset();
                         return bad >= lastStart && bad - lastStart <= lastRead.size()
                                    ? lastRead.substr(bad - lastStart)
                                    : std::string_view();
                     }};
    } else {
        // Read straight into the segment the converter gathers.
        parallel.emplace(
            s.nWordChk, rules, utf8, [&output](std::string_view bytes) { output.Append(bytes); },
            options.convert);
        converter = {[&](std::size_t n) { return parallel->Room(n); },
                     [&](std::size_t n) { return parallel->Commit(n); },
                     [&] { return parallel->Finish(); }, [&] { return parallel->BadOffset(); },
                     [&] { return parallel->FailedBytes(); }};
    }
    int readErrno = 0;
    bool valid = true;
    const std::size_t readBytes = std::max<std::size_t>(options.readBytes, 1);
    // The text is read on this thread alone, straight into the segment the converter gathers
    // (the workers are handed whole segments); a file that shrinks meanwhile ends at its new end.
    CTextReader reader(fd);
    bool atEnd = false;
    for (;;) {
        const ssize_t n = reader.Read(converter.room(readBytes), readBytes);
        if (n < 0) {
            readErrno = errno;  // what was read is still converted
            break;
        }
        if (n == 0) {
            atEnd = true;
            break;
        }
        lastStart += lastLength;
        lastLength = static_cast<std::size_t>(n);
        valid = converter.commit(static_cast<std::size_t>(n));
        if (!valid || output.Errno() != 0) break;
    }
    valid = converter.finish() && valid;
    if (lister) unconverted = lister->Count();
    const std::string hint =
        valid ? std::string()
              : ShiftJisHint(fd, converter.failedBytes(), lastStart, lastStart + lastLength, atEnd,
                             converter.badOffset());
    if (!isStdin) ::close(fd);
    if (readErrno == 0 && valid) return true;
    // The output so far goes out before the message, so that the two read in order.
    output.Flush();
    if (readErrno != 0) WriteMessage(err, shown + ": " + std::strerror(readErrno));
    if (!valid)
        WriteMessage(err, Arg(translate("kotoami-convert", "%1: invalid UTF-8 at byte %2"),
                              {shown, std::to_string(converter.badOffset())}) +
                              hint);
    return false;
}

}  // namespace

int run(const std::vector<std::string>& args, int in, int out, int err, const RunOptions& options) {
    COutput output(out);
    const Parsed parsed = ParseArguments(args, output, err);
    if (parsed.exitStatus) return *parsed.exitStatus;

    std::optional<struct stat> outStat;
    struct stat st {};
    if (::fstat(out, &st) == 0 && S_ISREG(st.st_mode)) outStat = st;

    // Listing, every error is 2, which wins over the 1 of something found (as grep's statuses).
    const bool listing = parsed.settings.listUnconverted;
    const int failed = listing ? 2 : 1;
    int status = 0;
    std::uint64_t found = 0;
    try {
        for (const std::string& name : parsed.settings.files) {
            std::uint64_t unconverted = 0;
            if (!ConvertFile(name, parsed.settings, in, output, err, options, outStat, unconverted))
                status = failed;
            found += unconverted;
            if (output.Errno() != 0) break;
        }
        output.Flush();
    } catch (const std::bad_alloc&) {
        WriteMessage(err, translate("kotoami-convert", "memory exhausted"));
        return failed;
    } catch (const std::system_error& e) {
        WriteMessage(err, e.what());
        return failed;
    }
    if (output.Errno() != 0) {
        WriteMessage(err, Arg(translate("kotoami-convert", "write error: %1"),
                              {std::strerror(output.Errno())}));
        return failed;
    }
    if (listing && status == 0 && found > 0) return 1;
    return status;
}

}  // namespace kotoami::cli
