// Throughput of conversion and transcoding on whole texts, all in one run so that the figures
// can be compared as ratios:
//
//   kotoami_bench [benchmark options] [FILE]...
//
// Every FILE (code page 932 or ASCII romaji), and the file that KOTOAMI_BENCH_FILE names, is
// measured besides the generated corpus. The literal converter takes seconds per megabyte, so
// it runs once per measurement and on at most the first 1 MiB of a text. At the end the fast
// converter's speed is printed as a ratio to the table-copy loop of TableCopy.cpp, per text,
// mode and path (medians when there are repetitions); "+ranges" names the runs that ask for the
// unconverted ranges too.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Codec.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"
#include "FastConverter.h"
#include "TableCopy.h"

namespace {

using namespace kotoami;
using kotoami::bench::TableCopyLoop;

constexpr std::size_t kLiteralLimit = 1 << 20;

struct Text {
    std::string name;
    std::string bytes;      // as read: code page 932 (ASCII romaji is both)
    std::string converted;  // the fast converter's word-check result, hiragana in CP932
    std::string utf8;       // converted, as UTF-8
};

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

void TableCopy(benchmark::State& state, const Text& text) {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(255 - i);
    std::string out(text.bytes.size(), '\0');
    for (auto _ : state) {
        TableCopyLoop(reinterpret_cast<const unsigned char*>(text.bytes.data()), text.bytes.size(),
                      table.data(), reinterpret_cast<unsigned char*>(out.data()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.bytes.size()));
}

// ranges: the unconverted ranges are asked for too.
void Fast(benchmark::State& state, const Text& text, int nWordChk, ConvertRules rules,
          ConvertPath path, bool ranges) {
    if (!SelectConvertPath(path)) {
        state.SkipWithError("this CPU lacks the path");
        return;
    }
    std::string out;
    std::vector<UnconvertedRange> unconverted;
    for (auto _ : state) {
        out.clear();
        unconverted.clear();
        ConvertBytes(text.bytes, nWordChk, rules, out, nullptr, ranges ? &unconverted : nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(unconverted.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.bytes.size()));
    SelectConvertPath(DefaultConvertPath());
}

void Literal(benchmark::State& state, const Text& text, int nWordChk) {
    const std::string_view input =
        std::string_view(text.bytes).substr(0, std::min(text.bytes.size(), kLiteralLimit));
    for (auto _ : state) {
        CString s(input);
        ConvertTextLiteral(s, nWordChk);
        benchmark::DoNotOptimize(s.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void Utf8ToCp932(benchmark::State& state, const Text& text) {
    EngineText engine;
    std::size_t bad = 0;
    for (auto _ : state) {
        engine.bytes.clear();
        engine.standIns.clear();
        if (!Utf8ToEngine(text.utf8, engine, bad)) state.SkipWithError("invalid UTF-8");
        benchmark::DoNotOptimize(engine.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.utf8.size()));
}

void Cp932ToUtf8(benchmark::State& state, const Text& text) {
    for (auto _ : state) {
        std::string utf8 = EngineToUtf8(text.converted, {});
        benchmark::DoNotOptimize(utf8.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.converted.size()));
}

void Register(const Text& text) {
    const std::string& n = text.name;
    const ConvertRules filterRules{true, true};
    benchmark::RegisterBenchmark(("TableCopy/" + n).c_str(), TableCopy, std::cref(text));
    for (const ConvertPath path : {ConvertPath::Avx512, ConvertPath::Avx2, ConvertPath::Scalar}) {
        if (!IsConvertPathAvailable(path)) continue;
        const std::string p = path == ConvertPath::Avx512 ? "avx512/"
                              : path == ConvertPath::Avx2 ? "avx2/"
                                                          : "scalar/";
        for (const bool ranges : {false, true}) {
            const std::string r = ranges ? "+ranges" : "";
            benchmark::RegisterBenchmark(("Fast/whole-text" + r + "/" + p + n).c_str(), Fast,
                                         std::cref(text), 0, ConvertRules{}, path, ranges);
            benchmark::RegisterBenchmark(("Fast/word-check" + r + "/" + p + n).c_str(), Fast,
                                         std::cref(text), 1, ConvertRules{}, path, ranges);
            benchmark::RegisterBenchmark(("Fast/word-check+filter-rules" + r + "/" + p + n).c_str(),
                                         Fast, std::cref(text), 1, filterRules, path, ranges);
        }
    }
    benchmark::RegisterBenchmark(("Literal/whole-text/" + n).c_str(), Literal, std::cref(text), 0)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Literal/word-check/" + n).c_str(), Literal, std::cref(text), 1)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Utf8ToCp932/" + n).c_str(), Utf8ToCp932, std::cref(text));
    benchmark::RegisterBenchmark(("Cp932ToUtf8/" + n).c_str(), Cp932ToUtf8, std::cref(text));
}

// Keeps the CPU time of every run (the median, when there are repetitions) for the ratios: on a
// loaded machine it moves less than the wall time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
            if (median || m_times.count(name) == 0)
                m_times[name] = run.GetAdjustedCPUTime();  // the median replaces a single run
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // "fast / table copy" per text, mode and path, as 1/x.
    void PrintRatios(const std::vector<std::string>& names) const {
        std::printf("\nfast / 256-entry table-copy loop (1/x: x times slower):\n");
        for (const std::string& n : names) {
            const auto copy = m_times.find("TableCopy/" + n);
            if (copy == m_times.end()) continue;
            for (const char* mode :
                 {"whole-text", "whole-text+ranges", "word-check", "word-check+ranges",
                  "word-check+filter-rules", "word-check+filter-rules+ranges"}) {
                for (const char* path : {"avx512", "avx2", "scalar"}) {
                    const auto fast =
                        m_times.find(std::string("Fast/") + mode + "/" + path + "/" + n);
                    if (fast == m_times.end()) continue;
                    std::printf("  %-24s %-30s %-6s 1/%.2f\n", n.c_str(), mode, path,
                                fast->second / copy->second);
                }
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> paths = {KOTOAMI_BENCH_CORPUS};
    if (const char* file = std::getenv("KOTOAMI_BENCH_FILE"); file != nullptr && *file != '\0')
        paths.emplace_back(file);
    for (int i = 1; i < argc; ++i) paths.emplace_back(argv[i]);

    // Texts must outlive the registered benchmarks, which keep references to them.
    std::vector<Text> texts(paths.size());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Text& t = texts[i];
        t.name = i == 0 ? "generated-corpus" : BaseName(paths[i]);
        if (!ReadFile(paths[i], t.bytes)) {
            std::cerr << "kotoami_bench: " << paths[i] << ": cannot read\n";
            return 1;
        }
        names.push_back(t.name);
        ConvertBytes(t.bytes, 1, {}, t.converted);
        t.utf8 = EngineToUtf8(t.converted, {});
        Register(t);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(names);
    benchmark::Shutdown();
    return 0;
}
