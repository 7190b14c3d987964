// The live view on long texts: after any edit anywhere the viewer shows the conversion of the
// editor's whole text, although only the part an edit reached is converted and replaced again;
// the viewer keeps its selection and shows the line the user types in where the editor does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <array>
#include <random>

#include "Converter.h"
#include "WindowFixture.h"

namespace {

// The viewer's text that the editor's text must give: the whole text converted at once; and the
// marks of both panes, the ranges of what stayed as typed in the whole text.
struct Expected {
    kotoami::CString converted;
    std::u32string standIns;
    QString viewer;
    std::vector<TextMark> editorMarks;
    std::vector<TextMark> viewerMarks;
};

Expected ConvertWhole(const QString& controlText) {
    kotoami::EngineText input = EngineTextFromControlText(controlText);
    Expected e;
    e.converted = kotoami::CString(std::move(input.bytes));
    kotoami::ConvertText(e.converted, g_nWordChk, {true, false});
    e.standIns = std::move(input.standIns);
    e.viewer = ControlTextFromEngine(e.converted.View(), e.standIns);
    // The ranges of the fast converter on the whole text at once.
    std::string converted;
    std::vector<kotoami::UnconvertedRange> ranges;
    const kotoami::EngineText again = EngineTextFromControlText(controlText);
    kotoami::ConvertBytes(again.bytes, g_nWordChk, {true, false}, converted, nullptr, &ranges);
    e.editorMarks = CLiveConversion::MarksOf(controlText, ranges, false);
    e.viewerMarks = CLiveConversion::MarksOf(e.viewer, ranges, true);
    return e;
}

// Pieces of text the random edits type and paste: romaji, capitals, delimiters, kana, a
// character CP932 cannot hold (a stand-in), one outside the BMP, a 0 byte, a lone lead byte,
// and a pair that is no character (it stops upper-casing in whole-text mode).
const char16_t* const kPieces[] = {
    u"ka", u"shi", u"n",          u"nn",     u"kk",     u"tsu",     u"kyo",  u"Tokyo",
    u"q",  u" ",   u",",          u"(",      u")",      u"\t",      u"123",  u"あ",
    u"カ", u"€",   u"\U0001F600", u"\uF700", u"\uF781", u"\uF785@", u"ｋａ",
};

QString Piece(std::mt19937& rng) {
    const char16_t* p =
        kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(rng)];
    return QString::fromUtf16(p);
}

// A piece that ends no word in word-check mode: no delimiter and no 0 byte.
QString PieceInsideWord(std::mt19937& rng) {
    for (;;) {
        const QString piece = Piece(rng);
        if (!piece.contains(u' ') && !piece.contains(u',') && !piece.contains(u'(') &&
            !piece.contains(u')') && !piece.contains(QChar(0xF700)))
            return piece;
    }
}

// Mail-like lines of romaji words, at most 72 columns, with (when asked) now and then one of
// the pieces. Every line but the last ends with a space.
QString LongText(std::mt19937& rng, int lines, bool pieces = true) {
    const char* const syllables[] = {"ka", "shi", "tsu", "no", "ha", "ri",
                                     "mo", "ga",  "kyo", "u",  "n",  "sa"};
    QString text;
    for (int l = 0; l < lines; ++l) {
        QString line;
        while (line.size() < 60) {
            const int n = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int i = 0; i < n; ++i)
                line += QLatin1String(syllables[std::uniform_int_distribution<int>(0, 11)(rng)]);
            if (pieces && std::uniform_int_distribution<int>(0, 15)(rng) == 0) line += Piece(rng);
            line += u' ';
        }
        text += line;
        if (l + 1 < lines) text += QChar(kLineBreak);
    }
    text.chop(1);  // the text itself ends in a word, where typing goes on
    return text;
}

// Japanese prose as it is pasted from a reply: kana, kanji and full-width punctuation, no ASCII
// space, in lines of 20 to 60 characters or (without lineBreaks) as one paragraph, which
// word-check mode takes as one word; now and then one of the pieces that end no word.
QString JapaneseText(std::mt19937& rng, int characters, bool lineBreaks) {
    static const QString chars = QStringLiteral(
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
        "ん"
        "がぎぐげござじずぜぞだでどばびぶべぼぱぴぷっゃゅょアイウエオカキクケコサシスセソタチツテト"
        "モ"
        "日本語漢字会議資料確認連絡予定東京大阪今後宜敷願申上、。「」・ー！？ｶﾅ");
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    QString text;
    int line = pick(20, 60);
    while (text.size() < characters) {
        text += chars[pick(0, static_cast<int>(chars.size()) - 1)];
        if (pick(0, 60) == 0) text += PieceInsideWord(rng);
        if (lineBreaks && --line == 0) {
            text += QChar(kLineBreak);
            line = pick(20, 60);
        }
    }
    return text;
}

