// Printing a text: checked on PDF output with poppler's pdfinfo and pdftotext.

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "Print.h"
#include "TestPrinters.h"

namespace {

QString Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PageCount(const QString& pdf) {
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(Run("pdfinfo", {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString TextOf(const QString& pdf) {
    return Run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Pdf(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    PrintResult PrintToPdf(const QString& text, const QString& pdf) const {
        return PrintText(text, m_font, {PrintTarget::PdfFile, pdf}, "memo.txt");
    }

    QTemporaryDir m_dir;
    QFont m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
};

TEST_F(PrintTest, ShortTextIsOnePageWithEveryLine) {
    const QString pdf = Pdf("short.pdf");
    ASSERT_EQ(PrintToPdf(
                  QString::fromUtf8("konnichiha\r\nこんにちは\nsecond\rthird\r\nleft\tright"), pdf),
              PrintResult::Printed);
    EXPECT_EQ(PageCount(pdf), 1);
    QStringList lines = TextOf(pdf).split(u'\n', Qt::SkipEmptyParts);
    for (QString& line : lines) line = line.simplified();
    lines.removeAll(QString());
    // The name above the text, the page below it. A tab moves to the next stop on the same line
    // (a tab stop at printer scale once broke it).
    EXPECT_EQ(lines,
              QStringList({"memo.txt", "konnichiha", QString::fromUtf8("こんにちは"), "second",
                           "third", "left right", QString::fromUtf8("1 / 1 ページ")}));
}

TEST_F(PrintTest, EmptyTextPrintsOneBlankPage) {
    const QString pdf = Pdf("empty.pdf");
    ASSERT_EQ(PrintToPdf(QString(), pdf), PrintResult::Printed);
    EXPECT_EQ(PageCount(pdf), 1);
    EXPECT_EQ(TextOf(pdf).simplified(), QString::fromUtf8("memo.txt 1 / 1 ページ"));
}

TEST_F(PrintTest, LongLineIsWrappedToThePageWidthNotCut) {
    QStringList words;
    for (int i = 0; i < 300; ++i) words << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString pdf = Pdf("long.pdf");
    ASSERT_EQ(PrintToPdf(words.join(u' '), pdf), PrintResult::Printed);

    const QString text = TextOf(pdf);
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_GE(lines.size(), 10);  // 1,500 characters do not fit on one printed line
    for (const QString& word : words)
        EXPECT_EQ(text.count(word), 1) << word.toStdString();  // every word, once
    // A line without blanks breaks anywhere, and still loses nothing.
    const QString blob = QString(u'q').repeated(2000);
    const QString pdfBlob = Pdf("blob.pdf");
    ASSERT_EQ(PrintToPdf(blob, pdfBlob), PrintResult::Printed);
    const QString blobText = TextOf(pdfBlob);
    EXPECT_EQ(blobText.count(u'q'), 2000);
    EXPECT_GE(blobText.split(u'\n', Qt::SkipEmptyParts).size(), 10);
}

TEST_F(PrintTest, ManyLinesFillSeveralPagesWithoutLosingOrRepeatingOne) {
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("line%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString pdf = Pdf("many.pdf");
    ASSERT_EQ(PrintToPdf(lines.join(QLatin1String("\r\n")), pdf), PrintResult::Printed);

    const int count = PageCount(pdf);
    EXPECT_GE(count, 3);
    const QString text = TextOf(pdf);
    for (const QString& line : lines) EXPECT_EQ(text.count(line), 1) << line.toStdString();
    // Pages come in order: the first line on page 1, the last one on the last page; each is
    // headed by the name and numbered among all of them.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), count);
    EXPECT_TRUE(pages.front().contains("line001"));
    EXPECT_TRUE(pages.back().contains("line300"));
    EXPECT_LT(text.indexOf("line150"), text.indexOf("line151"));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(pages[i].trimmed().section(u'\n', 0, 0).trimmed(), "memo.txt");
        EXPECT_EQ(pages[i].trimmed().section(u'\n', -1).trimmed(),
                  QString::fromUtf8("%1 / %2 ページ").arg(i + 1).arg(count));
    }
}

TEST_F(PrintTest, EverythingPrintedKeepsMarginsOfFifteenMillimetres) {
    // Lines as wide as the page and more lines than a page holds, on a printer that would print
    // up to the paper's edge.
    QStringList lines;
    for (int i = 0; i < 120; ++i) lines << QString(u'W').repeated(300);
    const QString pdf = Pdf("margins.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setFullPage(false);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        ASSERT_EQ(PrintText(lines.join(u'\n'), m_font, printer, "memo.txt"), PrintResult::Printed);
    }
    // Each word's box in points: xMin, yMin, xMax, yMax, within the page less 15 mm.
    const QString boxes = ::Run("pdftotext", {"-bbox", pdf, "-"});
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const QRegularExpressionMatch size = page.match(boxes);
    ASSERT_TRUE(size.hasMatch());
    const double width = size.captured(1).toDouble(), height = size.captured(2).toDouble();
    const double margin = 15.0 / 25.4 * 72.0;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"));
    int words = 0;
    double left = width, top = height, right = 0, bottom = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++words;
        left = std::min(left, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
        right = std::max(right, m.captured(3).toDouble());
        bottom = std::max(bottom, m.captured(4).toDouble());
    }
    ASSERT_GT(words, 120);
    EXPECT_GE(left, margin);
    EXPECT_GE(top, margin);
    EXPECT_LE(right, width - margin);
    EXPECT_LE(bottom, height - margin);
    // The text reaches near the margins: it is not merely shrunk.
    EXPECT_LT(left, margin + 10);
    EXPECT_GT(right, width - margin - 30);
    EXPECT_GT(bottom, height - margin - 30);
}

TEST_F(PrintTest, UnavailablePrintersCannotStart) {
    EXPECT_EQ(PrintText("x", m_font, {PrintTarget::NamedPrinter, "no-such-printer-here"}, "memo"),
              PrintResult::CannotStart);
    EXPECT_EQ(PrintText("x", m_font, {PrintTarget::NamedPrinter, ""}, "memo"),
              PrintResult::CannotStart);
    EXPECT_EQ(PrintToPdf("x", m_dir.filePath("no/such/folder/out.pdf")), PrintResult::CannotStart);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        EXPECT_EQ(PrintText("x", m_font, {PrintTarget::DefaultPrinter, {}}, "memo"),
                  PrintResult::CannotStart);
    }
}

TEST_F(PrintTest, DefaultPrinterOverrideWritesThePdf) {
    const QString pdf = Pdf("default.pdf");
    SetDefaultPrinterOverride(pdf);
    const PrintResult result = PrintText("to the default", m_font, {}, "memo");
    SetDefaultPrinterOverride(QString());
    ASSERT_EQ(result, PrintResult::Printed);
    EXPECT_TRUE(TextOf(pdf).contains("to the default"));
}

}  // namespace
