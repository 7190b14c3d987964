// The built kotoami-convert as a process: exit statuses, whole output, and flat memory on a long
// input fed through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Codec.h"
#include "FastConverter.h"
#include "UnconvertedLister.h"

namespace {

// A sanitizer's shadow memory and quarantine make the peak memory of its build meaningless.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Child {
    pid_t pid = -1;
    int in = -1;   // the child's standard input
    int out = -1;  // its standard output
    int err = -1;  // its standard error
};

// The variables that choose the language of the messages; the program runs with none of them
// but those of its call ("LANG=ja_JP.UTF-8").
constexpr const char* kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Starts the program with its standard streams on pipes; outFd, when given, takes the place of
// the standard output pipe.
Child Start(const std::vector<std::string>& args, int outFd = -1,
            std::vector<std::string> environment = {}) {
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    std::vector<std::string> argv0 = {KOTOAMI_CONVERT_PATH};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const char* name : kLanguageVariables) ::unsetenv(name);
        for (std::string& variable : environment) ::putenv(variable.data());
        ::dup2(in[0], 0);
        ::dup2(outFd >= 0 ? outFd : out[1], 1);
        ::dup2(err[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    return {pid, in[1], out[0], err[0]};
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome RunProgram(const std::vector<std::string>& args, const std::string& input, int outFd = -1,
                   const std::vector<std::string>& environment = {}) {
    Child c = Start(args, outFd, environment);
    std::string out, err;
    std::thread reader([&] { out = ReadAll(c.out); });
    std::thread errReader([&] { err = ReadAll(c.err); });
    WriteAll(c.in, input);
    ::close(c.in);
    reader.join();
    errReader.join();
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

// The messages and --help in the language the environment names, from the catalogue the build
// made beside the program; the same bytes converted whatever the language.
TEST(Executable, SpeaksTheLanguageTheEnvironmentNames) {
    ::signal(SIGPIPE, SIG_IGN);
    const struct {
        std::vector<std::string> environment;
        bool japanese;
    } cases[] = {
        {{"LANG=ja_JP.UTF-8"}, true},
        {{"LC_ALL=ja_JP.UTF-8", "LANG=en_US.UTF-8"}, true},
        {{"LC_MESSAGES=ja_JP.UTF-8"}, true},
        {{"LANGUAGE=ja:en", "LC_ALL=C"}, true},  // LANGUAGE first, even under C
        {{"LANG=en_US.UTF-8"}, false},
        {{"LANG=C"}, false},
        {{"LC_ALL=POSIX", "LANG=ja_JP.UTF-8"}, false},
        {{"LANGUAGE=en_GB:ja", "LANG=ja_JP.UTF-8"}, false},
        {{"LANG=de_DE.UTF-8"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& v : c.environment) trace += v + " ";
        SCOPED_TRACE(trace);
        const Outcome help = RunProgram({"--help"}, "", -1, c.environment);
        EXPECT_EQ(help.status, 0);
        const std::string usage = help.out.substr(0, help.out.find('\n'));
        EXPECT_EQ(usage, c.japanese ? "使い方: kotoami-convert [OPTION]... [FILE]..."
                                    : "Usage: kotoami-convert [OPTION]... [FILE]...");
        // Every option is named, in either language.
        for (const char* option :
             {"--whole-text", "--encoding", "--list-unconverted", "--help", "--version"})
            EXPECT_NE(help.out.find(option), std::string::npos) << option;

        const Outcome bad = RunProgram({"-e", "ebcdic"}, "", -1, c.environment);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.err,
                  c.japanese
                      ? "kotoami-convert: 不正な文字コード 'ebcdic' です (utf-8 か shift_jis "
                        "を指定してください)\n詳しくは 'kotoami-convert --help' "
                        "を実行してください。\n"
                      : "kotoami-convert: invalid encoding 'ebcdic' (use utf-8 or "
                        "shift_jis)\nTry 'kotoami-convert --help' for more information.\n");

        const Outcome invalid = RunProgram({}, "ka\x82\xa0", -1, c.environment);
        EXPECT_EQ(invalid.status, 1);
        EXPECT_EQ(invalid.out, "\xe3\x81\x8b");
        EXPECT_EQ(invalid.err,
                  c.japanese ? "kotoami-convert: 標準入力: バイト 2 に不正な UTF-8 があります "
                               "(Shift-JIS として読めます: -e shift_jis を試してください)\n"
                             : "kotoami-convert: standard input: invalid UTF-8 at byte 2 (it "
                               "reads as Shift-JIS: try -e shift_jis)\n");

        const Outcome version = RunProgram({"--version"}, "", -1, c.environment);
        EXPECT_NE(version.out.find("License MIT: "), std::string::npos);
        EXPECT_EQ(version.out.find("NO WARRANTY") == std::string::npos, c.japanese);
    }
}

TEST(Executable, ExitStatusAndOutput) {
    ::signal(SIGPIPE, SIG_IGN);
    const Outcome ok = RunProgram({}, "konnichiha Los Angels\r\n");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out,
              "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf Los Angels\r\n");
    EXPECT_EQ(ok.err, "");

    const Outcome whole = RunProgram({"-W", "-e", "shift_jis"}, "matcha\n");
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.out, "\x82\xdcT\x82\xbf\x82\xe1\n");  // まTちゃ

    const Outcome missing = RunProgram({"/nonexistent/memo.txt", "-"}, "ka");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "\xe3\x81\x8b");
    EXPECT_EQ(missing.err, "kotoami-convert: /nonexistent/memo.txt: No such file or directory\n");

    const Outcome usage = RunProgram({"--encoding=ebcdic"}, "");
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
    EXPECT_NE(usage.err.find("Try 'kotoami-convert --help' for more information."),
              std::string::npos);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const Outcome failed = RunProgram({}, "ka ki ku", full);
    ::close(full);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "kotoami-convert: write error: No space left on device\n");

    const Outcome version = RunProgram({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1),
              "kotoami-convert (Kotoami) 1.0.0.1\n");
}

