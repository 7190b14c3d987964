// The document's File commands and the hiragana export, driven through the real menus of the
// main window, with the questions and dialogs answered by the FakePrompt.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QTest>
#include <algorithm>

#include "FileTestSupport.h"
#include "HiraganaExport.h"
#include "TextBridge.h"
#include "WindowFixture.h"

using filetest::AsUnprivileged;
using filetest::Exists;
using filetest::FailingFileOps;
using filetest::Folder;
using filetest::Get;
using filetest::Put;

namespace {

// One main window per test, as a start without arguments makes it; every question and dialog
// answered as the test foresaw.
class DocumentTest : public WindowFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.IsValid());
        WindowFixture::SetUp();
    }
    void TearDown() override {
        EXPECT_EQ(prompt.unanswered, 0) << "a question or dialog the test did not foresee";
        WindowFixture::TearDown();
    }

    // Types at the end of the text, as the user would after a click there.
    void TypeAtEnd(const QString& keys) {
        editor->moveCursor(QTextCursor::End);
        Type(keys);
    }
    QString P(const char* name) const { return m_folder.Path(QString::fromUtf8(name)); }

    Folder m_folder;
};

// ---------------------------------------------------------------------------------------------
// Open and Save

TEST_F(DocumentTest, UneditedFilesComeBackByteForByte) {
    const std::pair<const char*, std::string> files[] = {
        {"lf.txt", "ka\nki\nku"},
        {"cr.txt", "ka\rki\r\n"},                     // CR style; the CR LF stays as it is
        {"nul.txt", std::string("ka\0ki\r\n", 7)},    // nothing after the 0 byte is lost
        {"sjis.txt", "\x82\xa0\x83\x41 ka\r\n\x81"},  // Shift-JIS with a lone lead byte
        // Codes of characters that have two: 髙 and ⅰ in the IBM rows, 纊 in the NEC-selected.
        {"ibm.txt", "\xfb\xfc\x8b\xb4 \xfa\x40 \xed\x40 ka"},
        {"utf8.txt", "\xef\xbb\xbf\xe3\x81\x82 ka\n"},  // UTF-8 with BOM
        {"empty.txt", ""},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Put(P(name), bytes));
        ASSERT_TRUE(app->OpenDocumentFile(P(name)));
        EXPECT_EQ(doc->GetTitle(), QString::fromUtf8(name));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(ShownTitle(frame), QString::fromUtf8(name) + " - Kotoami");
        ASSERT_TRUE(Put(P(name), "changed by another program"));
        Command("ID_FILE_SAVE");
        EXPECT_EQ(Get(P(name)), bytes);
    }
    EXPECT_TRUE(prompt.messages.empty());
    // The converted text shows the whole file, past the 0 byte too.
    ASSERT_TRUE(app->OpenDocumentFile(P("nul.txt")));
    EXPECT_TRUE(ViewerText().startsWith(QStringLiteral("か")));
    EXPECT_TRUE(ViewerText().contains(QStringLiteral("き")));
}

