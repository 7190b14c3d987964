// The three Help dialogs shown modally over a main window: templates converted with the dialog
// font, focus, keys, the texts, and the home-page button through the browser interface.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <new>

#include "AppIcon.h"
#include "Browser.h"
#include "CAboutDlg.h"
#include "CDonationDlg.h"
#include "CProgramInfoDlg.h"
#include "FakePrompt.h"
#include "FixedTexts.h"
#include "KotoamiBuildInfo.h"
#include "ModalDialog.h"

namespace {

// Stands in for the real browser: it opens nothing, notes each request and returns succeed, so a
// test picks the outcome before it presses the button. owners and urls grow together, so entry i
// of both belongs to the same call.
class RecordingBrowser : public IBrowser {
public:
    bool Open(QWidget* owner, const QUrl& url) override {
        owners.push_back(owner);
        urls.push_back(url);
        return succeed;
    }
    bool succeed = false;
    std::vector<QWidget*> owners;
    std::vector<QUrl> urls;
};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_main = std::make_unique<QMainWindow>();
        // A fixed place and size give the tests a known centre, near (550, 430), to compare the
        // dialog's position with.
        m_main->setGeometry(100, 80, 900, 700);
        m_main->show();
        m_main->activateWindow();
        // If the window never becomes active, this leaves SetUp and the test body is skipped, but
        // TearDown still runs. It must therefore cope with a browser that was not yet set.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
        SetBrowser(&m_browser);
    }
    void TearDown() override {
        // The pointer set in SetUp leads to a member of this fixture, so it is withdrawn while
        // m_browser still exists.
        SetBrowser(nullptr);
        // Closed by hand so that the window goes before m_prompt and m_browser. Left to the
        // destructor it would go last, because members are destroyed in reverse order of
        // declaration.
        m_main.reset();
    }

    // Shows the dialog modally and runs inspect once it is up and active.
    int RunModal(CDialog& dlg, const std::function<void(QDialog*)>& inspect) {
        // Registered before DoModal, which does not return until the dialog has closed, so inspect
        // runs inside that call. A failed ASSERT in inspect leaves only inspect: RunModal goes on,
        // and so do the checks after it in the test.
        auto ran = OnModalDialog(m_main.get(), [&](QDialog* window, CDialog* shown) {
            EXPECT_EQ(shown, &dlg);
            inspect(window);
        });
        const int result = dlg.DoModal();
        // Without this flag a dialog that never came up would look like one whose checks all
        // passed.
        EXPECT_TRUE(*ran) << "the dialog never showed";
        return result;
    }

    std::unique_ptr<QMainWindow> m_main;
    RecordingBrowser m_browser;
    FakePrompt m_prompt;
};

// qobject_cast gives null both for a missing control and for one of another widget class, so
// either shows up here with its id. EXPECT is used because ASSERT cannot stand in a function that
// returns a value; the null still reaches the caller.
template <class T>
T* Item(CDialog& dlg, int id) {
    auto* item = qobject_cast<T*>(dlg.GetDlgItem(id));
    EXPECT_NE(item, nullptr) << "control " << id;
    return item;
}

