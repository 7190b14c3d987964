// The window under thousands of random user actions: typing, pasting long texts (Japanese prose
// and long words without delimiters among them, and long lines), Undo, the word-check option,
// New, Open, Save, the export and F6. After every action the viewer must show the conversion of
// the editor's whole text (the literal converter's, for texts it can do quickly) and neither pane
// may hold a block longer than a chunk, and after every save the file must hold exactly the
// editor's text, the export exactly the viewer's; a file of another program (among its
// characters those the editor holds by reserved code points) edited at one place comes back
// with only that change. The actions come from a fixed seed, so a failure repeats; its message
// names the seed and the action.
//
// KOTOAMI_SOAK_ACTIONS (default 2000) and KOTOAMI_SOAK_SECONDS (default 25) bound the run;
// KOTOAMI_SOAK_SEED picks another sequence.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>
#include <utility>

#include "CFirstView.h"
#include "CKotoamiApp.h"
#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "CMainFrame.h"
#include "ConvertTextLiteral.h"
#include "Converter.h"
#include "FakePrompt.h"
#include "FileTestSupport.h"
#include "GuiTest.h"
#include "TextBridge.h"
#include "WindowFixture.h"

namespace {

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    const long n = std::strtol(text, nullptr, 10);
    return n > 0 ? n : fallback;
}

// What the user types and pastes: romaji with its delimiters, kana and kanji, half-width
// katakana, and characters Shift-JIS cannot hold.
const QString kPieces[] = {
    "ka", "shi", "tsu",  "n",  "nn", "kya", "tte", "xtu", "a", "i", "u",
    "e",  "o",   "q",    "x",  "KA", "Shi", " ",   ",",   "(", ")", "\n",
    "\n", "あ",  "漢字", "ｶﾅ", "ﾟｱ", "é",   "😀",   "〜",  "1",
};

QString RandomText(std::mt19937& rng, int pieces) {
    QString text;
    for (int i = 0; i < pieces; ++i) text += kPieces[rng() % std::size(kPieces)];
    return text;
}

// A run without any delimiter, as long as asked: Japanese prose without spaces or line breaks,
// or one word of romaji and kana.
QString LongRun(std::mt19937& rng, int characters) {
    static const QString prose = QStringLiteral(
        "あいうかきくさしすたちつなにのはまやらりるわん漢字会議東京アカサ、。「」ｶﾅ");
    const char* const syllables[] = {"ka", "shi", "tsu", "no", "kyo", "nn"};
    const bool word = rng() % 2 == 0;
    QString text;
    while (text.size() < characters) {
        if (word && rng() % 2 == 0)
            text += QLatin1String(syllables[rng() % std::size(syllables)]);
        else
            text += prose[static_cast<qsizetype>(rng() % prose.size())];
    }
    return text;
}

// The viewer's text as the conversion of the editor's text should give it.
QString Expected(const QString& editorText) {
    kotoami::EngineText engine = EngineTextFromControlText(editorText);
    kotoami::CString text(std::move(engine.bytes));
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;
    if (text.GetLength() <= 4096)
        kotoami::ConvertTextLiteral(text, g_nWordChk, rules);
    else
        kotoami::ConvertText(text, g_nWordChk, rules);
    return ControlTextFromEngine(text.View(), engine.standIns);
}

// The text of file bytes in an encoding, as the editor would hold it.
QString Decoded(const std::string& bytes, TextEncoding encoding, bool bom) {
    const LineEnd style = DetectLineEnd(bytes);
    if (encoding == TextEncoding::ShiftJis) return ControlTextFromCp932(bytes, style);
    const DecodedText d = DecodeText(bytes);
    EXPECT_EQ(d.encoding, TextEncoding::Utf8);  // UTF-8 that holds only ASCII included
    EXPECT_EQ(d.utf8Bom, bom);
    return ControlTextFromUnicode(d.text, DetectLineEnd(d.text));
}