TEST_F(DocumentTest, AnEditKeepsEveryCharacterTheControlCouldTurnIntoALineBreak) {
    // Before, the first edit anywhere turned each of the first three into a line break.
    struct Case {
        const char* what;
        const char* utf8;
        bool marked;  // held by a reserved code point in the editor, shown marked
    };
    const Case cases[] = {
        {"paragraph separator U+2029", "\xe2\x80\xa9", true},
        {"noncharacter U+FDD0", "\xef\xb7\x90", true},
        {"noncharacter U+FDD1", "\xef\xb7\x91", true},
        {"line separator U+2028", "\xe2\x80\xa8", false},
        {"line tabulation U+000B", "\x0b", false},
        {"form feed U+000C", "\x0c", false},
        {"next line U+0085", "\xc2\x85", false},
        {"zero width no-break space U+FEFF", "\xef\xbb\xbf", false},
        {"object replacement U+FFFC", "\xef\xbf\xbc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = std::string("\xe3\x81\x82ka") + c.utf8 + "ki\nku" + c.utf8;
        ASSERT_TRUE(Put(P("doc.txt"), bytes));
        ASSERT_TRUE(app->OpenDocumentFile(P("doc.txt")));
        EXPECT_EQ(editor->document()->blockCount(), 2);
        const QString text = editor->GetText();
        EXPECT_EQ(std::count_if(text.begin(), text.end(),
                                [](QChar ch) { return IsMarkedCodePoint(ch.unicode()); }),
                  c.marked ? 2 : 0);
        // The converter sees the character as one that stops nothing: ka and ki convert.
        EXPECT_TRUE(ViewerText().startsWith(QStringLiteral("あか"))) << ViewerText().toStdString();
        EXPECT_TRUE(ViewerText().contains(QStringLiteral("き")));
        // The export writes the character itself, as the converted text holds it.
        prompt.QueueFile(P("out.txt"));
        if (QFileInfo::exists(P("out.txt"))) prompt.QueueAnswer(MsgResult::Yes);
        Command("ID_FILE_SAVE_HIRAGANA");
        EXPECT_EQ(Get(P("out.txt")), std::string("\xe3\x81\x82\xe3\x81\x8b") + c.utf8 +
                                         "\xe3\x81\x8d\n\xe3\x81\x8f" + c.utf8);
        editor->moveCursor(QTextCursor::End);
        Type("a");
        Command("ID_FILE_SAVE");
        EXPECT_EQ(Get(P("doc.txt")), bytes + "a");
        app->OpenDocumentFile(QString());
    }
    for (const MessageRequest& m : prompt.messages)
        EXPECT_EQ(m.text, "out.txt は既に存在します。\n上書きしますか?");
}

TEST_F(DocumentTest, SaveOfANewDocumentAsksForANameAndKeepsItAsTyped) {
    TypeAtEnd("ka\r");
    TypeAtEnd("ki");
    EXPECT_TRUE(doc->IsModified());
    prompt.QueueFile(P("memo"));
    Command("ID_FILE_SAVE");
    ASSERT_EQ(prompt.fileDialogs.size(), 1u);
    const FileDialogRequest& dialog = prompt.fileDialogs[0];
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.title, "名前を付けて保存");
    EXPECT_EQ(dialog.initialName, "無題.txt");
    EXPECT_EQ(dialog.directory, QDir::homePath());  // no file, no folder used before
    ASSERT_EQ(dialog.filters.size(), 2);
    EXPECT_EQ(dialog.filters[0],
              qMakePair(QStringLiteral("テキスト文書(*.txt)"), QStringLiteral("*.txt")));
    EXPECT_EQ(dialog.filters[1].first, "すべてのﾌｧｲﾙ (*.*)");
    EXPECT_EQ(dialog.filters[1].second, "*");  // "*.*" would hide "memo"
    EXPECT_EQ(dialog.selectedFilter, 0);
    // A new document is UTF-8 with LF line breaks; a name typed without an extension gets
    // ".txt" under the text documents' filter.
    EXPECT_EQ(Get(P("memo.txt")), "ka\nki");
    EXPECT_FALSE(Exists(P("memo")));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), P("memo.txt"));
    EXPECT_EQ(doc->GetTitle(), "memo.txt");

    // Save As onto an existing file asks first (the name completed before the question); No
    // asks for another name.
    ASSERT_TRUE(Put(P("other.txt"), "keep"));
    prompt.Clear();
    prompt.QueueFile(P("other"));
    prompt.QueueAnswer(MsgResult::No);
    prompt.QueueFileCancel();
    Command("ID_FILE_SAVE_AS");
    EXPECT_EQ(MessageTexts(), QStringList({"other.txt は既に存在します。\n上書きしますか?"}));
    EXPECT_EQ(prompt.fileDialogs.size(), 2u);
    EXPECT_EQ(prompt.fileDialogs[0].initialName, P("memo.txt"));  // the document's own path
    EXPECT_EQ(Get(P("other.txt")), "keep");
    EXPECT_EQ(doc->GetPathName(), P("memo.txt"));

    // Under all files the name stays as typed; a document of another kind starts there.
    prompt.Clear();
    prompt.QueueFile(P("README"), 1);
    Command("ID_FILE_SAVE_AS");
    EXPECT_EQ(Get(P("README")), "ka\nki");
    prompt.Clear();
    prompt.QueueFileCancel();
    Command("ID_FILE_SAVE_AS");
    ASSERT_EQ(prompt.fileDialogs.size(), 1u);
    EXPECT_EQ(prompt.fileDialogs[0].selectedFilter, 1);
}

