// Keystroke latency of the window: the time from delivering one key event to the romaji editor
// until both panes hold the new text and have been repainted, on documents of up to 1,048,575
// bytes; and per document the time to open it, the peak memory and the CPU time of the idle
// window.
//
//   kotoami_keystroke_bench [benchmark options]
//
// The real main window runs under the offscreen platform. The document is opened through the
// application's Open, as a user opens a file; each measured keystroke is a key press and release
// delivered to the editor, followed by a synchronous repaint of both panes. The document is as
// long as the input limit allows, so keystrokes alternate between Backspace and a letter, which
// keeps the text at that length; each is one measured keystroke. Reported per case: the
// median, the 90th percentile and the worst keystroke in milliseconds, and the process's peak
// resident memory (VmHWM, started over for each case) once the document is open and at the end,
// and the time the Open took (reading, converting, showing both panes).
//
// Cases: keystrokes at the start, in the middle and at the end of the text, in word-check and in
// whole-text mode, on the mail-like corpus (lines of at most 72 columns), on the same bytes as
// one single line and on its first 10, 30, 100 and 300 KB, on a megabyte of Japanese prose in
// Shift-JIS (lines of at most 36 full-width characters, no ASCII space), on one Japanese
// paragraph of 100 KB without a line break and on one romaji word of 100 KB (below).
// Open/<document> opens each of those and two more
// (200,000 short lines, 1,048,575 line breaks) through File Open until both panes are painted,
// then lets the window sit idle for 10 s with the editor's caret blinking and reports the CPU
// time it took, in per cent of one core, and the editor's paints meanwhile.
//
// Keystroke/<document>/refused types a letter at the end of the mail and of the one line, which
// the input limit refuses (the text already holds as many bytes as it allows), and the text must
// stay as it was. median_ms: the key delivered and whatever repaints it asked for done (the
// widgets' pending updates sent); whole_repaint_median_ms: the key followed by the repaint of
// both panes whole, as the other Keystroke cases measure, of which the repaints alone cost the
// same for every key.
//
// LiveUpdate cases time the conversion work of a keystroke alone, without the window: the
// paragraph in an edit view, one character typed or deleted in its middle, and the live
// conversion brought up to date; whole_ms is the conversion of the whole text for comparison.
// They run on the paragraph and on one word of ASCII romaji without any delimiter, of 100 KB
// and of a megabyte (syllables that convert, N, NN and doubled consonants among them): the
// work of a keystroke stays that of a segment whatever the word's length.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CFirstView.h"
#include "CKotoamiApp.h"
#include "CKotoamiView.h"
#include "CMainFrame.h"
#include "CWinApp.h"
#include "Converter.h"
#include "LiveConversion.h"
#include "TextBridge.h"

namespace {

QTemporaryDir* g_workDir = nullptr;
QString g_paragraphPath;
QString g_wordPath;
QString g_longWordPath;

// A document of the cases.
struct Document {
    std::string name;
    QString path;
    bool keystrokes;  // measured keystrokes too, not only the opening
    int iterations;
};
std::vector<Document> g_documents;

// A field of /proc/self/status in MiB: VmHWM is the peak resident memory, VmRSS the current.
double StatusMiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Starts the peak over (Linux 4.0 and later), so that each case measures its own: what the
// cases before freed goes back to the system first.
void ResetPeakRss() {
    malloc_trim(0);
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

// The conversion of a control text under the current option, as control text.
QString Converted(const QString& controlText) {
    kotoami::EngineText input = EngineTextFromControlText(controlText);
    kotoami::CString text(std::move(input.bytes));
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;
    kotoami::ConvertText(text, g_nWordChk, rules);
    return ControlTextFromEngine(text.View(), input.standIns);
}

// The CPU time of the process so far, in seconds.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Counts the paint events of the widget it filters.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// The main window, shown at 1024x768 and active, as a user sees it after the start.
std::unique_ptr<CKotoamiApp> StartWindow(benchmark::State& state) {
    auto app = std::make_unique<CKotoamiApp>();
    if (!app->InitInstance()) {
        state.SkipWithError("the window did not start");
        return nullptr;
    }
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    frame->resize(1024, 768);
    frame->show();
    QApplication::setActiveWindow(frame);
    return app;
}

// Opening the document until both panes are painted (one iteration), then 10 s of the idle
// window with the caret blinking in the editor.
void Open(benchmark::State& state, const QString* path) {
    ResetPeakRss();
    auto app = StartWindow(state);
    if (!app) return;
    g_nWordChk = 1;
    QApplication::processEvents();
    double openMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!app->OpenDocumentFile(*path)) {
            state.SkipWithError("the document did not open");
            return;
        }
        g_pFirstView->setFocus();
        g_pFirstView->viewport()->repaint();
        g_pKotoamiView->viewport()->repaint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        openMs = seconds * 1e3;
    }
    QApplication::processEvents();
    state.counters["open_ms"] = openMs;
    state.counters["peak_open_MiB"] = StatusMiB("VmHWM");