// The text controls hand their lines back joined by LF, while the program's texts use CR LF, so
// the expected text is converted before a comparison. The parameter is a copy, and the global text
// stays as it is.
QString Lf(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The control's rectangle in pixels, converted from dialog units as Windows converts them.
QRect ExpectedRect(const QFont& font, int x, int y, int cx, int cy) {
    // Horizontal units are quarters of bu.x and vertical ones eighths of bu.y. With base units of
    // 6 by 12, a dialog of 235 by 63 units becomes 353 by 95 pixels. Position and size are rounded
    // separately, so a right edge can differ by a pixel from x + cx converted in one go.
    const DialogBaseUnits bu = DialogBaseUnitsOf(font);
    return {MulDiv(x, bu.x, 4), MulDiv(y, bu.y, 8), MulDiv(cx, bu.x, 4), MulDiv(cy, bu.y, 8)};
}

TEST(DialogUnitsTest, MulDivRoundsHalfAwayFromZero) {
    // The cases sit around the rounding point: 235 * 6 / 4 is 352.5 and goes up to 353, 63 * 13 /
    // 8 is 102.375 and goes down to 102, and -1 / 2 goes away from zero to -1. A divisor of zero
    // gives -1 instead of a trap.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {235, 6, 4, 353}, {235, 7, 4, 411}, {63, 12, 8, 95}, {63, 13, 8, 102}, {1, 1, 2, 1},
        {-1, 1, 2, -1},   {3, 1, 4, 1},     {0, 5, 4, 0},    {7, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected);
    }
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheAverageLetterWidthAndTheFontHeight) {
    const QFont font = DialogFont(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    // QFontInfo names the font really used, whereas QFont::family would only repeat the name asked
    // for. The pixel sizes in these tests come from this substitute.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
    const DialogBaseUnits bu = DialogBaseUnitsOf(font);
    const QFontMetrics metrics(font);
    int letters = 0;
    for (char c = 'A'; c <= 'Z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
    for (char c = 'a'; c <= 'z'; ++c) letters += metrics.horizontalAdvance(QChar(c));
    // Windows rounds the average of the 52 letters to whole pixels.
    EXPECT_NEAR(bu.x, letters / 52.0, 0.5 + 1e-9);
    EXPECT_EQ(bu.y, metrics.height());
    // The two checks above would also hold if font and units were all zero; these lower bounds
    // rule that out.
    EXPECT_GT(bu.x, 3);
    EXPECT_GT(bu.y, 9);
}

// The drawn images at 16 and 32 pixels, exactly two colours; from 48 up the scalable image,
// whose edges blend the two, in the same design.
TEST(AppIconTest, BlueAndCyanKanaOverThreeWaveCrestsInEverySize) {
    const QIcon icon = KotoamiIcon();
    const QList<QSize> sizes = icon.availableSizes();
    // The two colours differ only in their green byte, 00 against FF, and the pixel checks below
    // build on that.
    constexpr QRgb kBlue = 0xFF0000FF;
    constexpr QRgb kCyan = 0xFF00FFFF;
    for (int s : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(s);
        EXPECT_TRUE(sizes.contains(QSize(s, s)));
        const bool drawn = s <= 32;
        const QImage image = icon.pixmap(s, s).toImage().convertToFormat(QImage::Format_ARGB32);
        // QIcon may return a smaller pixmap than the one asked for, and the loops below read a
        // full s by s pixels.
        ASSERT_EQ(image.size(), QSize(s, s));
        // Splits at half of the green range, so a blended edge pixel counts as the colour it is
        // nearer to.
        auto blue = [&](int x, int y) { return qGreen(image.pixel(x, y)) < 128; };
        int blended = 0;
        for (int y = 0; y < s; ++y) {
            for (int x = 0; x < s; ++x) {
                const QRgb p = image.pixel(x, y);
                // For the scalable sizes, setting all green bits must give cyan, which means alpha
                // and blue are full, red is zero and only green may vary. 0xFF0080FF passes; a
                // pixel with any red in it does not.
                if (drawn)
                    ASSERT_TRUE(p == kBlue || p == kCyan) << "blue or cyan at " << x << "," << y;
                else
                    ASSERT_TRUE((p | 0x0000FF00) == kCyan)
                        << "between the two at " << x << "," << y;
                blended += p != kBlue && p != kCyan;
            }
        }
        // Rendered, not the small image scaled up: the edges are smooth.
        EXPECT_EQ(blended > 0, !drawn);
        for (int i = 0; i < s; ++i) {
            EXPECT_TRUE(blue(i, 0) && blue(i, s - 1) && blue(0, i) && blue(s - 1, i)) << "frame";
            // Row s - 2 lies just above the outermost row, so blue all the way across shows that
            // the sea, and not only the frame, fills the bottom.
            EXPECT_TRUE(blue(i, s - 2)) << "lower half blue";
        }
        // Cyan above, with blue strokes of the kana in the upper left quarter.
        const int in = s / 16;  // just inside the frame
        // The inset grows with the image, from 1 pixel at size 16 to 16 pixels at size 256.
        EXPECT_FALSE(blue(in, in));
        EXPECT_FALSE(blue(s - 1 - in, in));
        // At size 16 this looks at rows 1 to 6 and columns 1 to 9 and wants at least 8 blue
        // pixels. Both the area and the minimum grow with the size.
        int kana = 0;
        for (int y = 1; y < s / 2 - 1; ++y)
            for (int x = 1; x < s / 2 + 2; ++x) kana += blue(x, y);
        EXPECT_GE(kana, s / 2);
        // Some row between the kana and the sea meets exactly three crests.
        bool threeCrests = false;
        for (int y = s / 2 - 2; y < s - 2 && !threeCrests; ++y) {
            // A run begins where a blue pixel follows one that is not blue. Since in is at least
            // 1, reading x - 1 stays inside the image. A row that is already blue at its first
            // column is rejected, because its first run would merge with the frame and go
            // uncounted.
            int runs = 0;
            for (int x = in; x < s - in; ++x) runs += blue(x, y) && !blue(x - 1, y);
            threeCrests = runs == 3 && !blue(in, y);
        }
        EXPECT_TRUE(threeCrests);
    }
}

TEST_F(DialogsTest, VersionDialogShowsItsTemplate) {
    CAboutDlg dlg;
    const int result = RunModal(dlg, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("■Kotoamiのバージョン情報"));
        EXPECT_EQ(w->parentWidget(), m_main.get());
        EXPECT_TRUE(w->isModal());
        // family() returns the name the template asks for; the QFontInfo check below shows which
        // font stands in for it.
        EXPECT_EQ(w->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        EXPECT_EQ(w->font().pointSize(), 9);
        EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("IPAPGothic"));

        const QFont font = w->font();
        EXPECT_EQ(w->size(), ExpectedRect(font, 0, 0, 235, 63).size());
        // The tolerance takes up the rounding of both centres to whole pixels. The dialog is
        // measured with its window frame, the main window without.
        EXPECT_NEAR(w->frameGeometry().center().x(), m_main->geometry().center().x(), 2);
        EXPECT_NEAR(w->frameGeometry().center().y(), m_main->geometry().center().y(), 2);

        const QList<QLabel*> labels = w->findChildren<QLabel*>();
        // Fatal, because the labels are read by index from here on.
        ASSERT_EQ(labels.size(), 4);
        // Template order: icon, version, copyright, (OK), contact.
        const QLabel* icon = labels[0];
        ASSERT_FALSE(icon->pixmap().isNull());
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
        EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                  KotoamiIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32));
        // Only the corner of the template's 20 by 20 units counts: the icon keeps its 32 by 32
        // pixels whatever the font.
        EXPECT_EQ(icon->geometry(),
                  QRect(ExpectedRect(font, 11, 17, 20, 20).topLeft(), QSize(32, 32)));
        struct Text {
            QString text;
            QRect rect;
        } texts[] = {
            {QStringLiteral("Kotoami Version 1.00"), ExpectedRect(font, 41, 10, 119, 8)},
            {QString::fromUtf8(kotoami::build::kLegalCopyright),
             ExpectedRect(font, 41, 26, 119, 8)},
            {QStringLiteral("E-mail:") + QString::fromUtf8(kotoami::build::kContactEmail),
             ExpectedRect(font, 41, 42, 124, 13)},
        };
        // labels[0] is the icon, so text i belongs to label i + 1.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(texts[i].text.toStdString());
            EXPECT_EQ(labels[i + 1]->text(), texts[i].text);
            EXPECT_EQ(labels[i + 1]->geometry(), texts[i].rect);
            // Each line fits its control: none is cut off.
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(texts[i].text), texts[i].rect.width());
        }

        QPushButton* ok = Item<QPushButton>(dlg, IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->geometry(), ExpectedRect(font, 178, 7, 50, 14));
        EXPECT_EQ(QApplication::focusWidget(), ok);
        // Comes last because it closes the dialog; the IDOK checked below is the proof that Enter
        // pressed the button.
        QTest::keyClick(ok, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    // The window is gone once DoModal returns, although the dialog object is still alive.
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(DialogsTest, DescriptionDialogShowsTheTextReadOnly) {
    CProgramInfoDlg dlg;
    const int result = RunModal(dlg, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("■Kotoamiについて"));
        const QFont font = w->font();
        EXPECT_EQ(w->size(), ExpectedRect(font, 0, 0, 245, 213).size());
        QPushButton* ok = Item<QPushButton>(dlg, IDOK);
        auto* text = Item<QPlainTextEdit>(dlg, IDC_PROGRAM_INFO_TEXT);
        ASSERT_TRUE(ok && text);
        EXPECT_EQ(ok->geometry(), ExpectedRect(font, 97, 192, 50, 14));
        EXPECT_EQ(text->geometry(), ExpectedRect(font, 7, 7, 231, 183));
        EXPECT_EQ(w->findChildren<QPushButton*>().size(), 1) << "no Cancel button";
        EXPECT_EQ(QApplication::focusWidget(), ok);

        // One line of the control per CR LF line of the text; long lines wrap, none scroll
        // sideways.
        EXPECT_EQ(text->document()->blockCount(),
                  g_strProgramInfoText.count(QStringLiteral("\r\n")) + 1);
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // A maximum above zero means the wrapped text is taller than the control.
        EXPECT_GT(text->verticalScrollBar()->maximum(), 0) << "the text scrolls";

        // Typing changes nothing; the text can be selected and copied.
        QTest::keyClick(ok, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), text);
        // If any of these keys got through, the text read back after OK would no longer equal the
        // original.
        QTest::keyClicks(text, "abc");
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        // The copied text has LF line ends, unlike the CR LF of the program's text.
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("■Kotoami\n")));
        EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("■使用条件")));

        // Enter in the description text presses OK.
        QTest::keyClick(text, Qt::Key_Return);
    });
    // Nothing clicked OK, so this result can only come from the Enter pressed in the text.
    EXPECT_EQ(result, IDOK);
    // OK read the unchanged text back, line ends and all.
    EXPECT_EQ(dlg.m_strText, g_strProgramInfoText);
}

