/*
 * Provides an MFC-style application object on top of Qt. The CWinApp constructor registers the
 * object as the global application returned by AfxGetApp. Run makes sure a QApplication exists,
 * calls InitInstance, starts a 100 ms timer that calls OnIdle, runs the Qt event loop when a main
 * window exists and ends with ExitInstance. The application owns its document templates, picks
 * among them when a file is opened and builds the open-file filter from their strings. Profile
 * settings live in an INI file that each read or write opens anew through QSettings.
 */
#include "platform/afx/app/winapp.h"

#include <clocale>

#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <string>

#include "platform/afx/afxwin.h"
#include "platform/win32/regular_file.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {

// Set by the most recent CWinApp constructor; a destructor clears it only when it still points at
// that object.
CWinApp* g_app = nullptr;

// The settings file, or none when its name is no file: a FIFO would keep the settings waiting in
// open() for good, a device never ends.
std::unique_ptr<QSettings> OpenProfile(const CString& path) {
    if (kivic::win32::SettingsFileRefused(path.str(), kivic::win32::FileNameError(path.str())))
        return nullptr;
    return std::make_unique<QSettings>(QString::fromUtf8(path.GetString()), QSettings::IniFormat);
}

// QSettings treats the part before the slash as the group, so section "Recent" with entry "File1"
// becomes key File1 in group [Recent].
QString ProfileKey(LPCTSTR lpszSection, LPCTSTR lpszEntry) {
    return QString::fromUtf8(lpszSection) + "/" + QString::fromUtf8(lpszEntry);
}

} // namespace

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app != nullptr ? g_app->m_pMainWnd : nullptr;
}

// The help ID is ignored. The caption is the application name or empty, and the main window, when
// there is one, owns the box.
int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
    const char* caption =
        g_app != nullptr && !g_app->m_strAppName.IsEmpty() ? g_app->m_strAppName.GetString() : "";
    CWnd* main = AfxGetMainWnd();
    return MessageBoxA(main != nullptr ? main->GetSafeHwnd() : nullptr, lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    return AfxMessageBox(AfxString(nIDPrompt), nType, nIDHelp);
}

// Returns the running QApplication if there is one. argc and argv are static because QApplication
// keeps using them for its whole life; the instance created here is not deleted here.
QApplication* AfxEnsureQtApp() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "KivIc";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    AfxForceCNumericLocale();
    return app;
}

// QApplication may adopt the environment's locale; resetting LC_NUMERIC to "C" keeps C library
// number formatting and parsing on '.' as the decimal point.
void AfxForceCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

// --- Application -------------------------------------------------------------------------------------

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    g_app = this;
    m_strAppName = lpszAppName != nullptr ? lpszAppName : "";
}

CWinApp::~CWinApp() {
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        m_pMainWnd->DestroyWindow();
    for (CDocTemplate* t : m_templates)
        delete t;
    m_templates.clear();
    delete m_pIdleTimer;
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::ExitInstance() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    return 0;
}

int CWinApp::Run() {
    QApplication* qt = AfxEnsureQtApp();
    // Repeated because the QApplication may have been created elsewhere, where this reset did not
    // run.
    AfxForceCNumericLocale();
    // After a failed InitInstance no event loop runs, and any main window it already created is
    // destroyed before ExitInstance.
    if (!InitInstance()) {
        if (m_pMainWnd != nullptr)
            m_pMainWnd->DestroyWindow();
        return ExitInstance();
    }
    // The timer is made once and deleted in the destructor. It fires every 100 ms only while the
    // Qt event loop runs, and that is when OnIdle refreshes command UI.
    if (m_pIdleTimer == nullptr) {
        m_pIdleTimer = new QTimer;
        QObject::connect(m_pIdleTimer, &QTimer::timeout, [this]() { OnIdle(0); });
        m_pIdleTimer->start(100);
    }
    // Without a main window the loop is skipped and Run goes straight to ExitInstance.
    if (m_pMainWnd != nullptr)
        qt->exec();
    m_pIdleTimer->stop();
    return ExitInstance();
}

// Queued, so the quit takes effect once control is back in the event loop rather than in the
// middle of the caller's handler.
void CWinApp::PostQuit() {
    if (QCoreApplication::instance() != nullptr)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), []() { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

// Sends WM_IDLEUPDATECMDUI to the main frame and, in an MDI frame, to the active child as well.
// Run's timer ignores the return value.
BOOL CWinApp::OnIdle(LONG) {
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr) {
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        if (m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
            if (CMDIChildWnd* child = static_cast<CMDIFrameWnd*>(m_pMainWnd)->MDIGetActive())
                child->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        }
    }
    return FALSE;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    m_templates.push_back(pTemplate);
}

