/*
 * Runs a file open or save dialog as a non-native Qt file dialog driven by the settings of an
 * OPENFILENAME-style struct. DoModal builds the Qt dialog from those settings: mode, overwrite
 * prompt, default suffix, title, filter list and initial name. It adds a host for an optional
 * dialog template below the file list, then runs either the installed hook or the dialog's own
 * loop. An accepted pick goes through Widget::done to AcceptChosen, where OnFileNameOK may keep
 * the dialog open, and CloseWithResult records what DoModal returns. PickFilter, TypeFileName and
 * PressOK act on the dialog only while DoModal has it open.
 */
#include "platform/afx/dlg/filedialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>

#include "platform/afx/afxwin.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

// Function-local static, empty until a hook is set; while empty, DoModal runs the Qt dialog's own
// loop.
AfxFileDialogHook& FileHook() {
    static AfxFileDialogHook hook;
    return hook;
}

QString ToQt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

} // namespace

// Returns the previous hook so the caller can put it back afterwards.
AfxFileDialogHook AfxSetFileDialogHook(AfxFileDialogHook hook) {
    AfxFileDialogHook old = FileHook();
    FileHook() = std::move(hook);
    return old;
}

// Qt's dialog with the name check between its own checks (existence, overwrite prompt) and closing.
class CFileDialog::Widget : public QFileDialog {
public:
    Widget(CFileDialog* owner, QWidget* parent) : QFileDialog(parent), m_owner(owner) {
        setOption(QFileDialog::DontUseNativeDialog);
    }
    void Press() { accept(); }
    // On accept, an empty selection or a refusal from AcceptChosen returns before Qt's done, so
    // the dialog stays open for another pick.
    void done(int result) override {
        if (result == QDialog::Accepted) {
            const QStringList files = selectedFiles();
            if (files.isEmpty() || !m_owner->AcceptChosen(CString(files.first().toUtf8().constData())))
                return;
        }
        // The result is recorded before Qt closes the dialog, so DoModal sees m_bEnded set when
        // exec returns.
        m_owner->CloseWithResult(result == QDialog::Accepted ? IDOK : IDCANCEL);
        QFileDialog::done(result);
    }

private:
    CFileDialog* m_owner;
};

// Null strings become empty ones; m_ofn points at the member copies, and the filter index is
// 1-based, starting at the first filter.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog) {
    m_pParentWnd = pParentWnd;
    m_strDefExt = lpszDefExt != nullptr ? lpszDefExt : "";
    m_strInitialName = lpszFileName != nullptr ? lpszFileName : "";
    m_strFilter = lpszFilter != nullptr ? lpszFilter : "";
    m_ofn.Flags = dwFlags;
    m_ofn.lpstrFilter = m_strFilter;
    m_ofn.lpstrDefExt = m_strDefExt;
    m_ofn.nFilterIndex = 1;
}

CString CFileDialog::GetQtFilter() const {
    // "Name|pattern|Name|pattern||": Qt needs only the names, which carry the patterns.
    CString out;
    int start = 0;
    bool name = true;
    // Example: "Text|*.txt|All|*.*||" gives the parts Text, *.txt, All, *.*, "" and "" in turn, so
    // the result is "Text;;All"; empty names are skipped.
    while (start < m_strFilter.GetLength()) {
        const int bar = m_strFilter.Find('|', start);
        const CString part = bar < 0 ? m_strFilter.Mid(start) : m_strFilter.Mid(start, bar - start);
        if (name && !part.IsEmpty()) {
            if (!out.IsEmpty())
                out += ";;";
            out += part;
        }
        name = !name;
        if (bar < 0)
            break;
        start = bar + 1;
    }
    return out;
}