// One word of some thousand characters, without any delimiter: romaji with letters no syllable
// takes (kept as typed in word-check mode), or (kana) romaji that converts, with hiragana in
// it (converted, until an edit leaves a capital in it); now and then one of the pieces that end
// no word.
QString LongWord(std::mt19937& rng, int characters, bool kana) {
    const char16_t* const syllables[] = {u"ka", u"shi", u"tsu", u"no", u"kyo", u"nn", u"Q", u"x"};
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    QString text;
    while (text.size() < characters) {
        text += QString::fromUtf16(syllables[pick(0, kana ? 5 : 7)]);
        if (kana && pick(0, 1) == 0) text += pick(0, 1) == 0 ? u'の' : u'漢';
        if (!kana && pick(0, 200) == 0) text += PieceInsideWord(rng);
    }
    return text;
}

// The same text with only every nth line break kept, the others spaces: lines of some
// thousands of characters.
QString LongLines(QString text, int n) {
    int breaks = 0;
    for (QChar& c : text)
        if (c == QChar(kLineBreak) && ++breaks % n != 0) c = u' ';
    return text;
}

// One word of some thousand ASCII letters: romaji syllables, N and NN before vowels and Y,
// doubled consonants, in either case, and (with consonants) now and then a run of consonants that
// no syllable takes.
QString AsciiWord(std::mt19937& rng, int characters, bool consonants) {
    const char16_t* const syllables[] = {u"ka", u"shi", u"tsu", u"no",  u"kyo", u"n",
                                         u"nn", u"nya", u"kki", u"tte", u"Ryu", u"O"};
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    QString text;
    while (text.size() < characters) {
        text += QString::fromUtf16(syllables[pick(0, 11)]);
        if (consonants && pick(0, 100) == 0)
            for (int i = pick(3, 40); i > 0; --i) text += QChar(u"xqkstnNy"[pick(0, 7)]);
    }
    return text;
}

class Live : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        g_nWordChk = 1;
    }

    // The editor's text as a loaded file, with the refresh that follows a load.
    void Load(const QString& text) {
        editor->SetText(text);
        editor->OnUpdate(nullptr, 0, nullptr);
    }

    void ExpectTrueToTheEditor() {
        const Expected e = ConvertWhole(editor->GetText());
        ASSERT_EQ(viewer->GetText(), e.viewer);
        ASSERT_EQ(editor->m_strText, e.converted);
        ASSERT_EQ(editor->m_strStandIns, e.standIns);
        ASSERT_EQ(Describe(editor->Marks()), Describe(e.editorMarks));
        ASSERT_EQ(Describe(viewer->Marks()), Describe(e.viewerMarks));
        // Neither pane holds a block that a change would have to lay out at length (lines
        // longer than that are held as several blocks).
        for (const CEditView* view :
             {static_cast<CEditView*>(editor), static_cast<CEditView*>(viewer)})
            for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
                ASSERT_LE(b.length() - 1, CEditView::kChunkMax) << "block " << b.blockNumber();
    }

    // In positions of the text.
    void PlaceCaret(int position, int anchor = -1) { editor->SetCaret(position, anchor); }

    void PlaceCaretOnLine(int line, int column = 0) {
        PlaceCaret(editor->LineStart(line) + column);
    }

    // An input method's commit of text at the editor's caret.
    void InputMethodCommit(const QString& text) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(editor, &commit);
    }

    // The first and the last line in the viewer's view.
    std::pair<int, int> ViewerLines() {
        const int bottom = viewer->viewport()->height() - 1;
        return {viewer->cursorForPosition(QPoint(0, 0)).blockNumber(),
                viewer->cursorForPosition(QPoint(0, bottom)).blockNumber()};
    }
};

}  // namespace

// The shapes of text the random edits start from, each long enough for several segments: mail-
// like romaji, also in lines of about 3,000 and 30,000 characters; Japanese prose without spaces,
// in lines and as one paragraph; one long word without any delimiter, kept as typed, or of
// romaji and kana that converts; one long word of ASCII letters alone, romaji that converts, or
// with runs of consonants. Lines longer than CEditView::kChunkMax are held as several blocks in
// both panes: edits at their ends, pastes and commits that create them, deletions and Undo that
// merge them.
enum class Shape {
    Mail,
    LongLines,
    JapaneseLines,
    JapaneseParagraph,
    LongWord,
    LongWordWithKana,
    AsciiWord,
    AsciiWordWithConsonants
};