    // The editor's paints while idle show that the caret blinked.
    PaintCounter paints;
    g_pFirstView->viewport()->installEventFilter(&paints);
    QEventLoop idle;
    QTimer::singleShot(10000, &idle, &QEventLoop::quit);
    const double cpu0 = CpuSeconds();
    idle.exec();
    state.counters["idle_cpu_percent"] = (CpuSeconds() - cpu0) / 10.0 * 100.0;
    state.counters["idle_editor_paints"] = paints.count;
    state.counters["peak_end_MiB"] = StatusMiB("VmHWM");
    app->ExitInstance();
}

// One word of ASCII romaji that converts, of up to the given length, the same on every run.
std::string AsciiWord(std::size_t bytes) {
    const char* const syllables[] = {"ka",  "shi", "tsu", "no",  "kyo", "n",  "nn",
                                     "nya", "kki", "tte", "ryu", "o",   "ha", "ri"};
    std::mt19937 rng(3);
    std::string word;
    for (;;) {
        const char* syllable = syllables[rng() % std::size(syllables)];
        if (word.size() + std::strlen(syllable) > bytes) break;
        word += syllable;
    }
    return word;
}

enum class Where { Start, Middle, End };

// Puts the editor's caret where the keystrokes go, and shows that place in the editor.
void PlaceCaret(CFirstView* editor, Where where) {
    QTextCursor cursor(editor->document());
    switch (where) {
        case Where::Start:
            cursor.setPosition(1);
            break;
        case Where::End:
            cursor.movePosition(QTextCursor::End);
            break;
        case Where::Middle: {
            const QTextBlock block =
                editor->document()->findBlockByNumber(editor->document()->blockCount() / 2);
            // The middle of the middle line (of the one line, for a single-line text), in a word.
            QString text = block.text();
            qsizetype at = text.indexOf(u' ', text.size() / 2);
            if (at < 0) at = text.size() / 2;
            cursor.setPosition(block.position() + static_cast<int>(at) + 2);
            break;
        }
    }
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

void Keystroke(benchmark::State& state, const QString* path, Where where, int wordChk) {
    ResetPeakRss();
    auto app = StartWindow(state);
    if (!app) return;
    g_nWordChk = wordChk;
    const auto opening = std::chrono::steady_clock::now();
    if (!app->OpenDocumentFile(*path)) {
        state.SkipWithError("the document did not open");
        return;
    }
    CFirstView* editor = g_pFirstView;
    CKotoamiView* viewer = g_pKotoamiView;
    editor->setFocus();
    editor->viewport()->repaint();
    viewer->viewport()->repaint();
    QApplication::processEvents();
    const double openMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opening)
            .count();
    const double rssOpen = StatusMiB("VmHWM");
    PlaceCaret(editor, where);
    editor->viewport()->repaint();
    viewer->viewport()->repaint();
    QApplication::processEvents();

    std::vector<double> samples;
    bool letter = false;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (letter)
            QTest::keyClick(editor, Qt::Key_K, Qt::NoModifier);
        else
            QTest::keyClick(editor, Qt::Key_Backspace, Qt::NoModifier);
        editor->viewport()->repaint();
        viewer->viewport()->repaint();
        const auto t1 = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e3);
        letter = !letter;
        // Timers and deferred updates run between keystrokes, as in the event loop.
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (viewer->GetText() != Converted(editor->GetText()))
        state.SkipWithError("the viewer does not show the conversion of the editor's text");

    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
        state.counters["max_ms"] = samples.back();
    }
    state.counters["open_ms"] = openMs;
    state.counters["peak_open_MiB"] = rssOpen;
    state.counters["peak_end_MiB"] = StatusMiB("VmHWM");
    app->ExitInstance();
}