class Soak : public WindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.IsValid());
        WindowFixture::SetUp();
    }

    // Answers for a command that may ask to save the changes first: No, keep going.
    void AnswerSaveChanges() {
        if (doc->IsModified()) prompt.QueueAnswer(MsgResult::No);
    }
    // A Shift-JIS document with a character it cannot hold asks for UTF-8 on saving: Yes.
    void AnswerUtf8Question() {
        std::size_t lost = 0;
        doc->EncodeControlText(editor->GetText(), doc->GetEncoding(), doc->HasUtf8Bom(), &lost);
        if (doc->GetEncoding() == TextEncoding::ShiftJis && lost > 0)
            prompt.QueueAnswer(MsgResult::Yes);
    }
    QString NewPath() {
        return m_folder.Path(QStringLiteral("file%1.txt").arg(m_saved.size() + m_exports++));
    }

    void CheckSaved(const QString& path) {
        const std::string bytes = filetest::Get(path);
        const QString text = editor->GetText();
        EXPECT_EQ(bytes,
                  doc->EncodeControlText(text, doc->GetEncoding(), doc->HasUtf8Bom(), nullptr));
        EXPECT_EQ(Decoded(bytes, doc->GetEncoding(), doc->HasUtf8Bom()), text);
        EXPECT_FALSE(doc->IsModified());
        m_saved.push_back(path);
    }

    void Act(std::mt19937& rng, int kind) {
        switch (kind) {
            case 0:
            case 1:
            case 2:
            case 3: {  // type a few characters at a random place
                // A place between two characters, as the user can put the cursor: never between the
                // halves of a surrogate pair.
                const QString before = editor->GetText();
                auto at = static_cast<int>(rng() % (before.size() + 1));
                if (at > 0 && at < before.size() && before[at - 1].isHighSurrogate() &&
                    before[at].isLowSurrogate())
                    ++at;
                editor->SetCaret(at);
                // One key event per piece, so that a character outside the BMP arrives whole.
                for (int i = 1 + static_cast<int>(rng() % 4); i > 0; --i) {
                    const QString& piece = kPieces[rng() % std::size(kPieces)];
                    if (piece == u"\n")
                        Type(piece);
                    else
                        Commit(piece);
                }
                break;
            }
            case 4: {  // paste a long text, a long run without delimiters, or a long line
                const int pieces = rng() % 8 == 0 ? 40000 : 1 + static_cast<int>(rng() % 3000);
                QString text = rng() % 3 == 0 ? LongRun(rng, 2 * pieces) : RandomText(rng, pieces);
                if (rng() % 4 == 0) text.replace(u'\n', u' ');
                Paste(text);
                break;
            }
            case 5:
            case 6:
                Command("ID_EDIT_UNDO");
                break;
            case 7:
                Command("ID_WORDCHK");
                break;
            case 8:
                AnswerSaveChanges();
                Command("ID_FILE_NEW");
                EXPECT_TRUE(editor->GetText().isEmpty());
                break;
            case 9: {  // open a file saved before
                if (m_saved.empty()) break;
                const QString path = m_saved[rng() % m_saved.size()];
                if (path != doc->GetPathName()) AnswerSaveChanges();
                const std::string bytes = filetest::Get(path);
                const bool own = path == doc->GetPathName();
                prompt.QueueFile(path);
                Command("ID_FILE_OPEN");
                if (!own) {
                    EXPECT_EQ(doc->GetPathName(), path);
                    EXPECT_EQ(Decoded(bytes, doc->GetEncoding(), doc->HasUtf8Bom()),
                              editor->GetText());
                }
                break;
            }
            case 10: {  // Save, or Save As under a new name
                const bool as = doc->GetPathName().isEmpty() || rng() % 3 == 0;
                AnswerUtf8Question();
                const QString path = as ? NewPath() : doc->GetPathName();
                if (as) prompt.QueueFile(path);
                Command(as ? "ID_FILE_SAVE_AS" : "ID_FILE_SAVE");
                CheckSaved(path);
                break;
            }
            case 11: {  // export
                const QString path = NewPath();
                prompt.QueueFile(path);
                const bool modified = doc->IsModified();
                // Characters Shift-JIS cannot hold: the question, Yes, and the file is UTF-8.
                std::size_t lost = 0;
                doc->EncodeControlText(viewer->GetText(), doc->GetEncoding(), doc->HasUtf8Bom(),
                                       &lost);
                const bool toUtf8 = doc->GetEncoding() == TextEncoding::ShiftJis && lost > 0;
                if (toUtf8) prompt.QueueAnswer(MsgResult::Yes);
                const TextEncoding encoding = toUtf8 ? TextEncoding::Utf8 : doc->GetEncoding();
                const bool bom = !toUtf8 && doc->HasUtf8Bom();
                Command("ID_FILE_SAVE_HIRAGANA");
                EXPECT_EQ(Decoded(filetest::Get(path), encoding, bom), viewer->GetText());
                EXPECT_EQ(doc->IsModified(), modified);
                break;
            }
            case 13: {  // a file of another program, edited at one place and saved
                // UTF-8 made of pieces that each give a known number of editor characters: the
                // characters the editor holds by reserved code points among them.
                static const std::pair<std::string_view, int> kFilePieces[] = {
                    {"ka", 2},           {"shi ", 4},         {"\n", 1},
                    {"\xe2\x80\xa9", 1}, {"\xef\xb7\x90", 1}, {"\xef\xb7\x91", 1},
                    {"\xe2\x80\xa8", 1}, {"\xe3\x81\x82", 1}, {"\xf0\x9f\x98\x80", 2},
                    {"\x0c", 1},         {"\xc2\x85", 1},
                };
                const QString path = NewPath();
                const int count = 1 + static_cast<int>(rng() % 40);
                const int at = static_cast<int>(rng() % (count + 1));
                std::string before, after;
                int position = 0;
                for (int i = 0; i < count; ++i) {
                    const auto& [bytes, length] = kFilePieces[rng() % std::size(kFilePieces)];
                    (i < at ? before : after).append(bytes);
                    if (i < at) position += length;
                }
                // One non-ASCII piece at least, so that the file reads as UTF-8.
                after += "\xe2\x80\xa9";
                ASSERT_TRUE(filetest::Put(path, before + after));
                AnswerSaveChanges();
                prompt.QueueFile(path);
                Command("ID_FILE_OPEN");
                ASSERT_EQ(doc->GetPathName(), path);
                editor->SetCaret(position);
                QTest::keyClick(editor, 'u');
                Command("ID_FILE_SAVE");
                EXPECT_EQ(filetest::Get(path), before + "u" + after);
                m_saved.push_back(path);
                break;
            }
            default:  // F6: the other pane
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame,
                                Qt::Key_F6);
                break;
        }
    }

    filetest::Folder m_folder;
    std::vector<QString> m_saved;
    int m_exports = 0;
};

