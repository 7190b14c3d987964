// The filter in-process through run(): options, encodings, line ends, 0 bytes, errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "Codec.h"
#include "Convert.h"
#include "UnconvertedRangesLiteral.h"
#include "Utf8.h"

namespace kotoami::cli {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(std::FILE* file) {
    std::string bytes;
    std::rewind(file);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    return bytes;
}

struct Result {
    int status;
    std::string out;
    std::string err;
};

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

// A fresh folder per test; the files of a case are written into it and the filter runs there.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kotoami-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_oldDir = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_oldDir);
        fs::remove_all(m_dir);
    }

    static void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    static Result Run(const std::vector<std::string>& args, const std::string& input = "",
                      const RunOptions& options = {}) {
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), in);
        std::fflush(in);
        std::rewind(in);
        Result r;
        r.status = run(args, fileno(in), fileno(out), fileno(err), options);
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
        return r;
    }

    // Runs each case and compares what it printed and its status.
    template <class Cases>
    static void ExpectCases(const Cases& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Result r = Run(c.args, c.input);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, c.out);
        }
    }

    fs::path m_dir;
    fs::path m_oldDir;
};

constexpr const char* kTry = "Try 'kotoami-convert --help' for more information.\n";

TEST_F(RunTest, ConvertsStandardInput) {
    const std::string ka = "\xe3\x81\x8b", ki = "\xe3\x81\x8d";  // か き in UTF-8
    const std::vector<Case> cases = {
        // Modes.
        {"word check by default", {}, "ka Los and\n", ka + " Los and\n", "", 0},
        {"whole text, short",
         {"-W"},
         "Los and",
         "L\xe3\x81\x8aS \xe3\x81\x82\xe3\x82\x93"
         "D",
         "",
         0},
        {"whole text, long", {"--whole-text"}, "la", "L\xe3\x81\x82", "", 0},
        {"long option shortened", {"--whole"}, "la", "L\xe3\x81\x82", "", 0},
        {"- is standard input", {"-W", "-"}, "la", "L\xe3\x81\x82", "", 0},
        // Line ends are kept; a lone LF ends a word as CR LF does, a lone CR copies what follows.
        {"lone LF", {}, "ka\nLos\nki", ka + "\nLos\n" + ki, "", 0},
        {"CR LF", {}, "ka\r\nki\r\n", ka + "\r\n" + ki + "\r\n", "", 0},
        {"lone CR", {}, "ka\rki", ka + "\rk\xe3\x81\x84", "", 0},
        {"TAB joins words", {}, "ka\tLos", "ka\tLos", "", 0},
        // A 0 byte is copied and splits the text.
        {"0 byte", {}, std::string("ka\0Lki", 6), ka + std::string(1, '\0') + "Lki", "", 0},
        // UTF-8 edges: the byte-order mark and characters outside code page 932 stay as they are
        // and are inert inside their word.
        {"byte-order mark", {}, "\xef\xbb\xbfka", "\xef\xbb\xbf" + ka, "", 0},
        {"U+301C and an emoji",
         {},
         "ka\xe3\x80\x9cki \xf0\x9f\x98\x80",
         ka + "\xe3\x80\x9c" + ki + " \xf0\x9f\x98\x80",
         "",
         0},
        {"é in whole-text mode", {"-W"}, "\xc3\xa9ka", "\xc3\xa9" + ka, "", 0},
        // Shift-JIS: bytes in and out as they are, valid or not.
        {"shift_jis", {"-e", "shift_jis"}, "ka \x83\x41ka", "\x82\xa9 \x83\x41ka", "", 0},
        {"sjis, whole text", {"-W", "--encoding=SJIS"}, "\x83\x41ka", "\x83\x41\x82\xa9", "", 0},
        {"cp932 as next argument",
         {"--encoding", "Cp932"},
         "ka\xff\x85\x40",
         "\x82\xa9\xff\x85\x40",
         "",
         0},
        {"windows-31j glued to -e",
         {"-eWINDOWS-31J"},
         "ka\r\x83\x41ka",
         "\x82\xa9\r\x83\x41\x82\xa9",
         "",
         0},
        {"grouped short options",
         {"-We", "sjis"},
         std::string("\x85\x40ka\0ka", 7),
         std::string("\x85\x40ka\0\x82\xa9", 7),
         "",
         0},
        {"utf-8 named", {"-e", "UTF-8"}, "ka", ka, "", 0},
        // Invalid UTF-8: the text before it is converted, the offset counts from 0.
        {"invalid UTF-8",
         {},
         "ka ki\xff ku",
         ka + " " + ki,
         "kotoami-convert: standard input: invalid UTF-8 at byte 5\n",
         1},
        {"truncated UTF-8",
         {},
         "ka\xe3\x81",
         ka,
         "kotoami-convert: standard input: invalid UTF-8 at byte 2\n",
         1},
        // Usage errors.
        {"unknown short option",
         {"-x"},
         "",
         "",
         std::string("kotoami-convert: invalid option -- 'x'\n") + kTry,
         2},
        {"unknown long option",
         {"--wide"},
         "",
         "",
         std::string("kotoami-convert: unrecognized option '--wide'\n") + kTry,
         2},
        {"-e without value",
         {"-e"},
         "",
         "",
         std::string("kotoami-convert: option requires an argument -- 'e'\n") + kTry,
         2},
        {"--encoding without value",
         {"--encoding"},
         "",
         "",
         std::string("kotoami-convert: option '--encoding' requires an argument\n") + kTry,
         2},
        {"unknown encoding",
         {"--encoding=latin1"},
         "",
         "",
         std::string("kotoami-convert: invalid encoding 'latin1' (use utf-8 or shift_jis)\n") +
             kTry,
         2},
        {"no name at all",
         {"--="},
         "",
         "",
         std::string("kotoami-convert: unrecognized option '--='\n") + kTry,
         2},
        {"value for a flag",
         {"--whole-text=yes"},
         "",
         "",
         std::string("kotoami-convert: option '--whole-text' doesn't allow an argument\n") + kTry,
         2},
        // Information.
        {"version",
         {"--version"},
         "ka",
         "kotoami-convert (Kotoami) 1.0.0.1\n"
         "Copyright © 2026 The Kotoami authors\n"
         "License MIT: <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n",
         "",
         0},
    };
    ExpectCases(cases);
}