TEST_F(DialogsTest, EscCancelsEveryDialogAlsoFromTheText) {
    {
        CAboutDlg dlg;
        EXPECT_EQ(
            RunModal(dlg, [](QDialog* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); }),
            IDCANCEL);
    }
    {
        CProgramInfoDlg dlg;
        EXPECT_EQ(RunModal(dlg,
                           [&](QDialog*) {
                               QWidget* text = dlg.GetDlgItem(IDC_PROGRAM_INFO_TEXT);
                               // Focus is moved off the OK button first, so that the key has to
                               // pass through the read-only text control to reach the dialog.
                               text->setFocus();
                               QTest::keyClick(text, Qt::Key_Escape);
                           }),
                  IDCANCEL);
    }
    {
        CDonationDlg dlg;
        EXPECT_EQ(RunModal(dlg,
                           [&](QDialog*) {
                               QWidget* text = dlg.GetDlgItem(IDC_DONATION_TEXT);
                               text->setFocus();
                               QTest::keyClick(text, Qt::Key_Escape);
                           }),
                  IDCANCEL);
    }
    {
        // The close box.
        CDonationDlg dlg;
        // close() takes the same way as the window's close box and must end like Esc, not like OK.
        EXPECT_EQ(RunModal(dlg, [](QDialog* w) { w->close(); }), IDCANCEL);
    }
}