TEST_F(Soak, RandomUserActionsKeepViewerAndFilesExact) {
    const long actions = EnvNumber("KOTOAMI_SOAK_ACTIONS", 2000);
    const long seconds = EnvNumber("KOTOAMI_SOAK_SECONDS", 25);
    const auto seed = static_cast<unsigned>(EnvNumber("KOTOAMI_SOAK_SEED", 20260401));
    std::mt19937 rng(seed);
    QElapsedTimer clock;
    clock.start();
    long done = 0;
    for (; done < actions && clock.elapsed() < seconds * 1000; ++done) {
        // Keep the text well inside the editor's limit.
        if (editor->GetText().size() > 300000) {
            AnswerSaveChanges();
            Command("ID_FILE_NEW");
        }
        const int kind = static_cast<int>(rng() % 14);
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << ", action " << done << " (kind " << kind << ")");
        Act(rng, kind);
        ASSERT_EQ(viewer->GetText(), Expected(editor->GetText()));
        for (const CEditView* view :
             {static_cast<CEditView*>(editor), static_cast<CEditView*>(viewer)})
            for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
                ASSERT_LE(b.length() - 1, CEditView::kChunkMax);
        ASSERT_EQ(prompt.unanswered, 0) << "a question the soak did not foresee";
        ASSERT_FALSE(HasFailure());
        prompt.Clear();
    }
    std::printf("%ld actions in %lld ms, %zu files saved\n", done,
                static_cast<long long>(clock.elapsed()), m_saved.size());
    EXPECT_GE(done, std::min(actions, 300L)) << "too few actions ran to call this a soak";
}

}  // namespace