struct Start {
    Shape shape;
    int wordChk;  // the mode the edits start in; they toggle it now and then
};

class LiveRandomEdits : public Live, public ::testing::WithParamInterface<Start> {};

TEST_P(LiveRandomEdits, KeepTheViewerTrueToTheEditor) {
    std::mt19937 rng(20240601);
    g_nWordChk = GetParam().wordChk;
    switch (GetParam().shape) {
        case Shape::Mail:
            Load(LongText(rng, 400));  // about 25,000 characters
            break;
        case Shape::LongLines:
            Load(LongLines(LongText(rng, 200), 50) + QChar(kLineBreak) +
                 LongLines(LongText(rng, 500), 1000));
            ASSERT_GT(editor->document()->blockCount(), editor->LineCount() + 30);
            break;
        case Shape::JapaneseLines:
            Load(JapaneseText(rng, 25000, true));
            break;
        case Shape::JapaneseParagraph:
            Load(JapaneseText(rng, 12000, false));
            break;
        case Shape::LongWord:
            Load(LongWord(rng, 12000, false));
            break;
        case Shape::LongWordWithKana:
            Load(LongWord(rng, 12000, true));
            break;
        case Shape::AsciiWord:
            Load(AsciiWord(rng, 12000, false));
            break;
        case Shape::AsciiWordWithConsonants:
            Load(AsciiWord(rng, 12000, true));
            break;
    }
    ExpectTrueToTheEditor();
    QAction* wordChk = frame->menuBar()->findChild<QAction*>(QStringLiteral("ID_WORDCHK"));
    ASSERT_NE(wordChk, nullptr);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); };
    for (int step = 0; step < 400; ++step) {
        const int length = editor->TextLength();
        const int op = pick(0, 10);
        SCOPED_TRACE(::testing::Message() << "step " << step << ", operation " << op);
        if (op == 9) {
            // Undo, or (less often) a toggle of the word-check option through its menu item.
            if (pick(0, 2) == 0)
                wordChk->trigger();
            else
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        } else {
            PlaceCaret(pick(0, length));
            switch (op) {
                case 0:
                case 1:
                case 2:
                    Commit(Piece(rng));
                    break;
                case 3:
                    QTest::keyClick(editor, Qt::Key_Return);
                    break;
                case 4:
                    QTest::keyClick(editor, Qt::Key_Backspace);
                    break;
                case 5:
                    QTest::keyClick(editor, Qt::Key_Delete);
                    break;
                case 10: {
                    // An input method's commit, now and then as long as a chunk.
                    QString commit = Piece(rng);
                    if (pick(0, 3) == 0)
                        while (commit.size() < CEditView::kChunkMax) commit += Piece(rng);
                    InputMethodCommit(commit);
                    break;
                }
                case 6: {
                    // A selection, up to a few hundred characters, deleted or typed over.
                    const int anchor = editor->CaretPosition();
                    PlaceCaret(std::min(length, anchor + pick(1, 300)), anchor);
                    if (pick(0, 1) == 0)
                        QTest::keyClick(editor, Qt::Key_Backspace);
                    else
                        Commit(Piece(rng));
                    break;
                }
                default: {
                    // Pasting several lines, or a part of a long line.
                    QString clip;
                    const bool longLine = pick(0, 3) == 0;
                    for (int i = longLine ? 600 : pick(1, 6); i > 0; --i)
                        clip += Piece(rng) + QChar(!longLine && pick(0, 2) == 0 ? u'\n' : u' ');
                    QApplication::clipboard()->setText(clip);
                    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                    break;
                }
            }
        }
        ExpectTrueToTheEditor();
    }
}

std::string StartName(const ::testing::TestParamInfo<Start>& start) {
    const char* const names[] = {
        "Mail",     "LongLines",        "JapaneseLines", "JapaneseParagraph",
        "LongWord", "LongWordWithKana", "AsciiWord",     "AsciiWordWithConsonants"};
    return std::string(names[static_cast<int>(start.param.shape)]) +
           (start.param.wordChk == 1 ? "WordCheck" : "WholeText");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LiveRandomEdits,
    ::testing::Values(Start{Shape::Mail, 1}, Start{Shape::LongLines, 1},
                      Start{Shape::JapaneseLines, 1}, Start{Shape::JapaneseLines, 0},
                      Start{Shape::JapaneseParagraph, 1}, Start{Shape::JapaneseParagraph, 0},
                      Start{Shape::LongWord, 1}, Start{Shape::LongWordWithKana, 1},
                      Start{Shape::LongWordWithKana, 0}, Start{Shape::AsciiWord, 1},
                      Start{Shape::AsciiWord, 0}, Start{Shape::AsciiWordWithConsonants, 1},
                      Start{Shape::AsciiWordWithConsonants, 0}),
    StartName);

