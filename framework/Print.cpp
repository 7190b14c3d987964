#include "Print.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <memory>

namespace {

QString g_defaultPrinterOverride;

constexpr qreal kMinMarginMm = 15.0;

// The name of the document at the top of the page, "%1 / %2 ページ" at the bottom, centred.
void DrawHeaderAndFooter(QPainter& painter, const QFont& font, qreal width, qreal height,
                         const QString& docName, int pageNumber, int pageCount) {
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const qreal line = metrics.lineSpacing();
    painter.drawText(QRectF(0, 0, width, line), Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(docName, Qt::ElideMiddle, width));
    const QString footer =
        QCoreApplication::translate("Print", "%1 / %2 ページ").arg(pageNumber).arg(pageCount);
    painter.drawText(QRectF(0, height - line, width, line), Qt::AlignHCenter | Qt::AlignBottom,
                     footer);
    painter.restore();
}

QString NormalisedLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(QChar::ParagraphSeparator), u'\n');
    text.replace(QChar(QChar::LineSeparator), u'\n');
    return text;
}

// A printer for target, or nothing when it cannot be had.
std::unique_ptr<QPrinter> OpenPrinter(const PrintTarget& target) {
    PrintTarget effective = target;
    if (target.kind == PrintTarget::DefaultPrinter && !g_defaultPrinterOverride.isEmpty())
        effective = {PrintTarget::PdfFile, g_defaultPrinterOverride};

    switch (effective.kind) {
        case PrintTarget::PdfFile: {
            if (effective.name.isEmpty()) return nullptr;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(effective.name);
            return printer;
        }
        case PrintTarget::DefaultPrinter: {
            const QPrinterInfo info = QPrinterInfo::defaultPrinter();
            if (info.isNull()) return nullptr;
            return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        }
        case PrintTarget::NamedPrinter: {
            if (effective.name.isEmpty()) return nullptr;
            const QPrinterInfo info = QPrinterInfo::printerInfo(effective.name);
            if (info.isNull()) return nullptr;
            return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        }
    }
    return nullptr;
}

}  // namespace

void SetDefaultPrinterOverride(const QString& pdfPath) { g_defaultPrinterOverride = pdfPath; }

PrintResult PrintText(const QString& text, const QFont& font, const PrintTarget& target,
                      const QString& docName) {
    std::unique_ptr<QPrinter> printer = OpenPrinter(target);
    if (!printer) return PrintResult::CannotStart;
    return PrintText(text, font, *printer, docName);
}

PrintResult PrintText(const QString& text, const QFont& font, QPrinter& printer,
                      const QString& docName) {
    if (!printer.isValid()) return PrintResult::CannotStart;
    printer.setDocName(docName);
    // Margins of at least 15 mm on every side, wider where the printer needs them.
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    printer.setPageMargins(
        QMarginsF(std::max(margins.left(), kMinMarginMm), std::max(margins.top(), kMinMarginMm),
                  std::max(margins.right(), kMinMarginMm),
                  std::max(margins.bottom(), kMinMarginMm)),
        QPageLayout::Millimeter);
    const QPageRanges ranges = printer.pageRanges();
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    QPainter painter;
    if (!painter.begin(&printer)) return PrintResult::CannotStart;

    // Each page: the document's name at the top, its number and the page count at the bottom,
    // each a line apart from the text between them.
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QFontMetricsF metrics(font, &printer);
    const qreal band = 2 * metrics.lineSpacing();
    const QRectF body(0, band, page.width(), std::max(page.height() - 2 * band, metrics.height()));
    // Each paragraph is broken into lines of the page width; lines fill a page from the top and
    // none is split between two pages. Pages outside the ranges are laid out, not drawn.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab stops every 8 average character widths, as in the editor. Qt scales tab distances
    // from the screen's resolution to the printer's, so they are given in screen units.
    option.setTabStopDistance(8.0 * QFontMetricsF(font).averageCharWidth());
    const QStringList paragraphs = NormalisedLineBreaks(text).split(u'\n');

    // The pages: laid out once to count them, then again to draw them.
    int pageCount = 0;
    bool drawnAny = false;  // a page has been started on the printer
    auto walk = [&](bool draw) {
        int pageNumber = 1;
        qreal y = 0;
        // The printer starts on its first page; every further page drawn needs newPage.
        bool pageOpen = false;
        auto wanted = [&] { return draw && (ranges.isEmpty() || ranges.contains(pageNumber)); };
        auto openPage = [&] {
            if (!wanted() || pageOpen) return true;
            if (drawnAny && !printer.newPage()) return false;
            drawnAny = pageOpen = true;
            DrawHeaderAndFooter(painter, font, page.width(), page.height(), docName, pageNumber,
                                pageCount);
            return true;
        };
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph, font, &printer);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(body.width());
            layout.endLayout();
            for (int i = 0; i < std::max(layout.lineCount(), 1); ++i) {
                const QTextLine line = layout.lineAt(i);
                const qreal height =
                    std::max(line.isValid() ? line.height() : 0.0, metrics.lineSpacing());
                if (y > 0 && y + height > body.height()) {
                    ++pageNumber;
                    pageOpen = false;
                    y = 0;
                }
                if (!openPage()) return false;
                if (line.isValid() && wanted())
                    line.draw(&painter, QPointF(0, body.top() + y - line.y()));
                y += height;
            }
        }
        pageCount = pageNumber;
        return true;
    };
    walk(false);
    for (int copy = 0; copy < copies; ++copy) {
        if (!walk(true)) {
            painter.end();
            return PrintResult::CannotStart;
        }
    }
    if (!painter.end()) return PrintResult::CannotStart;
    return PrintResult::Printed;
}
