// The built filter over a generated text of 8 MiB, in both modes and both encodings: it ends
// with status 0 and writes exactly the conversion of the whole text. Under the sanitizer build
// this is the check that a long run stays clean (leaks included).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Codec.h"
#include "FastConverter.h"

extern char** environ;

namespace {

// Romaji mail as people write it, with kana, kanji, half-width katakana, characters Shift-JIS
// lacks (UTF-8 only), punctuation and CR LF line ends; deterministic.
std::string Corpus(std::size_t bytes, bool utf8) {
    static const char* const ascii[] = {
        "konnichiha", "watashi", "ha",    "nihongo", "wo",   "benkyou", "shiteimasu",
        "kyou",       "tenki",   "ga",    "ii",      "desu", "ne",      "sayounara",
        "gakkou",     "chotto",  "matte", "kudasai", "nnn",  "xtu",     "KAISHA",
        "Tokyo",      "mail",    "2026",  "q",       "zzz",
    };
    static const char* const sjis[] = {"\x82\xa0", "\x8a\xbf\x8e\x9a", "\xb6\xc5"};  // あ 漢字 ｶﾅ
    static const char* const utf[] = {"\xe3\x81\x82",     "\xe6\xbc\xa2\xe5\xad\x97",
                                      "\xef\xbd\xb6",     "\xc3\xa9",
                                      "\xf0\x9f\x98\x80", "\xe3\x80\x9c"};  // あ 漢字 ｶ é 😀 〜
    static const char* const gaps[] = {" ", " ", " ", ", ", "(", ") ", "\r\n", ". "};
    std::mt19937 rng(8);
    std::string text;
    text.reserve(bytes + 64);
    while (text.size() < bytes) {
        const auto pick = rng() % 20;
        if (pick == 0)
            text += utf8 ? utf[rng() % std::size(utf)] : sjis[rng() % std::size(sjis)];
        else
            text += ascii[rng() % std::size(ascii)];
        text += gaps[rng() % std::size(gaps)];
    }
    return text;
}

std::string Expected(const std::string& text, int nWordChk, bool utf8) {
    const kotoami::ConvertRules rules{.nulIsBoundary = true, .lfEndsWord = true};
    std::string out;
    if (!utf8) {
        kotoami::ConvertBytes(text, nWordChk, rules, out);
        return out;
    }
    kotoami::EngineText engine;
    std::size_t bad = 0;
    EXPECT_TRUE(kotoami::Utf8ToEngine(text, engine, bad));
    kotoami::ConvertBytes(engine.bytes, nWordChk, rules, out);
    return kotoami::EngineToUtf8(out, engine.standIns);
}

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the filter with args, standard output to out; the exit status, or -1.
int RunFilter(std::vector<std::string> args, const std::filesystem::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), KOTOAMI_CONVERT_PATH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(FilterSoak, EightMebibytesInBothModesAndEncodings) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("kotoami-filter-soak-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const bool utf8 : {true, false}) {
        const std::string text = Corpus(8u << 20, utf8);
        const auto input = dir / "input.txt";
        std::ofstream(input, std::ios::binary) << text;
        for (const int nWordChk : {1, 0}) {
            SCOPED_TRACE(std::string(utf8 ? "utf-8" : "shift_jis") +
                         (nWordChk == 1 ? ", word check" : ", whole text"));
            std::vector<std::string> args = {"--encoding", utf8 ? "utf-8" : "shift_jis"};
            if (nWordChk != 1) args.push_back("--whole-text");
            args.push_back(input.string());
            const auto output = dir / "output.txt";
            ASSERT_EQ(RunFilter(args, output), 0);
            const std::string got = Read(output);
            const std::string want = Expected(text, nWordChk, utf8);
            ASSERT_EQ(got.size(), want.size());
            EXPECT_TRUE(got == want) << "the output differs from the whole conversion";
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