TEST_F(DialogsTest, DonationDialogKeepsEnterInItsTextAndWalksItsTabStops) {
    CDonationDlg dlg;
    const int result = RunModal(dlg, [&](QDialog* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("■募金のお願い - ORVEK"));
        const QFont font = w->font();
        EXPECT_EQ(w->size(), ExpectedRect(font, 0, 0, 247, 201).size());
        QPushButton* ok = Item<QPushButton>(dlg, IDOK);
        auto* text = Item<QPlainTextEdit>(dlg, IDC_DONATION_TEXT);
        QPushButton* home = Item<QPushButton>(dlg, IDC_HOMEPAGE);
        ASSERT_TRUE(ok && text && home);
        EXPECT_EQ(ok->geometry(), ExpectedRect(font, 190, 180, 50, 14));
        EXPECT_EQ(text->geometry(), ExpectedRect(font, 7, 7, 233, 169));
        EXPECT_EQ(home->geometry(), ExpectedRect(font, 7, 180, 169, 14));
        EXPECT_EQ(home->text(), QString::fromUtf8(kotoami::build::kHomePageUrl));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(home->isDefault());
        EXPECT_EQ(text->toPlainText(), Lf(g_strDonationText));

        // Tab order is template order: OK, text, home page, and round again.
        EXPECT_EQ(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), text);
        // Lengths are compared, not the strings, because selectedText() separates lines with
        // U+2029 where toPlainText() has LF.
        EXPECT_EQ(text->textCursor().selectedText().size(), text->toPlainText().size())
            << "Tab into the text selects all of it";
        QTest::keyClick(text, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), home);
        QTest::keyClick(home, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), ok);

        // Enter in the text stays there and changes nothing.
        text->setFocus();
        // Return is the main key and Enter the one on the number pad; Qt reports them as different
        // keys, so both are tried.
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Enter);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(text->toPlainText(), Lf(g_strDonationText));
        // Enter in the text did not press the home-page button either.
        EXPECT_TRUE(m_browser.urls.empty());

        ok->click();
    });
    EXPECT_EQ(result, IDOK);
    // The control held the text with LF line ends, yet m_strText comes back with CR LF, equal to
    // the original.
    EXPECT_EQ(dlg.m_strText, g_strDonationText);
}