// ---- Flat memory ----

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string ConvertUtf8(std::string_view text, int mode) {
    kotoami::EngineText engine;
    std::size_t bad = 0;
    EXPECT_TRUE(kotoami::Utf8ToEngine(text, engine, bad));
    std::string converted;
    kotoami::ConvertBytes(engine.bytes, mode, {.nulIsBoundary = true, .lfEndsWord = true},
                          converted);
    return kotoami::EngineToUtf8(converted, engine.standIns);
}

// One piece of the generated input and how often it repeats; each ends a line, so the pieces
// convert one by one.
struct Part {
    std::string text;
    std::size_t repeat;
};

// How many lines --list-unconverted prints for text.
std::uint64_t Findings(std::string_view text, int mode) {
    kotoami::CUnconvertedLister lister(
        mode, {.nulIsBoundary = true, .lfEndsWord = true}, true,
        {[](std::uint64_t, std::uint64_t) {}, [](std::string_view) {}, [] {}});
    EXPECT_TRUE(lister.Write(text));
    EXPECT_TRUE(lister.Finish());
    return lister.Count();
}

// Feeds the parts through a pipe to the program and checks its output against the parts
// converted one by one (listing: as many lines as the parts' findings), and its peak resident
// memory.
void ExpectFlatMemory(const std::vector<std::string>& args, int mode,
                      const std::vector<Part>& parts, bool listing = false) {
    ::signal(SIGPIPE, SIG_IGN);
    Child c = Start(args);
    std::uint64_t expectedHash = 14695981039346656037ULL;
    std::size_t expectedBytes = 0;
    std::uint64_t expectedLines = 0;
    for (const Part& part : parts) {
        if (listing) {
            expectedLines += Findings(part.text, mode) * part.repeat;
            continue;
        }
        const std::string converted = ConvertUtf8(part.text, mode);
        for (std::size_t i = 0; i < part.repeat; ++i) expectedHash = Fnv1a(expectedHash, converted);
        expectedBytes += converted.size() * part.repeat;
    }
    std::uint64_t lines = 0;

    std::uint64_t hash = 14695981039346656037ULL;
    std::size_t bytes = 0;
    std::thread reader([&] {
        std::string buffer(1 << 20, '\0');
        ssize_t n = 0;
        while ((n = ::read(c.out, buffer.data(), buffer.size())) > 0) {
            const std::string_view got(buffer.data(), static_cast<std::size_t>(n));
            hash = Fnv1a(hash, got);
            bytes += got.size();
            lines += static_cast<std::uint64_t>(std::count(got.begin(), got.end(), '\n'));
        }
        ::close(c.out);
    });
    std::string err;
    std::thread errReader([&] { err = ReadAll(c.err); });
    bool written = true;
    for (const Part& part : parts)
        for (std::size_t i = 0; i < part.repeat && written; ++i)
            written = WriteAll(c.in, part.text);
    ::close(c.in);
    reader.join();
    errReader.join();

    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(c.pid, &status, 0, &usage), c.pid);
    EXPECT_TRUE(written);
    ASSERT_TRUE(WIFEXITED(status));
    if (listing) {
        EXPECT_EQ(WEXITSTATUS(status), expectedLines > 0 ? 1 : 0) << err;
        EXPECT_EQ(lines, expectedLines);
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        EXPECT_EQ(bytes, expectedBytes);
        EXPECT_EQ(hash, expectedHash);
    }
    if (!kSanitized) {
        EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak resident memory in KiB";
    }
}

