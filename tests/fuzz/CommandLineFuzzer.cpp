// The desktop program's command line on any arguments, against a plain model of its rules:
// "--" ends the switches; an argument that begins with "-" is a switch, one that begins with "/"
// only when the rest holds no "/" and no file of that name exists; "p", "pt" and "dde" match
// exactly, "Unregister", "Unregserver", "Embedding" and "Automation" in any case of their
// letters, "--help" asks for the usage and "--version" for the version; the first parameter is the
// file and, after "pt", the next three are printer, driver and port. A start that names a file and
// nothing else opens it.
//
// Input: arguments separated by 0 bytes, as UTF-8 (invalid sequences become U+FFFD); the first
// byte chooses which "/" arguments name existing files.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CommandLineInfo.h"
#include "FuzzInput.h"

using fuzzing::Check;

namespace {

bool EqualsIgnoringAsciiCase(const QString& a, std::string_view b) {
    if (a.size() != static_cast<qsizetype>(b.size())) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t c = a[i].unicode();
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        char w = b[static_cast<std::size_t>(i)];
        if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
        if (c != static_cast<char16_t>(w)) return false;
    }
    return true;
}

CCommandLineInfo Model(const QStringList& args, const FileExistsFn& exists) {
    CCommandLineInfo m;
    bool ended = false;
    for (const QString& arg : args) {
        if (!ended && arg == QLatin1String("--")) {
            ended = true;
            continue;
        }
        const bool dash = !ended && arg.startsWith(u'-');
        const bool slash =
            !ended && arg.startsWith(u'/') && !arg.mid(1).contains(u'/') && !exists(arg);
        if (!dash && !slash) {
            // Printer, driver and port follow the file while "pt" is in force; an empty
            // argument leaves its place open.
            QString* places[] = {&m.m_strFileName, &m.m_strPrinterName, &m.m_strDriverName,
                                 &m.m_strPortName};
            const bool printTo = m.m_nShellCommand == CCommandLineInfo::FilePrintTo;
            for (QString* place : places) {
                if (place->isEmpty()) {
                    *place = arg;
                    break;
                }
                if (!printTo) break;
            }
            continue;
        }
        const QString s = arg.mid(1);
        if (s == QLatin1String("pt"))
            m.m_nShellCommand = CCommandLineInfo::FilePrintTo;
        else if (s == QLatin1String("p"))
            m.m_nShellCommand = CCommandLineInfo::FilePrint;
        else if (EqualsIgnoringAsciiCase(s, "unregister") ||
                 EqualsIgnoringAsciiCase(s, "unregserver"))
            m.m_nShellCommand = CCommandLineInfo::AppUnregister;
        else if (s == QLatin1String("dde"))
            m.m_nShellCommand = CCommandLineInfo::FileDDE;
        else if (EqualsIgnoringAsciiCase(s, "embedding"))
            m.m_bRunEmbedded = true;
        else if (EqualsIgnoringAsciiCase(s, "automation"))
            m.m_bRunAutomated = true;
        else if (s == QLatin1String("-help"))
            m.m_bShowHelp = true;
        else if (s == QLatin1String("-version"))
            m.m_bShowVersion = true;
    }
    if (m.m_nShellCommand == CCommandLineInfo::FileNew && !m.m_strFileName.isEmpty())
        m.m_nShellCommand = CCommandLineInfo::FileOpen;
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzInput input(data, size);
    const unsigned char existing = input.Byte();
    QStringList args;
    while (!input.Empty()) {
        const std::string_view arg = input.Until('\0');
        args << QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size()));
    }
    // Which "/" arguments exist: a function of the argument alone, chosen by the first byte.
    const FileExistsFn exists = [existing](const QString& path) {
        return ((static_cast<unsigned>(path.size()) + existing) & 1) != 0 ||
               path == QLatin1String("/");
    };

    CCommandLineInfo info;
    ParseCommandLine(args, info, exists);

    // The simple properties first: they name the fault more plainly than the model.
    Check(info.m_nShellCommand >= CCommandLineInfo::FileNew &&
              info.m_nShellCommand <= CCommandLineInfo::AppUnregister,
          "shell command out of range");
    Check(info.m_strFileName.isEmpty() || args.contains(info.m_strFileName),
          "file name is no argument");
    Check(info.m_nShellCommand != CCommandLineInfo::FileOpen || !info.m_strFileName.isEmpty(),
          "FileOpen without a file");
    Check(info.m_nShellCommand != CCommandLineInfo::FileNew || info.m_strFileName.isEmpty(),
          "a file was named but the start is a plain new document");

    const CCommandLineInfo m = Model(args, exists);
    Check(info.m_nShellCommand == m.m_nShellCommand, "shell command differs from the rules");
    Check(info.m_strFileName == m.m_strFileName, "file name differs from the rules");
    Check(info.m_strPrinterName == m.m_strPrinterName &&
              info.m_strDriverName == m.m_strDriverName && info.m_strPortName == m.m_strPortName,
          "printer, driver or port differs from the rules");
    Check(info.m_bRunEmbedded == m.m_bRunEmbedded, "Embedding differs from the rules");
    Check(info.m_bRunAutomated == m.m_bRunAutomated, "Automation differs from the rules");
    Check(info.m_bShowHelp == m.m_bShowHelp, "--help differs from the rules");
    Check(info.m_bShowVersion == m.m_bShowVersion, "--version differs from the rules");
    return 0;
}