// A POSITION here is the template index plus one, so null can mean the end.
POSITION CWinApp::GetFirstDocTemplatePosition() const {
    return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// With two templates, position 1 yields templates[0] and moves to 2, and position 2 yields
// templates[1] and sets null. A null position wraps the index to the maximum value, and the range
// check catches it.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    const auto index = reinterpret_cast<uintptr_t>(pos) - 1;
    if (pos == nullptr || index >= m_templates.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = index + 1 < m_templates.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
    return m_templates[index];
}

// An already-open document wins at once. Otherwise the template with the highest confidence is
// used, and on a tie the earlier one, since only a strictly better match replaces it.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (CDocTemplate* t : m_templates) {
        CDocument* open = nullptr;
        const CDocTemplate::Confidence match = t->MatchDocType(lpszFileName, open);
        if (match == CDocTemplate::yesAlreadyOpen) {
            // Bring the open one forward instead of opening it twice.
            POSITION pos = open->GetFirstViewPosition();
            // Only the first view's frame is activated, and only when it is an MDI child.
            CView* view = pos != nullptr ? open->GetNextView(pos) : nullptr;
            if (view != nullptr) {
                CFrameWnd* frame = view->GetParentFrame();
                if (frame != nullptr && frame->IsMDIChild())
                    static_cast<CMDIChildWnd*>(frame)->MDIActivate();
            }
            return open;
        }
        if (match > bestMatch) {
            bestMatch = match;
            best = t;
        }
    }
    const CString path = lpszFileName != nullptr ? lpszFileName : "";
    // Reached when no template reported a match above noAttempt.
    if (best == nullptr) {
        AfxMessageBox("Unable to open document \"" + path + "\".");
        return nullptr;
    }
    // A name without extension is left to the first template to try; an extension that no template
    // lists is not tried as something it is not.
    const CString ext = AfxFileExtension(path);
    if (bestMatch < CDocTemplate::yesAttemptNative && !ext.IsEmpty()) {
        AfxMessageBox("Unable to open document \"" + path + "\": no document type opens \"" + ext +
                      "\" files.");
        return nullptr;
    }
    return best->OpenDocumentFile(lpszFileName);
}

// Stops at the first template that refuses, so documents of later templates are left unsaved.
BOOL CWinApp::SaveAllModified() {
    for (CDocTemplate* t : m_templates) {
        if (!t->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (CDocTemplate* t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

// Creates a new document from the first registered template only.
void CWinApp::OnFileNew() {
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

// Each template that has both strings adds "name|patterns|", so name "Pictures" with extensions
// ".a;.b" gives "Pictures|*.a;*.b|". Empty pieces, as in ".a;;.b", are skipped, and the list
// always ends with the all-files entry and a closing "||".
CString CWinApp::GetOpenFilter() const {
    CString filter;
    for (const CDocTemplate* t : m_templates) {
        CString name, ext;
        if (!t->GetDocString(name, CDocTemplate::filterName) ||
            !t->GetDocString(ext, CDocTemplate::filterExt))
            continue;
        // Several extensions may be given as ".a;.b".
        CString patterns;
        int start = 0;
        // Using <= lets the piece after the last ';' be read: for ".a" (length 2) the first pass
        // takes ".a" and sets start to 3, which ends the loop.
        while (start <= ext.GetLength()) {
            int semi = ext.Find(';', start);
            if (semi < 0)
                semi = ext.GetLength();
            const CString one = ext.Mid(start, semi - start);
            if (!one.IsEmpty())
                patterns += (patterns.IsEmpty() ? "*" : ";*") + one;
            start = semi + 1;
        }
        if (!patterns.IsEmpty())
            filter += name + "|" + patterns + "|";
    }
    return filter + "All Files (*.*)|*.*||";
}

void CWinApp::OnFileOpen() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, GetOpenFilter());
    if (dialog.DoModal() == IDOK)
        OpenDocumentFile(dialog.GetPathName());
}

// A nonempty environment override wins; otherwise the settings sit beside the executable, named
// after it with ".profile" appended.
CString CWinApp::GetProfilePath() const {
    if (const char* env = std::getenv("KIVIC_AFX_PROFILE"); env != nullptr && *env != '\0')
        return env;
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    return CString(path) + ".profile";
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    // A refused profile file or a missing key gives an invalid value, and so the default.
    const auto settings = OpenProfile(GetProfilePath());
    const QVariant v = settings ? settings->value(ProfileKey(lpszSection, lpszEntry)) : QVariant();
    if (!v.isValid())
        return lpszDefault != nullptr ? lpszDefault : "";
    return v.toString().toUtf8().constData();
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    const auto settings = OpenProfile(GetProfilePath());
    bool ok = false;
    // A missing or non-numeric value falls back to nDefault; a negative number comes back as its
    // unsigned bit pattern through the UINT return.
    const int v = settings ? settings->value(ProfileKey(lpszSection, lpszEntry)).toInt(&ok) : 0;
    return static_cast<UINT>(ok ? v : nDefault);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    return WriteProfileStrings(lpszSection, {{lpszEntry, lpszValue != nullptr ? lpszValue : ""}});
}

// All entries share one open and one sync, and success means the sync left QSettings without an
// error; a refused file writes nothing.
BOOL CWinApp::WriteProfileStrings(LPCTSTR lpszSection,
                                  const std::vector<std::pair<CString, CString>>& entries) {
    const auto settings = OpenProfile(GetProfilePath());
    if (!settings)
        return FALSE;
    for (const auto& [entry, value] : entries)
        settings->setValue(ProfileKey(lpszSection, entry), QString::fromUtf8(value.GetString()));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    // The settings file holds text either way; GetProfileInt reads it back as a number.
    return WriteProfileString(lpszSection, lpszEntry, std::to_string(nValue).c_str());
}