TEST_F(Live, ACarryChangeReachesTheWholeRestOfTheText) {
    // Whole-text mode: a pair that is no character stops upper-casing for the rest of the text,
    // so every later segment converts differently; removing it brings them back.
    g_nWordChk = 0;
    std::mt19937 rng(7);
    Load(LongText(rng, 300, false));
    const QString before = viewer->GetText();
    PlaceCaretOnLine(1);
    Commit(QString::fromUtf16(u"\uF785@"));
    ExpectTrueToTheEditor();
    const QString stopped = viewer->GetText();
    EXPECT_NE(stopped.right(200), before.right(200));  // the last line is no longer converted
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    ExpectTrueToTheEditor();
    EXPECT_EQ(viewer->GetText(), before);
}

TEST_F(Live, ARawLeadByteMovesACutInsideARun) {
    // Whole-text mode cuts Japanese prose without line breaks after a character of two bytes.
    // A raw lead byte before 驕 (0xE9 0x81) pairs with its first byte, 0x81 pairs with ア's first
    // byte, and ア's second byte, 0x41, is the letter A, which becomes あ: no cut may fall after 驕
    // then, either when the text is loaded or when the raw lead byte is typed in front of a cut
    // already made there.
    g_nWordChk = 0;
    const QString tail = QStringLiteral("ア") + QString(3000, u'の');
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "loaded");
        if (typed) {
            Load(QString(2047, u'の') + u'驕' + tail);
            PlaceCaret(2047);
            Commit(QString(QChar(0xF781)));
        } else {
            Load(QString(2046, u'の') + QChar(0xF781) + u'驕' + tail);
        }
        ExpectTrueToTheEditor();
        EXPECT_FALSE(viewer->GetText().contains(u'ア'));  // its bytes went into other characters
    }
}

TEST_F(Live, AnEditAfterACutBetweenConsonantsMovesTheCut) {
    // Whole-text mode cuts a run of letters without a vowel after its 2048th character, k, as
    // the three letters after it are no vowel. An a typed among them makes "KYA" of k and the
    // letters after it: the cut no longer holds, and "きゃ" shows.
    g_nWordChk = 0;
    Load(QString(2047, u'x') + QStringLiteral("kyyy") + QString(3000, u'x'));
    ExpectTrueToTheEditor();
    PlaceCaret(2049);
    Type(QStringLiteral("a"));
    ExpectTrueToTheEditor();
    EXPECT_TRUE(viewer->GetText().contains(QStringLiteral("XきゃY")));
}

TEST_F(Live, AWordInPiecesShowsOneVerdictInAllOfThem) {
    // Word-check mode: one word of 12,000 characters is cut into pieces (after its の). A letter
    // left over in any piece keeps the whole word as typed, pieces before and after it too;
    // taking it away converts the whole word again.
    QString word;
    while (word.size() < 12000) word += QStringLiteral("kaのshi");
    Load(word);
    ExpectTrueToTheEditor();
    ASSERT_TRUE(viewer->GetText().startsWith(QStringLiteral("かのし")));
    struct Step {
        int at;
        const char* keys;  // '\b' is Backspace
        bool keptAsTyped;
    };
    // Every place is between two syllables ("kaのshi" is six characters).
    const Step steps[] = {
        {10998, "q", true},    // near the end: the pieces before it are shown as typed
        {702, "ka", true},     // near the start: still kept, by the q after it
        {11001, "\b", false},  // the q taken away again
        {300, "q", true},      // near the start
        {11505, "ka", true},   // near the end: still kept, by the q before it
        {301, "\b", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.keys << " at " << step.at);
        PlaceCaret(step.at);
        Type(QString::fromLatin1(step.keys));
        ExpectTrueToTheEditor();
        EXPECT_EQ(viewer->GetText().startsWith(u'k'), step.keptAsTyped);
    }
}

