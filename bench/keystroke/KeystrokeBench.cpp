// Keystroke latency of the window: the time from delivering one key event to the romaji editor
// until both panes hold the new text and have been repainted, on documents of up to 1,048,575
// bytes.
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
// one single line, on a megabyte of Japanese prose in Shift-JIS (lines of at most 36 full-width
// characters, no ASCII space) and on one Japanese paragraph of 100 KB without a line break.
//
// LiveUpdate cases time the conversion work of a keystroke alone, without the panes: the
// paragraph in a QTextDocument, one character typed or deleted in its middle, and the live
// conversion brought up to date; whole_ms is the conversion of the whole text for comparison.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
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
QString g_mailPath;
QString g_linePath;
QString g_japanesePath;
QString g_paragraphPath;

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

// Starts the peak over (Linux 4.0 and later), so that each case measures its own.
void ResetPeakRss() {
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
    auto app = std::make_unique<CKotoamiApp>();
    if (!app->InitInstance()) {
        state.SkipWithError("the window did not start");
        return;
    }
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    frame->resize(1024, 768);
    frame->show();
    QApplication::setActiveWindow(frame);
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

// The conversion work of keystrokes in the middle of a text, without the window: a letter typed
// and deleted again, each brought into the live conversion as the editor does.
void LiveUpdate(benchmark::State& state, const QString* path, int wordChk) {
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the text");
        return;
    }
    const QByteArray bytes = file.readAll();
    QTextDocument document(ControlTextFromCp932(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        LineEnd::CrLf));
    CLiveConversion live;
    kotoami::CString out;
    std::u32string standIns;
    QString shown;
    const auto t0 = std::chrono::steady_clock::now();
    live.Convert(document, wordChk, out, standIns, shown);
    state.counters["whole_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    const int at = (document.characterCount() - 1) / 2;
    bool letter = true;
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor cursor(&document);
        cursor.setPosition(at);
        if (letter)
            cursor.insertText(QStringLiteral("k"));
        else
            cursor.deleteChar();
        state.ResumeTiming();
        const auto t1 = std::chrono::steady_clock::now();
        CLiveConversion::ViewerEdit edit;
        if (!live.Update(document, at, letter ? at + 1 : at, out, standIns, edit)) {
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
    if (ControlTextFromEngine(out.View(), standIns) != Converted(document.toRawText()))
        state.SkipWithError("the live conversion differs from the whole text converted");
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["max_ms"] = samples.back();
    }
}

void Register() {
    struct Text {
        const char* name;
        const QString* path;
    };
    const Text texts[] = {{"mail", &g_mailPath},
                          {"one_line", &g_linePath},
                          {"japanese", &g_japanesePath},
                          {"paragraph", &g_paragraphPath}};
    const struct {
        const char* name;
        Where where;
    } places[] = {{"start", Where::Start}, {"middle", Where::Middle}, {"end", Where::End}};
    const struct {
        const char* name;
        int value;
    } modes[] = {{"word_check", 1}, {"whole_text", 0}};
    for (const Text& text : texts)
        for (const auto& mode : modes)
            for (const auto& place : places) {
                const std::string name =
                    std::string("Keystroke/") + text.name + "/" + mode.name + "/" + place.name;
                benchmark::RegisterBenchmark(name.c_str(), Keystroke, text.path, place.where,
                                             mode.value)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(text.path == &g_linePath ? 4
                                                          : 60);  // one line: seconds a keystroke
            }
    for (const auto& mode : modes) {
        const std::string name = std::string("LiveUpdate/paragraph/") + mode.name;
        benchmark::RegisterBenchmark(name.c_str(), LiveUpdate, &g_paragraphPath, mode.value)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
    }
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
    g_mailPath = workDir.filePath(QStringLiteral("mail.txt"));
    g_linePath = workDir.filePath(QStringLiteral("line.txt"));
    g_japanesePath = QStringLiteral(KOTOAMI_BENCH_JAPANESE);
    g_paragraphPath = QStringLiteral(KOTOAMI_BENCH_PARAGRAPH);
    if (!WriteFile(g_mailPath, mail) || !WriteFile(g_linePath, line)) return 2;

    QApplication qapp(argc, argv);
    AfxInitQtEnvironment(qapp, UiLanguage::Japanese);
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
