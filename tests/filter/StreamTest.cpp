// The streaming converter gives, for any way of cutting the input into pieces, exactly the bytes
// of converting the whole text at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Codec.h"
#include "Converter.h"
#include "FastConverter.h"
#include "StreamConverter.h"
#include "StreamParallel.h"
#include "TextReader.h"

namespace kotoami {
namespace {

constexpr ConvertRules kRules{.nulIsBoundary = true, .lfEndsWord = true};

std::string Escaped(std::string_view bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string WholeSjis(std::string_view text, int mode) {
    std::string out;
    ConvertBytes(text, mode, kRules, out);
    return out;
}

std::string StreamedSjis(std::string_view text, int mode, std::size_t piece,
                         StreamOptions options) {
    std::string out;
    CStreamConverter converter(
        mode, kRules, [&out](std::string_view b) { out.append(b); }, options);
    for (std::size_t i = 0; i < text.size(); i += piece) converter.Write(text.substr(i, piece));
    converter.Finish();
    return out;
}

// The whole-text result in UTF-8: the text up to its first invalid byte, converted at once.
std::string WholeUtf8(std::string_view text, int mode, std::size_t* badOffset) {
    EngineText engine;
    std::size_t bad = 0;
    const bool ok = Utf8ToEngine(text, engine, bad);
    *badOffset = ok ? std::string::npos : bad;
    std::string converted;
    ConvertBytes(engine.bytes, mode, kRules, converted);
    return EngineToUtf8(converted, engine.standIns);
}

std::string StreamedUtf8(std::string_view text, int mode, std::size_t piece, StreamOptions options,
                         std::size_t* badOffset) {
    std::string out;
    CUtf8StreamConverter converter(
        mode, kRules, [&out](std::string_view b) { out.append(b); }, options);
    bool ok = true;
    for (std::size_t i = 0; i < text.size() && ok; i += piece)
        ok = converter.Write(text.substr(i, piece));
    ok = converter.Finish() && ok;
    *badOffset = ok ? std::string::npos : converter.BadOffset();
    return out;
}

// The parallel converter: segments of a few bytes on several threads, a stretch without a
// segment end through its serial converter.
std::string StreamedParallel(std::string_view text, int mode, bool utf8, std::size_t piece,
                             ParallelOptions options, std::size_t* badOffset) {
    std::string out;
    CParallelConverter converter(
        mode, kRules, utf8, [&out](std::string_view b) { out.append(b); }, options);
    bool ok = true;
    for (std::size_t i = 0; i < text.size() && ok; i += piece)
        ok = converter.Write(text.substr(i, piece));
    ok = converter.Finish() && ok;
    *badOffset = ok ? std::string::npos : converter.BadOffset();
    return out;
}

struct ParallelSetting {
    std::size_t piece;
    ParallelOptions options;
};

const std::vector<ParallelSetting> kParallelSettings = {
    {1,
     {.threads = 2, .segmentBytes = 1, .stream = {.batchBytes = 1, .cutBytes = 3, .holdBytes = 3}}},
    {3,
     {.threads = 3, .segmentBytes = 4, .stream = {.batchBytes = 1, .cutBytes = 4, .holdBytes = 8}}},
    {7, {.threads = 4, .segmentBytes = 16, .stream = {}}},
    {61, {.threads = 3, .segmentBytes = 40, .stream = {}}},
    {64,
     {.threads = 1, .segmentBytes = 5, .stream = {.batchBytes = 2, .cutBytes = 2, .holdBytes = 2}}},
    {128, {.threads = 3, .segmentBytes = 64, .stream = {}}},  // segments of 64 bytes and more
};

// Piece sizes and stream settings: a batch of 1 converts at every cut it can find; small hold
// sizes force the finer cuts, the long-word path and its temporary file.
struct Setting {
    std::size_t piece;
    StreamOptions options;
};

const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = [] {
        std::vector<Setting> s;
        for (const std::size_t piece : {1, 2, 3, 5, 8, 13, 64})
            for (const std::size_t hold : {1, 2, 3, 5, 16, 1 << 20})
                s.push_back({piece, {.batchBytes = 1, .cutBytes = hold, .holdBytes = hold}});
        for (const std::size_t piece : {1, 3, 7})
            for (const std::size_t batch : {4, 9, 33})
                for (const std::size_t hold : {2, 4})
                    s.push_back(
                        {piece, {.batchBytes = batch, .cutBytes = hold, .holdBytes = hold}});
        s.push_back({1, {.batchBytes = 1, .cutBytes = 2, .holdBytes = 64}});
        s.push_back({1 << 20, {}});
        return s;
    }();
    return settings;
}

void ExpectStreamsLikeWholeSjis(const std::string& text) {
    SCOPED_TRACE("text: " + Escaped(text));
    for (const int mode : {0, 1}) {
        const std::string whole = WholeSjis(text, mode);
        for (const Setting& s : Settings()) {
            const std::string streamed = StreamedSjis(text, mode, s.piece, s.options);
            if (streamed != whole) {
                ADD_FAILURE() << "mode " << mode << ", pieces of " << s.piece << ", cut "
                              << s.options.cutBytes << ", hold " << s.options.holdBytes
                              << "\n  whole:    " << Escaped(whole)
                              << "\n  streamed: " << Escaped(streamed);
                return;
            }
        }
        for (const ParallelSetting& p : kParallelSettings) {
            std::size_t bad = 0;
            const std::string streamed =
                StreamedParallel(text, mode, false, p.piece, p.options, &bad);
            if (streamed != whole) {
                ADD_FAILURE() << "mode " << mode << ", parallel, pieces of " << p.piece
                              << ", segments of " << p.options.segmentBytes
                              << "\n  whole:    " << Escaped(whole)
                              << "\n  streamed: " << Escaped(streamed);
                return;
            }
        }
    }
}

void ExpectStreamsLikeWholeUtf8(const std::string& text) {
    SCOPED_TRACE("text: " + Escaped(text));
    for (const int mode : {0, 1}) {
        std::size_t wholeBad = 0;
        const std::string whole = WholeUtf8(text, mode, &wholeBad);
        for (const Setting& s : Settings()) {
            std::size_t bad = 0;
            const std::string streamed = StreamedUtf8(text, mode, s.piece, s.options, &bad);
            if (streamed != whole || bad != wholeBad) {
                ADD_FAILURE() << "mode " << mode << ", pieces of " << s.piece << ", cut "
                              << s.options.cutBytes << ", hold " << s.options.holdBytes
                              << "\n  whole:    " << Escaped(whole) << " (bad at " << wholeBad
                              << ")\n  streamed: " << Escaped(streamed) << " (bad at " << bad
                              << ")";
                return;
            }
        }
        for (const ParallelSetting& p : kParallelSettings) {
            std::size_t bad = 0;
            const std::string streamed =
                StreamedParallel(text, mode, true, p.piece, p.options, &bad);
            if (streamed != whole || bad != wholeBad) {
                ADD_FAILURE() << "mode " << mode << ", parallel, pieces of " << p.piece
                              << ", segments of " << p.options.segmentBytes
                              << "\n  whole:    " << Escaped(whole) << " (bad at " << wholeBad
                              << ")\n  streamed: " << Escaped(streamed) << " (bad at " << bad
                              << ")";
                return;
            }
        }
    }
}

// Shift-JIS pieces a text is made of: romaji of both cases and syllables that need their
// neighbours, letters no key takes, delimiters and line ends, and the double-byte characters
// whose bytes look like letters or stop upper-casing.
const std::vector<std::string> kSjisTokens = {
    "ka",
    "KI",
    "n",
    "N",
    "nn",
    "NNN",
    "nya",
    "ny",
    "ssh",
    "tch",
    "tt",
    "kk",
    "sh",
    "a",
    "i",
    "u",
    "E",
    "o",
    "y",
    "w",
    "j",
    "f",
    "l",
    "Q",
    "v",
    "x",
    "c",
    "'",
    "-",
    "1",
    "!",
    ".",
    " ",
    ",",
    "(",
    ")",
    "\r",
    "\n",
    "\r\n",
    "\t",
    std::string(1, '\0'),
    "\x82\xa0",  // あ
    "\x83\x41",  // ア (second byte 'A')
    "\x83\x61",  // ヂ (second byte 'a')
    "\x82\x81",  // ａ
    "\x82\x50",  // １ (second byte 'P')
    "\x82\x60",  // Ａ
    "\x81\x41",  // 、
    "\x81\x42",  // 。
    "\x83\xbf",  // α
    "\x84\x70",  // а (Cyrillic)
    "\xb1",      // ｱ (half-width)
    "\x80",
    "\xa0",
    "\xfd",
    "\x85\x40",  // a pair that is no character: upper-casing stops
    "\x83",      // a lone lead byte
};

std::string RandomText(std::mt19937& random, const std::vector<std::string>& tokens,
                       std::size_t maxTokens) {
    std::uniform_int_distribution<std::size_t> count(0, maxTokens);
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) text += tokens[pick(random)];
    return text;
}

TEST(StreamConverter, ChunkedEqualsWholeOnShiftJisCases) {
    const std::vector<std::string> texts = {
        "",
        "konnichiha Los Angels",
        "ka\r\nki\rku\r",
        "ka\r\x83\x41ka\r\x83\r\nki",  // the whole character after a CR is copied
        "\r\x83",                      // a lead byte after the last CR
        "\r\r\nka\r\n\r\nki",
        "matcha kan'i honn nnn",
        "Los\tAngels\n\x83\x41ka \x83\x61ka",
        "\x85\x40ka kaka\nka",           // upper-casing stops for the rest of the text
        "\x85\x40ka\0ka\0\x85\x40\0ka",  // and starts afresh after a 0 byte
        std::string("ka\x83\0ka", 6),    // a lead byte before a 0 byte
        "kakikukekokakikukeko",          // one word, cut only by the finer rules
        "NNNNNNNNNNNA nnnnnnnnnnnnya NNNNNNNN",
        "kkkkkkkkkkkkka sshsshsshi tttttttsu",
        "kakikukekoL kakikukeko",             // a long word left as typed by its last letter
        "Lkakikukeko kakikukekoQkakikukeko",  // and by its first
        "\x82\xa0\x82\xa2\x82\xa4\x83\x41\x83\x41",
        "\x85\x40nNNNNkkkk kkkkk\x85\x40NNnNNNNkkkkk",  // small n is no letter once stopped
        "kakkkkkkkkakxxxxkaxykkkkkkkkkkka",
        "kakikukeko\x82\x50kakikukeko",  // １: its second byte is the code of P
        // A character that stops upper-casing after a run of ASCII bytes, which the dispatching
        // thread passes over many at a time, stops it for the next segment too.
        std::string(26, 'a') +
            "\x85\x40"
            "aaaa " +
            std::string(40, ' ') + "kakikukeko ka",
        std::string(30, 'a') + "\x81 aaaa " + std::string(40, ' ') + "kakikukeko ka",
        std::string(70, 'a') + "\x85\x40" + std::string(90, ' ') + "kakikukeko ka",
        // A 0 byte amid a long plain run starts it afresh, in the middle of a segment.
        "\x85\x40" + std::string(38, 'a') + std::string(1, '\0') + std::string(60, 'a') +
            std::string(100, ' ') + "kakikukeko ka",
    };
    for (const std::string& text : texts) ExpectStreamsLikeWholeSjis(text);
}

TEST(StreamConverter, ChunkedEqualsWholeOnRandomShiftJisTexts) {
    std::mt19937 random(20261218);
    for (int i = 0; i < 300; ++i) ExpectStreamsLikeWholeSjis(RandomText(random, kSjisTokens, 40));
    // Long stretches without a delimiter or a byte below 0x40.
    const std::vector<std::string> letters = {"ka", "n",        "N",        "k", "sh",       "ty",
                                              "a",  "\x82\xa0", "\x83\x41", "x", "\x85\x40", "nn"};
    for (int i = 0; i < 100; ++i) ExpectStreamsLikeWholeSjis(RandomText(random, letters, 30));
}

const std::vector<std::string> kUtf8Tokens = {
    "ka",
    "SHI",
    "n",
    "nn",
    "tt",
    "ky",
    "a",
    "L",
    "x",
    "'",
    " ",
    ",",
    "(",
    "\r",
    "\n",
    "\r\n",
    "\t",
    std::string(1, '\0'),
    "1",
    "\xe3\x81\x82",      // あ
    "\xe3\x82\xa2",      // ア
    "\xef\xbd\x81",      // ａ
    "\xe3\x80\x81",      // 、
    "\xce\xb1",          // α
    "\xef\xbd\xb1",      // ｱ (half-width)
    "\xe3\x80\x9c",      // 〜 U+301C, which code page 932 cannot represent
    "\xc3\xa9",          // é
    "\xf0\x9f\x98\x80",  // an emoji
    "\xef\xbb\xbf",      // U+FEFF
};

TEST(StreamConverter, ChunkedEqualsWholeOnUtf8Texts) {
    const std::vector<std::string> texts = {
        "",
        "\xef\xbb\xbfkonnichiha\n",  // a byte-order mark stays
        "ka\xe3\x80\x9cki \xf0\x9f\x98\x80ka\xc3\xa9",
        "kakikukeko\xf0\x9f\x98\x80kakikukekoL",
    };
    for (const std::string& text : texts) ExpectStreamsLikeWholeUtf8(text);
    std::mt19937 random(1218);
    for (int i = 0; i < 200; ++i) ExpectStreamsLikeWholeUtf8(RandomText(random, kUtf8Tokens, 30));
}

TEST(StreamConverter, InvalidUtf8EndsTheTextAtTheSameByteForAnyPieces) {
    // The text before the invalid byte is converted as the whole text.
    const std::vector<std::string> texts = {
        "ka ki\xff ku",
        "kaki\xe3\x81",    // cut short by the end
        "ka \xe3\x81ki",   // a sequence broken by an ASCII byte
        "ka\xed\xa0\x80",  // a surrogate
        "\xc0\xaf ka",     // an overlong form
        "kakikukeko\x80",
    };
    for (const std::string& text : texts) ExpectStreamsLikeWholeUtf8(text);

    std::size_t bad = 0;
    EXPECT_EQ(
        StreamedUtf8("ka ki\xff ku", 1, 1, {.batchBytes = 1, .cutBytes = 1, .holdBytes = 1}, &bad),
        "\xe3\x81\x8b \xe3\x81\x8d");
    EXPECT_EQ(bad, 5u);
}

TEST(StreamConverter, LongWordsThatOutgrowMemoryComeOutWhole) {
    // Words far longer than what is held in memory, which moves them to a temporary file.
    const StreamOptions small{.batchBytes = 4096, .cutBytes = 4096, .holdBytes = 4096};
    std::string convertible;
    for (int i = 0; i < 50000; ++i) convertible += "kakikukeko";
    const std::vector<std::string> texts = {
        "ka " + convertible + " ka",
        "ka " + convertible + "L ka",  // left as typed at its very end
        convertible.substr(0, 7) + "X" + convertible + "\nka",
        "ka\r" + convertible + "\r\n",
    };
    for (const std::string& text : texts) {
        const std::string whole = WholeSjis(text, 1);
        EXPECT_EQ(StreamedSjis(text, 1, 65536, small), whole);
        EXPECT_EQ(StreamedSjis(text, 1, 4099, small), whole);
    }
    // Whole-text mode cuts long runs of consonants and of N between letters.
    const std::string runs = std::string(100001, 'k') + "a" + std::string(100001, 'N') + "a" +
                             std::string(100000, 'n') + "ya" + std::string(30000, 'x');
    EXPECT_EQ(StreamedSjis(runs, 0, 4099, small), WholeSjis(runs, 0));
}

// A file that shrinks while it is read: the text ends where the reads stopped, and what comes
// out is the conversion of exactly the bytes handed on, never of bytes the file did not hold.
TEST(StreamConverter, AFileThatShrinksWhileReadEndsTheText) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "konnichiha, Los Angels\n";
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        std::FILE* file = std::tmpfile();
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        std::fflush(file);
        const int fd = fileno(file);
        ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
        std::string out;
        bool truncated = false;
        // All but the start goes at the first result, which comes while segments are still
        // read (at most two per thread are under way): the next read then finds the end.
        const auto sink = [&](std::string_view b) {
            out.append(b);
            if (!truncated) truncated = ::ftruncate(fd, 1000) == 0;
        };
        std::uint64_t consumed = 0;
        {
            CParallelConverter converter(mode, kRules, false, sink,
                                         {.threads = 2, .segmentBytes = 64 * 1024, .stream = {}});
            CTextReader reader(fd);
            constexpr std::size_t kRead = 16 * 1024;
            for (;;) {
                const ssize_t n = reader.Read(converter.Room(kRead), kRead);
                ASSERT_GE(n, 0);
                if (n == 0) break;
                consumed += static_cast<std::uint64_t>(n);
                EXPECT_TRUE(converter.Commit(static_cast<std::size_t>(n)));
            }
            EXPECT_TRUE(converter.Finish());
        }
        std::fclose(file);
        EXPECT_TRUE(truncated);
        EXPECT_GT(consumed, 1000u);
        EXPECT_LT(consumed, text.size());
        EXPECT_EQ(out, WholeSjis(text.substr(0, consumed), mode));
    }
}

// A file whose size says nothing of its bytes (the kernel's own files say 0, or a page) is read
// to its end all the same: only a file that shrinks ends early.
TEST(StreamConverter, AFileWhoseSizeSaysNothingIsReadToItsEnd) {
    for (const char* name : {"/proc/sys/kernel/ostype", "/proc/self/cmdline"}) {
        SCOPED_TRACE(name);
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat status {};
        ASSERT_EQ(::fstat(fd, &status), 0);
        ASSERT_TRUE(S_ISREG(status.st_mode));
        std::string read;
        CTextReader reader(fd);
        char piece[7];
        for (ssize_t n; (n = reader.Read(piece, sizeof piece)) != 0;) {
            ASSERT_GT(n, 0);
            read.append(piece, static_cast<std::size_t>(n));
        }
        ::close(fd);
        std::ifstream again(name, std::ios::binary);
        const std::string expected{std::istreambuf_iterator<char>(again), {}};
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(read, expected);
    }
}

}  // namespace
}  // namespace kotoami
