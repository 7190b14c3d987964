/*
 * Turns the start-up arguments into a shell command, its operands and a few flags, and supplies
 * the help and version texts. ParseCommandLine sorts the arguments into switches and parameters
 * and passes them in order to ParseParam, which records them in the caller's CCommandLineInfo.
 * What a parameter means depends on what earlier arguments left in that object, so it should start
 * out fresh.
 */
#include "CommandLineInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "KotoamiBuildInfo.h"

void CCommandLineInfo::ParseParam(const QString& param, bool isSwitch, bool isLast) {
    if (isSwitch)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    ParseLast(isLast);
}

// The command switches overwrite one another, so the last one wins: "/p /Unregister" ends as
// AppUnregister.
void CCommandLineInfo::ParseParamFlag(const QString& param) {
    // The shell's print and DDE switches are case-sensitive; the registration switches are not.
    if (param == QLatin1String("pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (param == QLatin1String("p")) {
        m_nShellCommand = FilePrint;
    } else if (param.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0 ||
               param.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0) {
        m_nShellCommand = AppUnregister;
    } else if (param == QLatin1String("dde")) {
        m_nShellCommand = FileDDE;
    } else if (param.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
        m_bRunEmbedded = true;
    } else if (param.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
        // The caller strips a single leading character, so "--help" arrives here as "-help".
        m_bRunAutomated = true;
    } else if (param == QLatin1String("-help")) {
        m_bShowHelp = true;
    } else if (param == QLatin1String("-version")) {
        m_bShowVersion = true;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const QString& param) {
    // Slots fill in order, and an empty one counts as free. The printer slots open only once "pt"
    // has been seen: in "a.txt lp /pt" the "lp" is dropped.
    if (m_strFileName.isEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.isEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.isEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.isEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(bool isLast) {
    // Only a command still at FileNew changes, so "a.txt /p" stays FilePrint.
    if (isLast && m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
}

QString CommandLineUsage() {
    return QCoreApplication::translate(
        "CommandLineInfo",
        "使い方: kotoami [ファイル]\n"
        "        kotoami /p ファイル\n"
        "        kotoami /pt ファイル プリンター ドライバー ポート\n"
        "        kotoami /Unregister [/Embedding]\n"
        "\n"
        "  ファイル        開くローマ字テキスト (なければ新しい文書)\n"
        "  /p              ファイルを既定のプリンターで印刷して終了する\n"
        "  /pt             ファイルを指定のプリンターで印刷して終了する\n"
        "  /Unregister     設定 (~/.config/ORVEK Kotoami/Kotoami.conf) を削除して終了する\n"
        "  /Embedding      /Unregister の完了メッセージを出さない\n"
        "  --              以降の引数はすべてファイル名として扱う\n"
        "  --help          この説明を表示して終了する\n"
        "  --version       バージョンとライセンスを表示して終了する\n"
        "\n"
        "スイッチは \"-\" でも始められます (-p, -unregister)。\n");
}

QString CommandLineVersion() {
    return QString::fromStdString(kotoami::build::VersionText("kotoami"));
}

bool NeedsNoWindow(const CCommandLineInfo& info) {
    return info.m_bShowHelp || info.m_bShowVersion ||
           (info.m_nShellCommand == CCommandLineInfo::AppUnregister && info.m_bRunEmbedded);
}

bool FileExistsOnDisk(const QString& path) { return QFileInfo::exists(path); }

// An empty list never reaches ParseParam and leaves info as it was.
void ParseCommandLine(const QStringList& arguments, CCommandLineInfo& info,
                      const FileExistsFn& fileExists) {
    bool switchesEnded = false;
    const qsizetype count = arguments.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& arg = arguments[i];
        const bool isLast = i == count - 1;
        if (!switchesEnded && arg == QLatin1String("--")) {
            switchesEnded = true;
            // The call still has to carry isLast: in "memo.txt --" it is what turns FileNew into
            // FileOpen.
            info.ParseParam(QString(), true, isLast);  // an empty switch: ignored
            continue;
        }
        bool isSwitch = false;
        // The disk is not asked here, so a file named "-x" can be given only after "--".
        if (!switchesEnded && arg.startsWith(u'-')) {
            isSwitch = true;
        } else if (!switchesEnded && arg.startsWith(u'/')) {
            const QString rest = arg.mid(1);
            // A second slash settles the matter before fileExists is called.
            isSwitch = !rest.contains(u'/') && !fileExists(arg);
        }
        info.ParseParam(isSwitch ? arg.mid(1) : arg, isSwitch, isLast);
    }
}