INT_PTR CFileDialog::DoModal() {
    // The Qt dialog is parented to the top-level window of the parent's widget, or has no parent.
    QWidget* parent = m_pParentWnd != nullptr && m_pParentWnd->GetWidget() != nullptr
                          ? m_pParentWnd->GetWidget()->window()
                          : nullptr;
    auto* widget = new Widget(this, parent);
    m_pFileWidget = widget;
    widget->setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    widget->setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A save dialog asks before overwriting only when OFN_OVERWRITEPROMPT is set.
    if (!m_bOpenFileDialog && !(m_ofn.Flags & OFN_OVERWRITEPROMPT))
        widget->setOption(QFileDialog::DontConfirmOverwrite);
    if (!m_bOpenFileDialog && !m_strDefExt.IsEmpty())
        widget->setDefaultSuffix(ToQt(m_strDefExt));
    if (m_ofn.lpstrTitle != nullptr)
        widget->setWindowTitle(QString::fromUtf8(m_ofn.lpstrTitle));
    const QStringList filters = ToQt(GetQtFilter()).split(";;", Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        widget->setNameFilters(filters);
        // nFilterIndex 0 also means the first filter; an index past the list, such as 3 with two
        // filters, gives index 2, and value() falls back to the first filter.
        const qsizetype index = m_ofn.nFilterIndex == 0 ? 0 : static_cast<qsizetype>(m_ofn.nFilterIndex) - 1;
        widget->selectNameFilter(filters.value(index, filters.first()));
    }
    if (!m_strInitialName.IsEmpty())
        widget->selectFile(ToQt(m_strInitialName));
    // Connected after the initial selection: only the user's picks are type changes.
    QObject::connect(widget, &QFileDialog::filterSelected, widget, [this]() {
        SyncFilterIndex();
        OnTypeChange();
    });

    // The template (or an empty place for it) below the file list; its controls are this window's
    // children, so their commands reach the derived class's message map.
    auto* host = new QWidget;
    // A template is looked up only with OFN_ENABLETEMPLATE; its size in dialog units sets the
    // host's minimum size.
    const AFX_DLG_TEMPLATE* extra =
        (m_ofn.Flags & OFN_ENABLETEMPLATE) ? AfxFindDialog(m_ofn.nIDTemplate) : nullptr;
    if (extra != nullptr)
        host->setMinimumSize(AfxDluX(extra->cx), AfxDluY(extra->cy));
    else
        host->hide();
    // In a grid layout the host takes a new last row spanning every column.
    if (auto* grid = qobject_cast<QGridLayout*>(widget->layout()))
        grid->addWidget(host, grid->rowCount(), 0, 1, grid->columnCount());
    else if (widget->layout() != nullptr)
        widget->layout()->addWidget(host);
    INT_PTR result = IDCANCEL;
    if (AttachWidget(host, m_pParentWnd, 0, WS_POPUP, false)) {
        m_controls.clear();
        if (extra != nullptr)
            AfxCreateDialogControls(this, *extra, m_controls);
        // These are reset before WM_INITDIALOG because its handler may already end the dialog, in
        // which case exec is skipped.
        m_bEnded = false;
        m_nModalResult = IDCANCEL;
        m_bInModal = true;
        SendMessage(WM_INITDIALOG);
        // With a hook, a result recorded through done (for example after PressOK) wins over the
        // hook's own answer.
        if (FileHook()) {
            const INT_PTR answer = FileHook()(this);
            result = m_bEnded ? m_nModalResult : answer;
        } else if (!m_bEnded) {
            widget->exec();
            result = m_bEnded ? m_nModalResult : IDCANCEL;
        } else {
            result = m_nModalResult;
        }
        m_bInModal = false;
        // Read once more after the loop so m_ofn.nFilterIndex holds the last filter shown, even on
        // cancel.
        SyncFilterIndex();
        DestroyWindow();
        m_controls.clear();
    } else {
        delete host;
    }
    // Cleared before the delete so PickFilter, TypeFileName and PressOK do nothing once the dialog
    // is gone.
    m_pFileWidget = nullptr;
    delete widget;
    return result;
}

// nFilterIndex is 1-based; values outside the combo box's entries are ignored.
void CFileDialog::PickFilter(int nFilterIndex) {
    if (m_pFileWidget == nullptr)
        return;
    // The type list as the user works it: its activation is what the dialog answers.
    auto* types = m_pFileWidget->findChild<QComboBox*>("fileTypeCombo");
    if (types == nullptr || nFilterIndex < 1 || nFilterIndex > types->count())
        return;
    types->setCurrentIndex(nFilterIndex - 1);
    // What the list itself sends when the user activates an entry.
    emit types->activated(nFilterIndex - 1);
    emit types->textActivated(types->currentText());
}

void CFileDialog::TypeFileName(LPCTSTR lpszName) {
    if (m_pFileWidget != nullptr)
        m_pFileWidget->selectFile(QString::fromUtf8(lpszName != nullptr ? lpszName : ""));
}

void CFileDialog::PressOK() {
    if (m_pFileWidget != nullptr)
        m_pFileWidget->Press();
}

void CFileDialog::OnOK() {
    PressOK();
}

// OnFileNameOK returning nonzero rejects the name, so the dialog closes only on FALSE.
bool CFileDialog::AcceptChosen(const CString& path) {
    m_strPath = path;
    SyncFilterIndex();
    return !OnFileNameOK();
}

void CFileDialog::CloseWithResult(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = true;
}

void CFileDialog::SyncFilterIndex() {
    if (m_pFileWidget == nullptr)
        return;
    const qsizetype index = m_pFileWidget->nameFilters().indexOf(m_pFileWidget->selectedNameFilter());
    if (index >= 0)
        m_ofn.nFilterIndex = static_cast<DWORD>(index + 1);
}

// Takes the text after the last '/': "/a/b.txt" gives "b.txt", and with no slash the -1 from
// ReverseFind makes it the whole path.
CString CFileDialog::GetFileName() const {
    const int slash = m_strPath.ReverseFind('/');
    return m_strPath.Mid(slash + 1);
}

// "clip.tar.gz" gives "gz"; a name without a dot gives an empty string.
CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// "clip.tar.gz" gives "clip.tar"; a name without a dot is returned whole.
CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
