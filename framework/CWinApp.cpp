#include "CWinApp.h"

#include "CDocument.h"
#include "CFrameWnd.h"
#include "DocTemplate.h"
#include "Strings.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <limits>

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp* AfxGetApp() { return g_pApp; }

CWinApp::CWinApp() {
    g_pApp = this;
    m_pszAppName = LoadString(AFX_IDS_APP_TITLE);
    m_pszProfileName = m_pszAppName;

    // Message map
    MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
}

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

int CWinApp::ExitInstance() {
    m_pDocTemplate.reset();
    delete m_pMainWnd;  // the views leave the document first
    m_pMainWnd = nullptr;
    m_pDocument.reset();
    return 0;
}

void CWinApp::SetRegistryKey(const QString& key) {
    m_pszRegistryKey = key;
    m_pszProfileName = m_pszAppName;
}

std::unique_ptr<QSettings> CWinApp::OpenProfile() const {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, m_pszRegistryKey,
                                       m_pszProfileName);
}

int CWinApp::GetProfileInt(const QString& section, const QString& entry, int nDefault) const {
    const QVariant value = OpenProfile()->value(section + u'/' + entry);
    if (!value.isValid()) return nDefault;
    bool ok = false;
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<unsigned>::max())
        return nDefault;
    return static_cast<int>(static_cast<unsigned>(n & 0xFFFFFFFF));
}

bool CWinApp::WriteProfileInt(const QString& section, const QString& entry, int nValue) {
    auto profile = OpenProfile();
    profile->setValue(section + u'/' + entry, nValue);
    profile->sync();
    return profile->status() == QSettings::NoError;
}

QString CWinApp::GetProfileString(const QString& section, const QString& entry,
                                  const QString& strDefault) const {
    const QVariant value = OpenProfile()->value(section + u'/' + entry);
    return value.isValid() ? value.toString() : strDefault;
}

bool CWinApp::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    auto profile = OpenProfile();
    profile->setValue(section + u'/' + entry, value);
    profile->sync();
    return profile->status() == QSettings::NoError;
}

void CWinApp::OnFileOpen() {
    if (m_pDocTemplate) m_pDocTemplate->OnFileOpen();
}

bool CWinApp::OpenDocumentFile(const QString& pathName) {
    return m_pDocTemplate && m_pDocTemplate->OpenDocumentFile(pathName);
}

void CWinApp::OnFileNew() {
    if (m_pDocTemplate) {
        m_pDocTemplate->OpenDocumentFile(QString());
        return;
    }
    if (!m_pDocument || !m_pDocument->SaveModified()) return;
    m_pDocument->SetTitle(LoadString(AFX_IDS_UNTITLED));
    if (!m_pDocument->OnNewDocument()) return;
    if (m_pMainWnd) m_pMainWnd->InitialUpdateFrame(m_pDocument.get(), true);
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->close();
}

void AfxInitQtEnvironment(QApplication& app) {
    // Qt's own texts (standard buttons, the editor's context menu, file dialogs) in Japanese,
    // like the rest of the program.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    // fontconfig does not alias the dialog font's name by itself.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

int AfxWinMain(int argc, char** argv) {
    QApplication qapp(argc, argv);
    AfxInitQtEnvironment(qapp);
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    if (!app->InitInstance()) {
        app->ExitInstance();
        return 1;
    }
    QApplication::exec();
    return app->ExitInstance();
}
