// Loading a file of any bytes in the desktop program (offscreen): it opens without a message, the
// viewer shows the conversion of the editor's text (the literal converter's), the document is
// not modified, and Save writes the very bytes that were loaded. The export of the shown
// hiragana then holds the viewer's text. After one letter typed at the end, Save writes the
// loaded bytes and the letter: an edit changes nothing else (Shift-JIS duplicate codes of NEC and
// IBM come back in their standard form).

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CFirstView.h"
#include "CKotoamiApp.h"
#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "CMainFrame.h"
#include "Codec.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"
#include "FuzzInput.h"
#include "TextBridge.h"
#include "UserPrompt.h"

using fuzzing::Check;

// Qt and fontconfig are not built with the sanitizers: their caches would read as leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Answers every file dialog with the next path and fails on any message box.
class CPrompt : public IUserPrompt {
public:
    QString next;
    MsgResult ShowMessage(QWidget*, const MessageRequest& request) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        fuzzing::Fail("the program showed a message");
    }
    std::optional<QString> ChooseFile(QWidget*, const FileDialogRequest&) override { return next; }
    bool SetUpPrinter(QWidget*, QPrinter&) override { fuzzing::Fail("the program printed"); }
};

struct Program {
    QTemporaryDir config;
    QTemporaryDir files;
    std::unique_ptr<QApplication> qt;
    std::unique_ptr<CKotoamiApp> app;
    CMainFrame* frame = nullptr;
    CKotoamiDoc* doc = nullptr;
    CPrompt prompt;

    Program() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        static int argc = 1;
        static char name[] = "file_load_fuzzer";
        static char* argv[] = {name, nullptr};
        qt = std::make_unique<QApplication>(argc, argv);
        SetUserPrompt(&prompt);
        app = std::make_unique<CKotoamiApp>();
        Check(app->InitInstance(), "the program did not start");
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        doc = dynamic_cast<CKotoamiDoc*>(frame->GetActiveDocument());
    }
    void Command(const char* name) {
        frame->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    }
    QString Path(const char* name) const {
        return QDir(files.path()).filePath(QString::fromLatin1(name));
    }
};

std::string Get(const QString& path) {
    std::ifstream in(QFile::encodeName(path).constData(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const QString& path, std::string_view bytes) {
    std::ofstream out(QFile::encodeName(path).constData(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out), "cannot write the input file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program* program = new Program;
    Program& p = *program;
    fuzzing::FuzzInput input(data, size);
    const int nWordChk = input.Byte() & 1;
    const std::string bytes(input.Rest());
    if (g_nWordChk != nWordChk) p.Command("ID_WORDCHK");

    p.doc->SetModifiedFlag(false);
    p.Command("ID_FILE_NEW");  // so that the file is never the document's own
    const QString path = p.Path("input.txt");
    Put(path, bytes);
    Check(p.app->OpenDocumentFile(path), "the file did not open");
    Check(!p.doc->IsModified(), "a loaded file is modified");

    // Shown: the viewer holds the conversion of the editor's whole text.
    const QString text = g_pFirstView->GetText();
    kotoami::EngineText engine = EngineTextFromControlText(text);
    kotoami::CString converted(std::move(engine.bytes));
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;
    kotoami::ConvertTextLiteral(converted, g_nWordChk, rules);
    Check(g_pKotoamiView->GetText() == ControlTextFromEngine(converted.View(), engine.standIns),
          "the viewer does not show the conversion of the editor's text");

    // Saved back unedited: the same bytes, over whatever the file holds meanwhile.
    Put(path, "changed by another program");
    p.Command("ID_FILE_SAVE");
    Check(Get(path) == bytes, "an unedited file was not saved back byte for byte");
    Check(!p.doc->IsModified(), "a saved file is modified");

    // The export writes the viewer's text in the document's encoding.
    p.prompt.next = p.Path("hiragana.txt");
    QFile::remove(p.prompt.next);
    p.Command("ID_FILE_SAVE_HIRAGANA");
    Check(Get(p.prompt.next) == p.doc->EncodeControlText(g_pKotoamiView->GetText(),
                                                         p.doc->GetEncoding(), p.doc->HasUtf8Bom(),
                                                         nullptr),
          "the export does not hold the viewer's text");
    Check(g_pFirstView->GetText() == text && !p.doc->IsModified(),
          "the export changed the document");

    // Edited at the end, then saved: everything before the edit as it was.
    g_pFirstView->moveCursor(QTextCursor::End);
    g_pFirstView->insertPlainText(QStringLiteral("a"));
    if (!p.doc->IsModified()) return 0;  // the text was at the editor's limit
    p.Command("ID_FILE_SAVE");
    const std::string standard = p.doc->GetEncoding() == TextEncoding::ShiftJis
                                     ? kotoami::Utf16ToCp932(kotoami::Cp932ToUtf16(bytes))
                                     : bytes;
    Check(Get(path) == standard + "a", "an edit at the end changed the bytes before it");
    return 0;
}