TEST_F(RunTest, HelpTellsWhatInvalidUtf8Leaves) {
    const Result r = Run({"--help", "--wide"}, "ka");  // help comes first and ends the run
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: kotoami-convert [OPTION]... [FILE]...\n", 0), 0u);
    for (const char* part : {"-W, --whole-text", "-e, --encoding=ENC", "shift_jis", "sjis", "cp932",
                             "windows-31j", "what was written stays", "Exit status"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

TEST_F(RunTest, EachFileIsATextOfItsOwn) {
    // Joined, the CR at the end of the first file would copy the k of the second as typed, and
    // the stopped upper-casing of the third would keep the fourth small.
    WriteFile("a.txt", "ka\r");
    WriteFile("b.txt", "ki");
    WriteFile("c.txt", "\x85\x40");
    WriteFile("d.txt", "ka");
    const Result r = Run({"-e", "sjis", "-W", "a.txt", "b.txt", "c.txt", "d.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\x82\xa9\r\x82\xab\x85\x40\x82\xa9");
    EXPECT_EQ(r.err, "");
}

TEST_F(RunTest, AFileThatCannotBeReadDoesNotStopTheOthers) {
    WriteFile("good.txt", "ka");
    fs::create_directory("folder");
    WriteFile("bad.txt", "\xff");
    const Result r = Run({"memo.txt", "good.txt", "folder", "bad.txt", "-"}, "ki");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\xe3\x81\x8b\xe3\x81\x8d");
    EXPECT_EQ(r.err,
              "kotoami-convert: memo.txt: No such file or directory\n"
              "kotoami-convert: folder: Is a directory\n"
              "kotoami-convert: bad.txt: invalid UTF-8 at byte 0\n");
}

// A Shift-JIS text given without -e: the message says so when the bytes from the bad offset on
// decode as Shift-JIS with a double-byte character, and only then; the status stays 1.
TEST_F(RunTest, InvalidUtf8ThatReadsAsShiftJisGetsAHint) {
    const std::string hint = " (it reads as Shift-JIS: try -e shift_jis)";
    struct HintCase {
        const char* what;
        std::string input;
        std::size_t readBytes;
        std::size_t badOffset;
        bool hinted;
    };
    const HintCase cases[] = {
        // こんにちは after a converted line
        {"Shift-JIS kana", "ka\r\n\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd", 1 << 16, 4, true},
        {"a pair cut by the end of the text", "\x82\xa0\x82", 1 << 16, 0, true},
        // A UTF-8 character cut short by the end of the text (E3 81 would be a pair).
        // E0 A0 begins a UTF-8 sequence that "A" breaks: the bad byte lies in an earlier read.
        {"bad byte before the last read",
         "ka \xe0\xa0"
         "A",
         1, 3, true},
        // Latin-1: a lone lead byte at the end makes no double-byte character.
        {"cut UTF-8 character", "ka\xe3\x81", 1 << 16, 2, false},
        {"Latin-1", "caf\xe9", 1 << 16, 3, false},
        {"no pair, only single bytes", "ka ki\xff ku", 1 << 16, 5, false},
        {"a lead byte with no character", "\x82\xa0\x81\x7f", 1 << 16, 0, false},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.readBytes = c.readBytes;
        const Result r = Run({}, c.input, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kotoami-convert: standard input: invalid UTF-8 at byte " +
                             std::to_string(c.badOffset) + (c.hinted ? hint : "") + "\n");
    }

    // A named file says the same; nothing is converted as Shift-JIS without -e.
    WriteFile("mail.txt", "\x82\xb1\x82\xf1");
    const Result file = Run({"mail.txt"});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.out, "");
    EXPECT_EQ(file.err, "kotoami-convert: mail.txt: invalid UTF-8 at byte 0" + hint + "\n");
}

// The bytes read go straight to the converter's segments: the hint is the same whether the bad
// byte lies in a segment that a worker converted, in a stretch without a segment end converted
// in order, or in the last segment of the text.
TEST_F(RunTest, ShiftJisHintFromAnySegment) {
    const std::string hint = " (it reads as Shift-JIS: try -e shift_jis)";
    std::string before;
    for (int i = 0; i < 100; ++i) before += "ka ";
    struct SegmentCase {
        const char* what;
        std::string input;
        std::size_t badOffset;
        bool hinted;
    };
    const SegmentCase cases[] = {
        {"in a segment a worker converts", before + "\x82\xb1\x82\xf1 " + before, 300, true},
        {"Latin-1 in a segment a worker converts", before + "caf\xe9 " + before, 303, false},
        {"in a stretch without a segment end", before + std::string(200, 'k') + "\x82\xb1\x82\xf1",
         500, true},
        {"in the last segment", before + "\x82\xb1\x82\xf1", 300, true},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Run(
            {}, c.input,
            {.readBytes = 1 << 16, .convert = {.threads = 3, .segmentBytes = 64, .stream = {}}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kotoami-convert: standard input: invalid UTF-8 at byte " +
                             std::to_string(c.badOffset) + (c.hinted ? hint : "") + "\n");
    }
}

// From a pipe only the last piece read is at hand: a bad byte before it gets no hint. A standard
// input that starts inside its file is read again from where the text began.
TEST_F(RunTest, ShiftJisHintFromAPipe) {
    struct PipeCase {
        std::string input;
        std::size_t readBytes;
        std::string err;
    };
    const PipeCase cases[] = {
        {"\x82\xa0", 1 << 16,
         "kotoami-convert: standard input: invalid UTF-8 at byte 0 (it reads as Shift-JIS: try -e "
         "shift_jis)\n"},
        {"\xe0\xa0"
         "A",
         1, "kotoami-convert: standard input: invalid UTF-8 at byte 0\n"},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.input);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], c.input.data(), c.input.size()),
                  static_cast<ssize_t>(c.input.size()));
        ::close(fds[1]);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        RunOptions options;
        options.readBytes = c.readBytes;
        EXPECT_EQ(run({}, fds[0], fileno(out), fileno(err), options), 1);
        EXPECT_EQ(ReadAll(err), c.err);
        ::close(fds[0]);
        std::fclose(out);
        std::fclose(err);
    }

    // 81 7F is no character: read from the file's start, the bytes would give no hint.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const std::string before = "\x81\x7f\x81\x7f\x81\x7f\x81\x7f";
    const std::string text =
        "ka \xe0\xa0"
        "A";
    std::fwrite(before.data(), 1, before.size(), in);
    std::fwrite(text.data(), 1, text.size(), in);
    std::fflush(in);
    ASSERT_EQ(::lseek(fileno(in), static_cast<off_t>(before.size()), SEEK_SET),
              static_cast<off_t>(before.size()));
    RunOptions options;
    options.readBytes = 1;
    EXPECT_EQ(run({}, fileno(in), fileno(out), fileno(err), options), 1);
    EXPECT_EQ(ReadAll(err),
              "kotoami-convert: standard input: invalid UTF-8 at byte 3 (it reads as Shift-JIS: "
              "try -e shift_jis)\n");
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
}

