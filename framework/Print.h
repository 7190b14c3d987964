#pragma once
// Printing of a plain text, as the edit view prints its text: every line broken to the width of
// the printable area (the editor itself does not wrap), as many pages as that takes, margins of
// at least 15 mm, the document's name at the top of each page and its number and the page count
// at the bottom. Printing goes through Qt Print Support.

#include <QFont>
#include <QString>

class QPrinter;

struct PrintTarget {
    enum Kind {
        DefaultPrinter,  // the system's default printer
        NamedPrinter,    // the printer called name
        PdfFile,         // a PDF document written to the file name
    };
    Kind kind = DefaultPrinter;
    QString name;
};

enum class PrintResult {
    Printed,
    CannotStart,  // no such printer, no default printer, or the job could not be opened
};

// Prints text (line breaks LF, CR LF or CR) in font on target, titled docName in the queue.
// Never asks anything and never waits for a printer that is not there.
PrintResult PrintText(const QString& text, const QFont& font, const PrintTarget& target,
                      const QString& docName);

// Prints text on a printer set up already (by the print dialog): the same layout, only the pages
// of the printer's page ranges (all when it has none), and the copies asked for where the printer
// does not make them itself.
PrintResult PrintText(const QString& text, const QFont& font, QPrinter& printer,
                      const QString& docName);

// While set (not empty), jobs for the default printer go to this PDF file instead. Lets the
// start-up tests watch what "/p" prints on a machine without printers.
void SetDefaultPrinterOverride(const QString& pdfPath);