TEST_F(DocumentTest, FileDialogsStartInTheDocumentsFolderElseTheLastOneElseHome) {
    ASSERT_TRUE(QDir().mkdir(P("a")));
    ASSERT_TRUE(QDir().mkdir(P("b")));
    ASSERT_TRUE(Put(P("a/memo.txt"), "ka"));
    ASSERT_TRUE(Put(P("b/other"), "ki"));
    // Open of an untitled document, nothing used before: home.
    prompt.QueueFile(P("a/memo.txt"));
    Command("ID_FILE_OPEN");
    ASSERT_EQ(prompt.fileDialogs.size(), 1u);
    EXPECT_EQ(prompt.fileDialogs[0].directory, QDir::homePath());
    EXPECT_EQ(prompt.fileDialogs[0].filters.value(0).second, "*");
    // With a document: its folder, for Open and for the export, which suggests its name.
    prompt.QueueFile(P("b/other"));
    Command("ID_FILE_OPEN");
    prompt.QueueFileCancel();
    Command("ID_FILE_SAVE_HIRAGANA");
    ASSERT_EQ(prompt.fileDialogs.size(), 3u);
    EXPECT_EQ(prompt.fileDialogs[1].directory, P("a"));
    EXPECT_EQ(prompt.fileDialogs[2].directory, P("b"));
    EXPECT_EQ(prompt.fileDialogs[2].initialName, P("b/other-hiragana.txt"));
    // Untitled again: the folder of the last dialog, kept in the settings.
    Command("ID_FILE_NEW");
    prompt.QueueFileCancel();
    prompt.QueueFileCancel();
    Command("ID_FILE_OPEN");
    Command("ID_FILE_SAVE_HIRAGANA");
    ASSERT_EQ(prompt.fileDialogs.size(), 5u);
    EXPECT_EQ(prompt.fileDialogs[3].directory, P("b"));
    EXPECT_EQ(prompt.fileDialogs[4].initialName, P("b/hiragana.txt"));
    EXPECT_EQ(QSettings(TestSettingsFile(), QSettings::IniFormat).value("FileDialog/LastFolder"),
              P("b"));
}

TEST(HiraganaExportName, DashHiraganaBeforeTheExtension) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/u/memo.txt", "memo-hiragana.txt"},
        {"/home/u/memo", "memo-hiragana.txt"},
        {"/home/u/mail.2024.txt", "mail.2024-hiragana.txt"},
        {"/home/u/.notes", ".notes-hiragana.txt"},
        {"", "hiragana.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SuggestedHiraganaName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
    }
}

TEST_F(DocumentTest, SizeLimitAndTheFreshDocumentAfterIt) {
    ASSERT_TRUE(Put(P("limit"), std::string(kMaxTextBytes, 'a')));
    ASSERT_TRUE(Put(P("over"), std::string(kMaxTextBytes + 1, 'a')));
    ASSERT_TRUE(app->OpenDocumentFile(P("limit")));
    EXPECT_EQ(editor->GetText().size(), static_cast<qsizetype>(kMaxTextBytes));

    prompt.QueueAnswer(MsgResult::Ok);
    EXPECT_FALSE(app->OpenDocumentFile(P("over")));
    EXPECT_EQ(MessageTexts(), QStringList({"ﾌｧｲﾙが大きすぎて開けません。"}));
    EXPECT_EQ(prompt.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompt.messages[0].caption, "Kotoami");
    EXPECT_EQ(doc->GetTitle(), "無題");
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(editor->GetText().isEmpty());
    EXPECT_TRUE(ViewerText().isEmpty());
    EXPECT_EQ(editor->m_strText.GetLength(), 0);
}