TEST_F(RunTest, NamesWithControlCharactersAreQuotedAsGnuToolsDo) {
    // Before, the newline and the escape sequence reached the terminal as they were.
    const Result r = Run({"a\nb", "\x1b[31mred", "it's\tx", "plain name"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "kotoami-convert: 'a'$'\\n''b': No such file or directory\n"
              "kotoami-convert: ''$'\\033''[31mred': No such file or directory\n"
              "kotoami-convert: 'it'\\''s'$'\\t''x': No such file or directory\n"
              "kotoami-convert: plain name: No such file or directory\n");
}

TEST_F(RunTest, InputFileThatIsTheOutputIsRefusedAndTheOthersGoOn) {
    // Before, `kotoami-convert f >> f` read its own output back without end.
    WriteFile("f.txt", "ka\n");
    WriteFile("g.txt", "ki\n");
    const int out = ::open("f.txt", O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    const int in = ::open("f.txt", O_RDONLY);
    ASSERT_GE(in, 0);
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(run({"f.txt", "g.txt", "-"}, in, out, fileno(err)), 1);
    EXPECT_EQ(ReadAll(err),
              "kotoami-convert: f.txt: input file is output file\n"
              "kotoami-convert: standard input: input file is output file\n");
    std::ifstream result("f.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(result), {}), "ka\n\xe3\x81\x8d\n");
    ::close(in);
    ::close(out);
    std::fclose(err);
}

TEST_F(RunTest, LongWordSpillsIntoTmpdir) {
    const RunOptions small{
        .convert = {.threads = 1,
                    .stream = {.batchBytes = 4096, .cutBytes = 4096, .holdBytes = 4096}}};
    std::string word;
    for (int i = 0; i < 2000; ++i) word += "kakikukeko";
    word += "L";  // left as typed at its very end
    const char* saved = std::getenv("TMPDIR");
    const std::string old = saved ? saved : "";
    fs::create_directory("spill");
    ::setenv("TMPDIR", (m_dir / "spill").c_str(), 1);
    const Result ok = Run({}, word, small);
    // Before, /tmp was used whatever TMPDIR said: a folder that does not exist changed nothing.
    ::setenv("TMPDIR", (m_dir / "missing").c_str(), 1);
    const Result missing = Run({}, word, small);
    if (saved)
        ::setenv("TMPDIR", old.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, word);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kotoami-convert: temporary file: No such file or directory\n");
}

TEST_F(RunTest, OptionsAfterFilesAndDoubleDash) {
    WriteFile("-W", "la");
    EXPECT_EQ(Run({"--", "-W"}).out, "la");
    WriteFile("f.txt", "la");
    EXPECT_EQ(Run({"f.txt", "-W"}).out, "L\xe3\x81\x82");
}

TEST_F(RunTest, AFailedWriteIsAnError) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    std::FILE* in = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fputs("ka ki", in);
    std::rewind(in);
    EXPECT_EQ(run({}, fileno(in), full, fileno(err)), 1);
    EXPECT_EQ(ReadAll(err), "kotoami-convert: write error: No space left on device\n");
    std::rewind(err);
    EXPECT_EQ(run({"--version"}, fileno(in), full, fileno(err)), 1);
    // Listing, a write error is an error like any other: 2.
    std::rewind(in);
    std::fputs("Los", in);
    std::rewind(in);
    EXPECT_EQ(run({"--list-unconverted"}, fileno(in), full, fileno(err)), 2);
    ::close(full);
    std::fclose(in);
    std::fclose(err);
}

TEST_F(RunTest, SmallReadsGiveTheSameOutput) {
    // Large enough that the default reads cut it too; tiny reads cut it everywhere.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "konnichiha, Los Angels (matcha)\r\nkan'i \xe3\x80\x9c\xf0\x9f\x98\x80 ka\rki\n";
    for (const char* mode : {"-W", "--encoding=utf-8"}) {
        SCOPED_TRACE(mode);
        const Result whole = Run({mode}, text, {.readBytes = 1 << 24, .convert = {}});
        const Result tiny =
            Run({mode}, text,
                {.readBytes = 3,
                 .convert = {.threads = 3,
                             .segmentBytes = 64,
                             .stream = {.batchBytes = 1, .cutBytes = 16, .holdBytes = 16}}});
        EXPECT_EQ(whole.status, 0);
        EXPECT_EQ(tiny.out, whole.out);
        EXPECT_EQ(Run({mode}, text).out, whole.out);
    }
}

// A regular file as standard input, converted on several threads: from where standard input
// stands in its file, across a stretch with no segment end, it gives what one read of it all
// gives, and leaves standard input at the file's end.
TEST_F(RunTest, ARegularFileOnSeveralThreadsGivesTheSameOutput) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "konnichiha, Los Angels (matcha)\r\nkan'i ka\rki\n";
    text += std::string(3000, 'k') + "a " + text;  // no segment end for 3000 bytes
    const std::string skipped = "ka ki\n";
    const RunOptions small{
        .readBytes = 1 << 24,
        .convert = {.threads = 3,
                    .segmentBytes = 256,
                    .stream = {.batchBytes = 64, .cutBytes = 16, .holdBytes = 16}}};
    for (const char* mode : {"-W", "--encoding=utf-8", "--encoding=sjis"}) {
        SCOPED_TRACE(mode);
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        std::fwrite(skipped.data(), 1, skipped.size(), in);
        std::fwrite(text.data(), 1, text.size(), in);
        std::fflush(in);
        ASSERT_EQ(::lseek(fileno(in), static_cast<off_t>(skipped.size()), SEEK_SET),
                  static_cast<off_t>(skipped.size()));
        EXPECT_EQ(run({mode}, fileno(in), fileno(out), fileno(err), small), 0);
        EXPECT_EQ(::lseek(fileno(in), 0, SEEK_CUR),
                  static_cast<off_t>(skipped.size() + text.size()));
        EXPECT_EQ(ReadAll(err), "");
        // On one thread the same text is read as it comes.
        const Result whole =
            Run({mode}, text,
                {.readBytes = 1 << 24,
                 .convert = {.threads = 1, .segmentBytes = 256 * 1024, .stream = {}}});
        EXPECT_EQ(ReadAll(out), whole.out);
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
    }
}

// --list-unconverted: where each word stays as typed (in whole-text mode each run of letters
// no syllable takes), as FILE:LINE:COLUMN: WORD, and grep's exit statuses.
TEST_F(RunTest, ListUnconvertedSaysWhereTextStaysAsTyped) {
    const std::string sjisMail = "\x82\xa0 Los desu\x81\x42";  // あ Los desu。
    const Case cases[] = {
        {"an English word and a typo in a mail; line ends LF, CR LF and a lone CR",
         {"--list-unconverted"},
         "Dear Tanaka-san,\r\nyoroshiku onegaishimsu.\r\nka\nka Los\rka\r\rka Los",
         "(standard input):1:1: Dear\n(standard input):2:11: onegaishimsu.\n"
         "(standard input):4:4: Los\n(standard input):7:4: Los\n",
         "",
         1},
        {"columns in characters: a TAB is one, a kana is one, an emoji is one and comes back",
         {"--list-unconverted"},
         "\xe3\x81\x82\tka Los \xf0\x9f\x98\x80la",
         "(standard input):1:6: Los\n(standard input):1:10: \xf0\x9f\x98\x80la\n",
         "",
         1},
        {"whole-text mode: the letters no syllable takes, as typed",
         {"-W", "--list-unconverted"},
         "Los Angels\nmatcha",
         "(standard input):1:1: L\n(standard input):1:3: s\n(standard input):1:9: ls\n"
         "(standard input):2:3: t\n",
         "",
         1},
        {"Shift-JIS: the same columns, the word in Shift-JIS",
         {"--list-unconverted", "-e", "sjis"},
         sjisMail,
         "(standard input):1:3: Los\n(standard input):1:7: desu\x81\x42\n",
         "",
         1},
        {"Shift-JIS: 0xFF is a byte of the text like any other",
         {"--list-unconverted", "-e", "sjis"},
         "\xff Los \xffla",
         "(standard input):1:3: Los\n(standard input):1:7: \xffla\n",
         "",
         1},
        {"nothing stays; a word without a Latin letter is no finding",
         {"--list-unconverted"},
         "konnichiha \xe3\x82\xa2 123\n",
         "",
         "",
         0},
        {"the empty text", {"--list-unconverted", "-W"}, "", "", "", 0},
        {"a usage error",
         {"--list-unconverted", "--bogus"},
         "Los",
         "",
         std::string("kotoami-convert: unrecognized option '--bogus'\n") + kTry,
         2},
    };
    ExpectCases(cases);
}

TEST_F(RunTest, ListUnconvertedOverSeveralFilesAndErrors) {
    WriteFile("a.txt", "Los ka");
    WriteFile("b.txt", "ka ki");
    WriteFile("bad.txt", "Los ka\xff Angels");
    // Names as given, standard input by its name; a file that cannot be read makes it 2 but does
    // not stop the others.
    const Result several = Run({"--list-unconverted", "a.txt", "missing.txt", "-", "b.txt"}, "la");
    EXPECT_EQ(several.out, "a.txt:1:1: Los\n(standard input):1:1: la\n");
    EXPECT_EQ(several.err, "kotoami-convert: missing.txt: No such file or directory\n");
    EXPECT_EQ(several.status, 2);
    EXPECT_EQ(Run({"--list-unconverted", "b.txt", "b.txt"}).status, 0);
    // Invalid UTF-8 ends the text: what stands before it is listed, and the status is 2.
    const Result bad = Run({"--list-unconverted", "bad.txt"});
    EXPECT_EQ(bad.out, "bad.txt:1:1: Los\n");
    EXPECT_EQ(bad.err, "kotoami-convert: bad.txt: invalid UTF-8 at byte 6\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(Run({"--list-unconverted", "b.txt", "bad.txt"}).status, 2);
    // The help says so.
    EXPECT_NE(Run({"--help"}).out.find("--list-unconverted"), std::string::npos);
}

// Generated UTF-8 texts: the listing is the ranges derived from the literal converter, with the
// line and column counted here in code points of the text itself.
TEST_F(RunTest, ListUnconvertedMatchesTheLiteralRanges) {
    // clang-format off
    const char* const pieces[] = {
        "ka", "Los", "ang", "els", "desu", "n", "tt", "x", "Q", " ", ",", "(", ")", "\r", "\n",
        "\r\n", "\t", "1", ".", "\xe3\x81\x82" /* あ */, "\xe3\x82\xa2" /* ア */,
        "\xe3\x80\x82" /* 。 */, "\xef\xbd\x8b" /* ｋ */, "\xf0\x9f\x98\x80" /* emoji */, "\xc3\xa9",
    };
    // clang-format on
    std::mt19937 rng(1904);
    int listing = 0;  // texts with something listed, so that the comparison shows something
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int k = static_cast<int>(rng() % 40); k > 0; --k)
            text += pieces[rng() % std::size(pieces)];
        if (i % 10 == 0) text += std::string(1, '\0') + "la";
        const int mode = static_cast<int>(rng() % 2);
        // The code points of the text with where each stands in the engine's form of it.
        EngineText engine;
        std::size_t bad = 0;
        ASSERT_TRUE(Utf8ToEngine(text, engine, bad));
        std::vector<std::size_t> utf8At, engineAt;  // per code point, and one past the end
        for (std::size_t at = 0, e = 0;;) {
            utf8At.push_back(at);
            engineAt.push_back(e);
            if (at == text.size()) break;
            char32_t cp = 0;
            at += static_cast<std::size_t>(DecodeUtf8(
                reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, cp));
            unsigned char bytes[2];
            e += static_cast<std::size_t>(std::max(Cp932Encode(cp, bytes), 1));
        }
        std::string expected;
        for (const UnconvertedRange& r :
             UnconvertedRangesLiteral(engine.bytes, mode, {true, true}).ranges) {
            const auto begin = static_cast<std::size_t>(
                std::lower_bound(engineAt.begin(), engineAt.end(), r.inBegin) - engineAt.begin());
            const auto end = static_cast<std::size_t>(
                std::lower_bound(engineAt.begin(), engineAt.end(), r.inEnd) - engineAt.begin());
            std::size_t line = 1, column = 1;
            for (std::size_t c = 0; c < begin; ++c) {
                const char b = text[utf8At[c]];
                const bool crlf =
                    b == '\r' && c + 1 < utf8At.size() - 1 && text[utf8At[c + 1]] == '\n';
                if (b == '\n' || (b == '\r' && !crlf)) {
                    ++line;
                    column = 1;
                } else if (b != '\r') {
                    ++column;
                }
            }
            expected += "(standard input):" + std::to_string(line) + ":" + std::to_string(column) +
                        ": " + text.substr(utf8At[begin], utf8At[end] - utf8At[begin]) + "\n";
        }
        SCOPED_TRACE(text);
        const Result r = Run(mode == 1 ? std::vector<std::string>{"--list-unconverted"}
                                       : std::vector<std::string>{"--list-unconverted", "-W"},
                             text);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.status, expected.empty() ? 0 : 1);
        if (r.out != expected) break;
        if (!expected.empty()) ++listing;
    }
    EXPECT_GT(listing, 150);
}

