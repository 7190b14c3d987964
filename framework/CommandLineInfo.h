#pragma once
// The start-up command line: which shell command to carry out, on which file, and the switches
// that modify it. ParseCommandLine fills it from the program's arguments.
//
// Switches: "-x", and "/x" when x holds no further "/" and no file named "/x" exists (absolute
// paths begin with "/" here, so "/home/u/memo.txt" is a file and "/p" a switch). "--" ends the
// switches. "p", "pt" and "dde" match exactly; "Unregister", "Unregserver", "Embedding" and
// "Automation" in any case; every other switch is ignored. The first parameter is the file;
// after "pt" the next three are the printer, driver and port; all further parameters are ignored.
// "--help" asks for the usage text (CommandLineUsage), "--version" for the version.

#include <QString>
#include <QStringList>
#include <functional>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister };

    ShellCommand m_nShellCommand = FileNew;
    bool m_bRunEmbedded = false;   // "Embedding": silences the unregister message
    bool m_bRunAutomated = false;  // "Automation": no effect of its own
    bool m_bShowHelp = false;      // "--help": print the usage and end
    bool m_bShowVersion = false;   // "--version": print the version and end
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;

    // One argument: a switch (the text after "-" or "/") or a parameter. After the last one,
    // a plain start that named a file becomes FileOpen.
    void ParseParam(const QString& param, bool isSwitch, bool isLast);

private:
    void ParseParamFlag(const QString& param);
    void ParseParamNotFlag(const QString& param);
    void ParseLast(bool isLast);
};

// Whether a file of that name exists; the parser asks it about arguments such as "/p".
using FileExistsFn = std::function<bool(const QString& path)>;
bool FileExistsOnDisk(const QString& path);

// The text "--help" prints.
QString CommandLineUsage();
// The text "--version" prints: the program's name and version, the copyright line and the
// licence, in the usual GNU form.
QString CommandLineVersion();

// A start that shows no window and needs no display: "--help", "--version", and the unregister
// switch with "Embedding" (without it, the result is shown in a message box).
bool NeedsNoWindow(const CCommandLineInfo& info);

// Parses the arguments after the program name.
void ParseCommandLine(const QStringList& arguments, CCommandLineInfo& info,
                      const FileExistsFn& fileExists = FileExistsOnDisk);