TEST_F(Live, AKeystrokeReplacesOnlyTheChangedPartOfTheViewer) {
    std::mt19937 rng(11);
    Load(LongText(rng, 300, false));
    std::vector<std::array<int, 3>> changes;
    QObject::connect(viewer->document(), &QTextDocument::contentsChange, viewer,
                     [&](int position, int removed, int added) {
                         changes.push_back({position, removed, added});
                     });
    // At the end of line 150, after its space: a word of its own, "k" and then "か".
    PlaceCaretOnLine(151);
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClicks(editor, QStringLiteral("k"));
    QTest::keyClicks(editor, QStringLiteral("a"));
    ExpectTrueToTheEditor();
    ASSERT_GE(changes.size(), 2u);
    ASSERT_LE(changes.size(), 4u);
    const int line150 = viewer->document()->findBlockByNumber(150).position();
    for (const auto& c : changes) {
        EXPECT_GE(c[0], line150);
        EXPECT_LE(c[1] + c[2], 4);  // "k" added; then "k" replaced by "か"
    }
}

TEST_F(Live, TheViewerKeepsItsPlaceAndFollowsTheLineTypedIn) {
    std::mt19937 rng(3);
    Load(LongText(rng, 300));
    QScrollBar* vbar = viewer->verticalScrollBar();

    // The viewer shows the caret's line where the editor shows it: typing in the line moves it
    // nowhere, a line break as far as the editor's caret goes down.
    PlaceCaretOnLine(120, 5);
    editor->ensureCursorVisible();
    const auto [first, last] = ViewerLines();
    ASSERT_LE(first, 120);
    ASSERT_GT(last, 121);
    const int shownFrom = vbar->value();
    QTest::keyClicks(editor, QStringLiteral("ka"));
    EXPECT_EQ(vbar->value(), shownFrom);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(121 - vbar->value(),
              editor->textCursor().blockNumber() - editor->verticalScrollBar()->value());

    // A selection in the viewer away from the edit stays on its text, before and after it.
    QTextCursor selection(viewer->document());
    selection.setPosition(viewer->document()->findBlockByNumber(115).position());
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    viewer->setTextCursor(selection);
    const QString selected = viewer->textCursor().selectedText();
    ASSERT_FALSE(selected.isEmpty());
    QTest::keyClicks(editor, QStringLiteral("shi"));
    EXPECT_EQ(viewer->textCursor().selectedText(), selected);
    PlaceCaretOnLine(200);
    QTest::keyClicks(editor, QStringLiteral("tsu"));
    EXPECT_EQ(viewer->textCursor().selectedText(), selected);

    // The caret's line out of view, below or above: the viewer shows it at the editor's height.
    struct Case {
        int top;
        int line;
    };
    for (const Case c : {Case{0, 250}, Case{280, 20}}) {
        SCOPED_TRACE(c.line);
        vbar->setValue(c.top);
        PlaceCaretOnLine(c.line);
        QTest::keyClicks(editor, QStringLiteral("n"));
        const auto [top, bottom] = ViewerLines();
        EXPECT_LE(top, c.line);
        EXPECT_GE(bottom, c.line);
        EXPECT_EQ(c.line - vbar->value(),
                  editor->textCursor().blockNumber() - editor->verticalScrollBar()->value());
    }
    ExpectTrueToTheEditor();
}

TEST_F(Live, InputNearTheLimitNeverExceedsIt) {
    // The byte count is kept from the edits; it must never let input past the limit.
    const int limit = 3000;
    MakeShiftJisCrLf();
    editor->SetLimitText(limit);
    std::mt19937 rng(5);
    const QString start = QString(limit - 40, u'a');
    Load(start);
    const char16_t* const keys[] = {u"k", u"あ", u"\U0001F600", u"€"};
    int refused = 0;
    for (int step = 0; step < 300; ++step) {
        const int length = editor->TextLength();
        PlaceCaret(std::uniform_int_distribution<int>(0, length)(rng));
        const qint64 before = Cp932Length(editor->GetText(), LineEnd::CrLf);
        const int op = std::uniform_int_distribution<int>(0, 5)(rng);
        if (op == 0) {
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else if (op == 1) {
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            const QString key = QString::fromUtf16(keys[op - 2]);
            Commit(key);
            const qint64 after = Cp932Length(editor->GetText(), LineEnd::CrLf);
            if (before + Cp932Length(key, LineEnd::CrLf) <= limit)
                EXPECT_GT(after, before) << "refused with room left, step " << step;
            else
                refused += after == before;
        }
        ASSERT_LE(Cp932Length(editor->GetText(), LineEnd::CrLf), limit) << "step " << step;
    }
    EXPECT_GT(refused, 0);
}