TEST_F(DialogsTest, HomePageFailureSaysSoOncePerPressAndTheDialogStaysOpen) {
    m_browser.succeed = false;
    CDonationDlg dlg;
    const int result = RunModal(dlg, [&](QDialog* w) {
        QPushButton* home = Item<QPushButton>(dlg, IDC_HOMEPAGE);
        ASSERT_NE(home, nullptr);
        home->click();
        // click() runs the handler before it returns, so the message is already recorded here.
        // Exactly one is expected per press.
        ASSERT_EQ(m_prompt.messages.size(), 1u);
        EXPECT_TRUE(w->isVisible());
        // Enter while the home-page button has the focus presses it, not OK.
        home->setFocus();
        QTest::keyClick(home, Qt::Key_Return);
        EXPECT_TRUE(w->isVisible());

        // Both counts are fatal checks, because the loop reads entries 0 and 1 of each list.
        ASSERT_EQ(m_browser.urls.size(), 2u);
        ASSERT_EQ(m_prompt.messages.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(m_browser.urls[i], QUrl(QString::fromUtf8(kotoami::build::kHomePageUrl)));
            // The owner handed to the browser is the dialog, not the main window behind it.
            EXPECT_EQ(m_browser.owners[i], w);
            const MessageRequest& box = m_prompt.messages[i];
            EXPECT_EQ(box.text, QStringLiteral("ブラウザを起動できません。"));
            EXPECT_EQ(box.caption, QStringLiteral("Kotoami"));
            EXPECT_EQ(box.icon, MsgIcon::Exclamation);
            EXPECT_EQ(box.buttons, MsgButtons::Ok);
        }
        QTest::keyClick(home, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialogsTest, HomePageSuccessShowsNoMessage) {
    m_browser.succeed = true;
    CDonationDlg dlg;
    RunModal(dlg, [&](QDialog* w) {
        Item<QPushButton>(dlg, IDC_HOMEPAGE)->click();
        EXPECT_TRUE(w->isVisible());
        // The focus is wherever the dialog left it, so the key goes to the current focus widget.
        // The result is not checked here, since this test is only about the message.
        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(m_browser.urls.size(), 1u);
    EXPECT_TRUE(m_prompt.messages.empty());
}

TEST_F(DialogsTest, ReopenedDialogRemembersNothing) {
    // The first round leaves a selection behind and the second looks for it. The dialog object is
    // new each time, so anything remembered would have to be kept outside it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CDonationDlg dlg;
        RunModal(dlg, [&](QDialog*) {
            auto* text = Item<QPlainTextEdit>(dlg, IDC_DONATION_TEXT);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->textCursor().position(), 0);
            EXPECT_FALSE(text->textCursor().hasSelection());
            EXPECT_EQ(text->toPlainText(), Lf(g_strDonationText));
            // Leaves the whole text selected with the cursor at its end, the opposite of what the
            // checks above expect. Anything carried over would fail them in the second round.
            text->selectAll();
            text->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
        });
    }
}

TEST_F(DialogsTest, FailingHandlerIsReportedAndTheDialogStaysOpen) {
    // Static because the local class below names it in its constructor, and a local class cannot
    // use the automatic variables of the function around it.
    static const DlgTemplate tmpl{
        900,
        "IDD_TEST",
        0x80C800C0,
        0,
        0,
        100,
        40,
        QStringLiteral("test"),
        QStringLiteral("ＭＳ Ｐゴシック"),
        9,
        {},
        {{DlgClass::Button, IDOK, "IDOK", QStringLiteral("OK"), 5, 5, 40, 14, 0x50010001},
         {DlgClass::Button, 1003, "IDC_FAIL", QStringLiteral("fail"), 50, 5, 40, 14, 0x50010000}}};
    struct FailingDlg : CDialog {
        FailingDlg() : CDialog(&tmpl) {}
        // Thrown from a button's handler, so it has to be caught before it can travel up through
        // Qt's event handling, which does not support exceptions passing through it.
        void OnFail() { throw std::bad_alloc(); }
        // The map joins the inherited one, which GetThisMessageMap returns because FailingDlg
        // defines none of its own, with one entry that sends 1003 to OnFail. Entries and map are
        // static because the caller receives a pointer to them.
        const DialogMessageMap* GetMessageMap() const override {
            static const DialogMessageEntry entries[] = {
                {1003, static_cast<DialogHandler>(&FailingDlg::OnFail)}};
            static const DialogMessageMap map{GetThisMessageMap(), entries};
            return &map;
        }
    } dlg;
    const int result = RunModal(dlg, [&](QDialog* w) {
        Item<QPushButton>(dlg, 1003)->click();
        // The exception did not come out of click() and did not end the dialog; OK still works
        // afterwards.
        EXPECT_TRUE(w->isVisible());
        ASSERT_EQ(m_prompt.messages.size(), 1u);
        EXPECT_EQ(m_prompt.messages[0].text, QStringLiteral("ﾒﾓﾘが不足しています。"));
        Item<QPushButton>(dlg, IDOK)->click();
    });
    EXPECT_EQ(result, IDOK);
}

// A text longer than its template's control (a translation, a wider stand-in font): the control
// grows, what stands to its right moves along, the dialog grows with it; a text that fits keeps
// the template's place.
TEST_F(DialogsTest, ControlsGrowToTheirTextsAndTheDialogWithThem) {
    // In units, the long label runs from 5 to 35 and OK from 40 to 80 in a dialog 90 wide. That
    // leaves a gap of 5 between them and a right margin of 10, and both must survive the growth.
    static const DlgTemplate tmpl{
        901,
        "IDD_TEST",
        0x80C800C0,
        0,
        0,
        90,
        50,
        QStringLiteral("test"),
        QStringLiteral("ＭＳ Ｐゴシック"),
        9,
        {},
        {{DlgClass::Static, IDC_STATIC, "IDC_LONG",
          QStringLiteral("A line much too long for the room it has"), 5, 5, 30, 8, 0x50020000},
         {DlgClass::Button, IDOK, "IDOK", QStringLiteral("OK"), 40, 3, 40, 14, 0x50010001},
         {DlgClass::Button, 1004, "IDC_WIDE", QStringLiteral("A &caption for a larger button"), 5,
          20, 20, 14, 0x50010000},
         {DlgClass::Static, IDC_STATIC, "IDC_SHORT", QStringLiteral("fits"), 5, 38, 30, 8,
          0x50020000}}};
    struct TestDlg : CDialog {
        TestDlg() : CDialog(&tmpl) {}
    } dlg;
    RunModal(dlg, [&](QDialog* w) {
        const QFont font = w->font();
        const QFontMetrics metrics(font);
        // The two labels share the id IDC_STATIC, so they are looked up by object name instead of
        // by id.
        const QLabel* longLabel = w->findChild<QLabel*>(QStringLiteral("IDC_LONG"));
        const QLabel* shortLabel = w->findChild<QLabel*>(QStringLiteral("IDC_SHORT"));
        QPushButton* ok = Item<QPushButton>(dlg, IDOK);
        QPushButton* wide = Item<QPushButton>(dlg, 1004);
        ASSERT_TRUE(longLabel && shortLabel && ok && wide);

        EXPECT_GE(longLabel->width(), metrics.horizontalAdvance(longLabel->text()));
        EXPECT_EQ(longLabel->pos(), ExpectedRect(font, 5, 5, 30, 8).topLeft());
        // OK keeps its distance from the grown text and its size.
        const QRect okTemplate = ExpectedRect(font, 40, 3, 40, 14);
        const QRect labelTemplate = ExpectedRect(font, 5, 5, 30, 8);
        // right() is the last pixel column inside a rectangle, one less than x plus width. Both
        // sides use it, so the difference cancels out.
        EXPECT_EQ(ok->x() - longLabel->geometry().right(), okTemplate.x() - labelTemplate.right());
        EXPECT_EQ(ok->size(), okTemplate.size());
        // The & only marks the shortcut letter and is not drawn, so the width is measured without
        // it. The button must be wider than the bare text to have room for its border.
        EXPECT_GT(wide->width(),
                  metrics.horizontalAdvance(QStringLiteral("A caption for a larger button")));
        EXPECT_EQ(shortLabel->geometry(), ExpectedRect(font, 5, 38, 30, 8));
        // The dialog holds everything with the template's right margin.
        const int margin = ExpectedRect(font, 0, 0, 90, 50).width() - 1 - okTemplate.right();
        EXPECT_EQ(w->width(), ok->geometry().right() + 1 + margin);
        // Growth is sideways only, so the height stays that of the template.
        EXPECT_EQ(w->height(), ExpectedRect(font, 0, 0, 90, 50).height());
        // The casts give the list a single element type, since labels and buttons are different
        // classes.
        for (const QWidget* control :
             {static_cast<const QWidget*>(longLabel), static_cast<const QWidget*>(ok),
              static_cast<const QWidget*>(wide)})
            EXPECT_TRUE(w->rect().contains(control->geometry()));
        ok->click();
    });
}

TEST_F(DialogsTest, MissingTemplateShowsNothing) {
    struct NoTemplateDlg : CDialog {
        NoTemplateDlg() : CDialog(nullptr) {}
    } dlg;
    // Called directly, because RunModal would report a failure when no dialog appears. The -1
    // differs from both IDOK and IDCANCEL, so a caller can tell it from a closed dialog.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