TEST_F(DocumentTest, OpenFailuresAndReopeningTheOwnFile) {
    ASSERT_TRUE(Put(P("doc.txt"), "ka"));
    ASSERT_TRUE(app->OpenDocumentFile(P("doc.txt")));
    TypeAtEnd("ki");
    ASSERT_TRUE(Put(P("doc.txt"), "changed elsewhere"));
    // The document's own file: no question, no reload, still modified.
    EXPECT_TRUE(app->OpenDocumentFile(P("doc.txt")));
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(editor->GetText(), "kaki");
    EXPECT_TRUE(doc->IsModified());

    // A recent-file entry whose file has gone: the question first, then the message with the
    // full path; the document stays as it was.
    prompt.QueueAnswer(MsgResult::No);
    prompt.QueueAnswer(MsgResult::Ok);
    EXPECT_FALSE(app->OpenDocumentFile(P("gone.txt")));
    EXPECT_EQ(MessageTexts(), QStringList({"doc.txt への変更を保存しますか?",
                                           P("gone.txt") + " が見つかりませんでした。"}));
    EXPECT_EQ(prompt.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(editor->GetText(), "kaki");
    EXPECT_EQ(doc->GetPathName(), P("doc.txt"));
    EXPECT_TRUE(doc->IsModified());

    // Cancel at the question before an Open from the menu: the chosen file is not loaded.
    ASSERT_TRUE(Put(P("second.txt"), "ku"));
    prompt.Clear();
    prompt.QueueFile(P("second.txt"));
    prompt.QueueAnswer(MsgResult::Cancel);
    Command("ID_FILE_OPEN");
    ASSERT_EQ(prompt.fileDialogs.size(), 1u);
    EXPECT_EQ(prompt.fileDialogs[0].title, "開く");
    EXPECT_FALSE(prompt.fileDialogs[0].save);
    EXPECT_EQ(editor->GetText(), "kaki");

    // The Open dialog insists on an existing file.
    prompt.Clear();
    prompt.QueueAnswer(MsgResult::Ok);
    prompt.QueueAnswer(MsgResult::No);
    prompt.QueueFile(P("nothing"));
    prompt.QueueFile(P("second.txt"));
    Command("ID_FILE_OPEN");
    EXPECT_EQ(prompt.fileDialogs.size(), 2u);
    EXPECT_EQ(MessageTexts().front(), P("nothing") + " が見つかりませんでした。");
    EXPECT_EQ(editor->GetText(), "ku");
    EXPECT_EQ(ViewerText(), "く");
}

TEST_F(DocumentTest, UndoBackToTheSavedTextStillAsks) {
    ASSERT_TRUE(Put(P("doc.txt"), "ka"));
    ASSERT_TRUE(app->OpenDocumentFile(P("doc.txt")));
    TypeAtEnd("i");
    Command("ID_EDIT_UNDO");
    EXPECT_EQ(editor->GetText(), "ka");
    EXPECT_TRUE(doc->IsModified());
    // The session manager's quit request asks; Cancel keeps the program running.
    prompt.QueueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(frame->OnQueryEndSession());
    EXPECT_EQ(MessageTexts(), QStringList({"doc.txt への変更を保存しますか?"}));
    EXPECT_EQ(prompt.messages[0].icon, MsgIcon::Exclamation);
    // Yes saves first.
    prompt.QueueAnswer(MsgResult::Yes);
    TypeAtEnd("ki");
    EXPECT_TRUE(frame->OnQueryEndSession());
    EXPECT_EQ(Get(P("doc.txt")), "kaki");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentTest, SaveFallsBackToSaveAsWhenTheFileIsGoneOrReadOnly) {
    ASSERT_TRUE(Put(P("gone.txt"), "ka"));
    ASSERT_TRUE(app->OpenDocumentFile(P("gone.txt")));
    ASSERT_TRUE(QFile::remove(P("gone.txt")));
    prompt.QueueFileCancel();
    Command("ID_FILE_SAVE");
    ASSERT_EQ(prompt.fileDialogs.size(), 1u);
    EXPECT_EQ(prompt.fileDialogs[0].initialName, P("gone.txt"));
    EXPECT_FALSE(Exists(P("gone.txt")));

    ASSERT_TRUE(Put(P("ro.txt"), "ka", 0444));
    ASSERT_TRUE(app->OpenDocumentFile(P("ro.txt")));
    prompt.Clear();
    prompt.QueueFile(P("copy.txt"));
    {
        AsUnprivileged user;  // root may write any file
        ASSERT_TRUE(user.Active());
        Command("ID_FILE_SAVE");
    }
    EXPECT_EQ(prompt.fileDialogs.size(), 1u);
    EXPECT_EQ(Get(P("ro.txt")), "ka");
    EXPECT_EQ(Get(P("copy.txt")), "ka");
    EXPECT_EQ(doc->GetPathName(), P("copy.txt"));
}

TEST_F(DocumentTest, FailedSaveKeepsFileAndDocument) {
    ASSERT_TRUE(Put(P("doc.txt"), "old"));
    ASSERT_TRUE(app->OpenDocumentFile(P("doc.txt")));
    TypeAtEnd("ka");
    {
        FailingFileOps ops(FailingFileOps::Call::Write, ENOSPC);
        prompt.QueueAnswer(MsgResult::Ok);
        Command("ID_FILE_SAVE");
    }
    EXPECT_EQ(MessageTexts(),
              QStringList({P("doc.txt") + " へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"}));
    EXPECT_EQ(prompt.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(Get(P("doc.txt")), "old");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(m_folder.Names(), QStringList({"doc.txt"}));
}

TEST_F(DocumentTest, CharactersShiftJisCannotHoldAreNeverDroppedSilently) {
    ASSERT_TRUE(Put(P("doc.txt"), "ka\r\n\x82\xa0"));  // あ: a Shift-JIS file
    ASSERT_TRUE(app->OpenDocumentFile(P("doc.txt")));
    TypeAtEnd(QStringLiteral("é"));
    prompt.QueueAnswer(MsgResult::Cancel);
    Command("ID_FILE_SAVE");
    EXPECT_EQ(MessageTexts(),
              QStringList({"doc.txt には Shift-JIS で保存できない文字が含まれています。\n"
                           "UTF-8 で保存しますか?"}));
    EXPECT_EQ(prompt.messages[0].buttons, MsgButtons::YesCancel);
    EXPECT_EQ(Get(P("doc.txt")), "ka\r\n\x82\xa0");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetEncoding(), TextEncoding::ShiftJis);

    prompt.QueueAnswer(MsgResult::Yes);
    Command("ID_FILE_SAVE");
    EXPECT_EQ(Get(P("doc.txt")), "ka\r\n\xe3\x81\x82\xc3\xa9");
    EXPECT_EQ(doc->GetEncoding(), TextEncoding::Utf8);
    // From then on UTF-8 without asking.
    prompt.Clear();
    TypeAtEnd("a");
    Command("ID_FILE_SAVE");
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_EQ(Get(P("doc.txt")),
              "ka\r\n\xe3\x81\x82\xc3\xa9"
              "a");
}

// ---------------------------------------------------------------------------------------------
// Hiragana export

TEST_F(DocumentTest, ExportWritesTheConvertedTextUnderItsOwnRules) {
    TypeAtEnd("ka ki\rABC");
    // Cancel: nothing written, nothing said.
    prompt.QueueFileCancel();
    Command("ID_FILE_SAVE_HIRAGANA");
    ASSERT_EQ(prompt.fileDialogs.size(), 1u);
    const FileDialogRequest& dialog = prompt.fileDialogs[0];
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.title, "ひらがな変換して保存");
    EXPECT_EQ(dialog.initialName, QDir::home().filePath("hiragana.txt"));
    ASSERT_EQ(dialog.filters.size(), 2);
    EXPECT_EQ(dialog.filters[0],
              qMakePair(QStringLiteral("テキスト文書(*.txt)"), QStringLiteral("*.txt")));
    EXPECT_EQ(dialog.filters[1],
              qMakePair(QStringLiteral("すべてのファイル(*.*)"), QStringLiteral("*")));
    EXPECT_EQ(dialog.selectedFilter, 0);
    EXPECT_TRUE(m_folder.Names().isEmpty());

    // A name without extension gets ".txt"; the bytes are the converted text in the new
    // document's UTF-8 with LF.
    prompt.QueueFile(P("memo"));
    Command("ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(Get(P("memo.txt")), "\xe3\x81\x8b \xe3\x81\x8d\nABC");  // か き / ABC
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_TRUE(doc->IsModified());  // the export leaves the document alone
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    // Under all files the name stays as typed.
    prompt.QueueFile(P("plain"), 1);
    Command("ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(Get(P("plain")), Get(P("memo.txt")));

    // An existing file: the question; Yes replaces it as a whole.
    ASSERT_TRUE(Put(P("old.txt"), std::string(100, 'x')));
    prompt.QueueFile(P("old.txt"));
    prompt.QueueAnswer(MsgResult::Yes);
    Command("ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(MessageTexts(), QStringList({"old.txt は既に存在します。\n上書きしますか?"}));
    EXPECT_EQ(prompt.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompt.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(Get(P("old.txt")), Get(P("memo.txt")));
}

TEST_F(DocumentTest, ExportKeepsTheDocumentsEncodingAndLineEnds) {
    ASSERT_TRUE(Put(P("doc.txt"), "\x82\xa0ka\nki"));  // あka, LF: a Shift-JIS document
    ASSERT_TRUE(app->OpenDocumentFile(P("doc.txt")));
    prompt.QueueFile(P("doc.txt"));  // onto the document's own file
    prompt.QueueAnswer(MsgResult::Yes);
    Command("ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(Get(P("doc.txt")), "\x82\xa0\x82\xa9\n\x82\xab");
    EXPECT_FALSE(doc->IsModified());  // the document does not notice
    Command("ID_FILE_SAVE");
    EXPECT_EQ(Get(P("doc.txt")), "\x82\xa0ka\nki");  // and a later Save writes the romaji back

    // ASCII bytes only: UTF-8, whatever the line ends, so the export is UTF-8 too.
    ASSERT_TRUE(Put(P("ascii.txt"), "ka\r\nki"));
    ASSERT_TRUE(app->OpenDocumentFile(P("ascii.txt")));
    EXPECT_EQ(doc->GetEncoding(), TextEncoding::Utf8);
    prompt.QueueFile(P("ascii-out.txt"));
    Command("ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(Get(P("ascii-out.txt")), "\xe3\x81\x8b\r\n\xe3\x81\x8d");

    ASSERT_TRUE(Put(P("utf8.txt"), "\xe3\x81\x82 ka\r\n"));
    ASSERT_TRUE(app->OpenDocumentFile(P("utf8.txt")));
    prompt.Clear();
    prompt.QueueFile(P("out.txt"));
    Command("ID_FILE_SAVE_HIRAGANA");
    EXPECT_EQ(Get(P("out.txt")), "\xe3\x81\x82 \xe3\x81\x8b\r\n");  // あ か in UTF-8
}

TEST_F(DocumentTest, ExportFailuresShowTheStopIcon) {
    TypeAtEnd("ka");
    ASSERT_TRUE(QDir().mkdir(P("locked")));
    ASSERT_EQ(::chmod(QFile::encodeName(P("locked")).constData(), 0555), 0);
    prompt.QueueFile(P("locked/out.txt"));
    prompt.QueueAnswer(MsgResult::Ok);
    {
        AsUnprivileged user;
        ASSERT_TRUE(user.Active());
        Command("ID_FILE_SAVE_HIRAGANA");
    }
    EXPECT_EQ(MessageTexts(), QStringList({P("locked/out.txt") + " へのｱｸｾｽは拒否されました。"}));
    EXPECT_EQ(prompt.messages[0].icon, MsgIcon::Stop);
    EXPECT_EQ(prompt.messages[0].caption, "Kotoami");

    // A full disk while replacing: the old file stays whole.
    ASSERT_TRUE(Put(P("old.txt"), "old"));
    prompt.Clear();
    prompt.QueueFile(P("old.txt"));
    prompt.QueueAnswer(MsgResult::Yes);
    {
        FailingFileOps ops(FailingFileOps::Call::Write, ENOSPC);
        prompt.QueueAnswer(MsgResult::Ok);
        Command("ID_FILE_SAVE_HIRAGANA");
    }
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[1].text, P("old.txt") + " へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
    EXPECT_EQ(prompt.messages[1].icon, MsgIcon::Stop);
    EXPECT_EQ(Get(P("old.txt")), "old");
}

}  // namespace
