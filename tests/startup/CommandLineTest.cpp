// The start-up command line: argument vectors (as the shell splits them) to the parsed record.

#include <gtest/gtest.h>

#include "CommandLineInfo.h"
#include "TestPrinters.h"

namespace {

using Cmd = CCommandLineInfo;

struct Case {
    QStringList args;
    Cmd::ShellCommand command;
    QString file;
    QString printer = {};
    QString driver = {};
    QString port = {};
    bool embedded = false;
    bool automated = false;
    bool help = false;
    bool version = false;
};

// The only names that exist on this pretend disk.
bool PretendExists(const QString& path) {
    return path == QLatin1String("/notes") || path == QLatin1String("/home/u/memo.txt");
}

TEST(CommandLine, ArgumentVectorsGiveTheirRecord) {
    const Case cases[] = {
        // Plain starts.
        {{}, Cmd::FileNew, ""},
        {{"memo.txt"}, Cmd::FileOpen, "memo.txt"},
        {{"/home/u/memo.txt"}, Cmd::FileOpen, "/home/u/memo.txt"},
        {{"/home/u/missing.txt"}, Cmd::FileOpen, "/home/u/missing.txt"},  // a path, not a switch
        {{"/notes"}, Cmd::FileOpen, "/notes"},  // a file at the root wins over a switch
        {{"/tmp/my notes/memo 1.txt"}, Cmd::FileOpen, "/tmp/my notes/memo 1.txt"},
        {{"first.txt", "second.txt"}, Cmd::FileOpen, "first.txt"},
        {{"--", "-p", "/p"}, Cmd::FileOpen, "-p"},  // after "--" only parameters
        {{"--"}, Cmd::FileNew, ""},
        // Printing: "p" and "pt" exact and lower case.
        {{"/p", "memo.txt"}, Cmd::FilePrint, "memo.txt"},
        {{"-p", "memo.txt"}, Cmd::FilePrint, "memo.txt"},
        {{"memo.txt", "/p"}, Cmd::FilePrint, "memo.txt"},
        {{"/P", "memo.txt"}, Cmd::FileOpen, "memo.txt"},
        {{"/pT", "memo.txt"}, Cmd::FileOpen, "memo.txt"},
        {{"/pt", "memo.txt", "Office", "drv", "lp0"},
         Cmd::FilePrintTo,
         "memo.txt",
         "Office",
         "drv",
         "lp0"},
        {{"/pt", "memo.txt", "Office", "drv", "lp0", "extra"},
         Cmd::FilePrintTo,
         "memo.txt",
         "Office",
         "drv",
         "lp0"},
        {{"memo.txt", "/pt", "Office"}, Cmd::FilePrintTo, "memo.txt", "Office"},
        // A parameter before "pt" is no printer.
        {{"memo.txt", "early", "/pt", "Office"}, Cmd::FilePrintTo, "memo.txt", "Office"},
        {{"/pt"}, Cmd::FilePrintTo, ""},
        // Unregistering: either introducer, any case.
        {{"/Unregister"}, Cmd::AppUnregister, ""},
        {{"-unregserver"}, Cmd::AppUnregister, ""},
        {{"/UNREGISTER"}, Cmd::AppUnregister, ""},
        {{"-Unregister", "/Embedding"}, Cmd::AppUnregister, "", "", "", "", true},
        {{"/embedding"}, Cmd::FileNew, "", "", "", "", true},
        {{"/AUTOMATION", "memo.txt"}, Cmd::FileOpen, "memo.txt", "", "", "", false, true},
        // "dde" exact; other switches ignored.
        {{"/dde"}, Cmd::FileDDE, ""},
        {{"/DDE", "memo.txt"}, Cmd::FileOpen, "memo.txt"},
        {{"--help"}, Cmd::FileNew, "", "", "", "", false, false, true},
        {{"-help", "/help", "--", "--help"}, Cmd::FileOpen, "--help"},
        {{"--version"}, Cmd::FileNew, "", "", "", "", false, false, false, true},
        {{"-version", "/version", "--", "--version"}, Cmd::FileOpen, "--version"},
        {{"-", "memo.txt"}, Cmd::FileOpen, "memo.txt"},
        // The last shell command wins.
        {{"/p", "/Unregister", "memo.txt"}, Cmd::AppUnregister, "memo.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1String(" | ")).toStdString());
        CCommandLineInfo info;
        ParseCommandLine(c.args, info, PretendExists);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_strPrinterName, c.printer);
        EXPECT_EQ(info.m_strDriverName, c.driver);
        EXPECT_EQ(info.m_strPortName, c.port);
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
        EXPECT_EQ(info.m_bRunAutomated, c.automated);
        EXPECT_EQ(info.m_bShowHelp, c.help);
        EXPECT_EQ(info.m_bShowVersion, c.version);
    }
}

TEST(CommandLine, SlashArgumentNamingAnExistingFileIsAFile) {
    // The real disk: "/" and "/tmp" exist, so they are parameters, while "/p" is not there.
    CCommandLineInfo info;
    ParseCommandLine({"/tmp", "/p", "/"}, info);
    EXPECT_EQ(info.m_strFileName, "/tmp");
    EXPECT_EQ(info.m_nShellCommand, Cmd::FilePrint);
}

}  // namespace