// The input size in MiB: 512 (32 in a sanitizer build, which checks the output only) unless
// KOTOAMI_MEMORY_TEST_MIB says otherwise.
std::size_t InputMiB() {
    const char* value = std::getenv("KOTOAMI_MEMORY_TEST_MIB");
    return value != nullptr ? std::strtoul(value, nullptr, 10) : kSanitized ? 32 : 512;
}

std::string MailBlock() {
    std::string block;
    const char* const lines[] = {
        "konnichiha, Tanaka-san. kyou ha ii tenki desu ne (hontou ni).\n",
        "ashita no kaigi ha 10ji kara desu. shiryou wo okurimasu \xe3\x80\x9c\xf0\x9f\x98\x80\n",
        "Los Angels kara no mail: zasshi, matcha, kan'i, shinbun.\r\n",
        "\xe3\x81\x82\xe3\x82\xa2\xef\xbd\xb1 yoroshiku onegaishimasu\tLQVX\n",
    };
    while (block.size() < 60000)
        for (const char* line : lines) block += line;
    return block;
}

TEST(Executable, MemoryStaysFlatOnALongPipedInput) {
    const std::size_t total = InputMiB() << 20;
    const std::string block = MailBlock();
    // Two words of 16 MiB without a delimiter: one fully converted, one left as typed at its
    // end. Both outgrow what is held in memory.
    std::string convertible;
    for (int i = 0; i < (8 << 20); ++i) convertible += "ka";
    std::vector<Part> parts = {{convertible + "\n", 1}, {convertible + "L\n", 1}};
    const std::size_t used = 2 * convertible.size() + 3;
    parts.push_back({block, total > used ? (total - used) / block.size() : 1});
    ExpectFlatMemory({}, 1, parts);
}

// The parts of the listing tests: a long first line, then mail. The test process keeps little
// else, since the child's peak memory counts what it shared at the fork.
std::vector<Part> ListingParts(std::string first) {
    const std::size_t total = InputMiB() << 20;
    const std::string block = MailBlock();
    const std::size_t repeat = total > first.size() ? (total - first.size()) / block.size() : 1;
    std::vector<Part> parts;
    parts.push_back({std::move(first), 1});
    parts.push_back({block, repeat});
    return parts;
}

TEST(Executable, MemoryStaysFlatListingUnconverted) {
    // A word of 16 MiB left as typed at its end: one finding, held (in a temporary file) until
    // the word ends; then the findings of the mail.
    std::string word;
    for (int i = 0; i < (8 << 20); ++i) word += "ka";
    ExpectFlatMemory({"--list-unconverted"}, 1, ListingParts(std::move(word) + "L\n"), true);
}

TEST(Executable, MemoryStaysFlatListingLeftoverLetters) {
    // A run of 4 MiB leftover letters, cut between syllables and joined again into one finding.
    ExpectFlatMemory({"--list-unconverted", "-W"}, 0,
                     ListingParts(std::string(4 << 20, 'x') + "\n"), true);
}

TEST(Executable, MemoryStaysFlatInWholeTextMode) {
    // Long runs with no byte below 0x40, which the finer cuts take apart.
    const std::size_t total = InputMiB() << 20;
    const std::string block = MailBlock();
    const std::size_t run = std::min<std::size_t>(4 << 20, total / 32);
    std::vector<Part> parts = {{std::string(run, 'k') + "a\n", 1},
                               {std::string(run + 1, 'n') + "a\n", 1},
                               {std::string(run, 'x') + "kanji\n", 1},
                               {std::string(1 << 20, 'a') + "\n", 16}};
    parts.push_back({block, total / 4 / block.size()});
    ExpectFlatMemory({"--whole-text"}, 0, parts);
}

}  // namespace