// The listing comes in pieces of every size (reads of a few bytes, tiny batches, a long word
// kept in a temporary file, runs of leftover letters cut between syllables) as at once.
TEST_F(RunTest, ListUnconvertedInPiecesGivesTheSameLines) {
    std::string long_word;
    for (int i = 0; i < 300; ++i) long_word += "kakikukeko";
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Los Angels, (matcha) \xe3\x81\x82\tLos\r\nkan'i \xf0\x9f\x98\x80la ka\rki\n" +
                long_word + (i % 2 == 0 ? "L " : " ") + "xqxqxqxqxqxqxqxqxqxqxqxqnnnnnnnnna" +
                std::string(1, '\0') + "la\rla\r";
    const std::string sjis = "\x82\xa0Los \x83\x41la desu\x81\x42";  // あLos アla desu。
    const RunOptions tiny{
        .readBytes = 3,
        .convert = {.threads = 1, .stream = {.batchBytes = 1, .cutBytes = 16, .holdBytes = 16}}};
    for (const char* mode : {"-W", "--encoding=utf-8", "-We sjis", "-e sjis"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args = {"--list-unconverted"};
        std::istringstream words(mode);
        for (std::string word; words >> word;) args.push_back(word);
        const std::string input = std::string(mode).find("sjis") != std::string::npos
                                      ? std::string(text) + sjis + text
                                      : text;
        const Result whole = Run(args, input, {.readBytes = 1 << 24, .convert = {}});
        const Result pieces = Run(args, input, tiny);
        EXPECT_EQ(whole.status, 1);
        EXPECT_EQ(pieces.status, 1);
        EXPECT_EQ(pieces.out, whole.out);
        EXPECT_EQ(pieces.err, "");
    }
    // The long word that stays as typed is one line, after 4 lines of the first round.
    const Result words = Run({"--list-unconverted"}, text, tiny);
    EXPECT_NE(words.out.find("(standard input):4:1: " + long_word + "L\n"), std::string::npos)
        << words.out.substr(0, 400);
    // A run of leftover letters cut between syllables is joined again.
    const Result runs = Run({"--list-unconverted", "-W"}, text, tiny);
    EXPECT_NE(runs.out.find(": xqxqxqxqxqxqxqxqxqxqxqxq\n"), std::string::npos);
}

}  // namespace
}  // namespace kotoami::cli