// A letter typed at the end of a text at the input limit, refused every time.
void Refused(benchmark::State& state, const QString* path) {
    auto app = StartWindow(state);
    if (!app) return;
    g_nWordChk = 1;
    if (!app->OpenDocumentFile(*path)) {
        state.SkipWithError("the document did not open");
        return;
    }
    CFirstView* editor = g_pFirstView;
    CKotoamiView* viewer = g_pKotoamiView;
    editor->setFocus();
    PlaceCaret(editor, Where::End);
    editor->viewport()->repaint();
    viewer->viewport()->repaint();
    QApplication::processEvents();
    if (editor->EncodedLength(editor->GetText()) != editor->GetLimitText()) {
        state.SkipWithError("the text is not at the input limit");
        return;
    }
    const int length = editor->TextLength();
    std::vector<double> samples;
    std::vector<double> whole;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QTest::keyClick(editor, Qt::Key_K, Qt::NoModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e3);
        state.PauseTiming();
        QApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        QTest::keyClick(editor, Qt::Key_K, Qt::NoModifier);
        editor->viewport()->repaint();
        viewer->viewport()->repaint();
        whole.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1)
                .count());
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (editor->TextLength() != length) state.SkipWithError("a key beyond the limit was taken");
    std::sort(samples.begin(), samples.end());
    std::sort(whole.begin(), whole.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
        state.counters["max_ms"] = samples.back();
        state.counters["whole_repaint_median_ms"] = whole[whole.size() / 2];
    }
    app->ExitInstance();
}

// The conversion work of keystrokes in the middle of a text, without the window: a character
// (typed) typed and deleted again, each brought into the live conversion as the editor does.
void LiveUpdate(benchmark::State& state, const QString* path, int wordChk, QChar typed) {
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the text");
        return;
    }
    const QByteArray bytes = file.readAll();
    CEditView document;
    document.SetText(ControlTextFromCp932(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        LineEnd::CrLf));
    CLiveConversion live;
    kotoami::CString out;
    std::u32string standIns;
    QString shown;
    CLiveConversion::MarksEdit marks;
    const auto t0 = std::chrono::steady_clock::now();
    live.Convert(document, wordChk, out, standIns, shown, marks);
    state.counters["whole_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    const int at = document.TextLength() / 2;
    bool letter = true;
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor cursor(document.document());
        cursor.setPosition(document.DocumentPosition(at));
        if (letter)
            cursor.insertText(QString(typed));
        else
            cursor.deleteChar();
        state.ResumeTiming();
        const auto t1 = std::chrono::steady_clock::now();
        CLiveConversion::ViewerEdit edit;
        if (!live.Update(document, at, letter ? at + 1 : at, out, standIns, edit, marks)) {
            state.SkipWithError("the live conversion refused the edit");
            return;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e3);
        letter = !letter;
    }
    g_nWordChk = wordChk;
    if (ControlTextFromEngine(out.View(), standIns) != Converted(document.GetText()))
        state.SkipWithError("the live conversion differs from the whole text converted");
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["max_ms"] = samples.back();
    }
}

void Register() {
    const struct {
        const char* name;
        Where where;
    } places[] = {{"start", Where::Start}, {"middle", Where::Middle}, {"end", Where::End}};
    const struct {
        const char* name;
        int value;
    } modes[] = {{"word_check", 1}, {"whole_text", 0}};
    for (const Document& doc : g_documents) {
        if (!doc.keystrokes) continue;
        for (const auto& mode : modes)
            for (const auto& place : places) {
                const std::string name =
                    "Keystroke/" + doc.name + "/" + mode.name + "/" + place.name;
                benchmark::RegisterBenchmark(name.c_str(), Keystroke, &doc.path, place.where,
                                             mode.value)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(doc.iterations);
            }
    }
    for (const Document& doc : g_documents) {
        if (doc.name != "mail" && doc.name != "one_line") continue;
        benchmark::RegisterBenchmark(("Keystroke/" + doc.name + "/refused").c_str(), Refused,
                                     &doc.path)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(30);
    }
    // In the paragraph a k; in the romaji word an a, which leaves it a word that converts in
    // word-check mode (a letter left over would show the whole word as typed, which shows all of
    // it again).
    const struct {
        const char* name;
        const QString* path;
        QChar typed;
    } liveTexts[] = {{"paragraph", &g_paragraphPath, u'k'},
                     {"ascii_word_100KB", &g_wordPath, u'a'},
                     {"ascii_word_1MiB", &g_longWordPath, u'a'}};
    for (const auto& text : liveTexts)
        for (const auto& mode : modes) {
            const std::string name = std::string("LiveUpdate/") + text.name + "/" + mode.name;
            benchmark::RegisterBenchmark(name.c_str(), LiveUpdate, text.path, mode.value,
                                         text.typed)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(200);
        }
    for (const Document& doc : g_documents)
        benchmark::RegisterBenchmark(("Open/" + doc.name).c_str(), Open, &doc.path)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

// The first bytes of a one-line romaji text, ending before a space.
std::string Prefix(const std::string& line, std::size_t bytes) {
    std::size_t end = std::min(bytes, line.size());
    while (end > 0 && line[end - 1] != ' ') --end;
    return line.substr(0, end);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir workDir(QDir::tempPath() + QStringLiteral("/kotoami-bench-XXXXXX"));
    if (!workDir.isValid()) return 2;
    g_workDir = &workDir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(workDir.path()));

    // The generated corpus, and the same bytes with every line break a space: one line.
    std::string mail = ReadFile(KOTOAMI_BENCH_CORPUS);
    if (mail.empty()) {
        std::cerr << "cannot read " << KOTOAMI_BENCH_CORPUS << "\n";
        return 2;
    }
    std::string line;
    line.reserve(mail.size());
    for (std::size_t i = 0; i < mail.size(); ++i) {
        if (mail[i] == '\r' && i + 1 < mail.size() && mail[i + 1] == '\n') {
            line += "  ";
            ++i;
        } else {
            line += mail[i];
        }
    }
    std::string shortLines;
    for (int i = 0; i < 200000; ++i) shortLines += "ka\r\n";
    const struct {
        const char* name;
        std::string bytes;
        bool keystrokes;
        int iterations;
    } generated[] = {
        {"mail", mail, true, 60},
        {"line_10k", Prefix(line, 10 * 1024), true, 30},
        {"line_30k", Prefix(line, 30 * 1024), true, 30},
        {"line_100k", Prefix(line, 100 * 1024), true, 30},
        {"line_300k", Prefix(line, 300 * 1024), true, 30},
        {"one_line", line, true, 30},
        {"short_lines_200k", shortLines, false, 1},
        {"line_breaks_1m", std::string(1048575, '\n'), false, 1},
    };
    for (const auto& doc : generated) {
        const QString path =
            workDir.filePath(QString::fromLatin1(doc.name) + QStringLiteral(".txt"));
        if (!WriteFile(path, doc.bytes)) return 2;
        g_documents.push_back({doc.name, path, doc.keystrokes, doc.iterations});
    }
    g_paragraphPath = QStringLiteral(KOTOAMI_BENCH_PARAGRAPH);
    g_wordPath = workDir.filePath(QStringLiteral("word.txt"));
    g_longWordPath = workDir.filePath(QStringLiteral("long-word.txt"));
    if (!WriteFile(g_wordPath, AsciiWord(102400)) || !WriteFile(g_longWordPath, AsciiWord(1048575)))
        return 2;
    g_documents.insert(g_documents.begin() + 6,
                       {{"japanese", QStringLiteral(KOTOAMI_BENCH_JAPANESE), true, 60},
                        {"paragraph", g_paragraphPath, true, 30},
                        {"ascii_word_100KB", g_wordPath, true, 30}});

    QApplication qapp(argc, argv);
    AfxInitQtEnvironment(qapp, QString::fromLatin1(kSourceLanguage));
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
