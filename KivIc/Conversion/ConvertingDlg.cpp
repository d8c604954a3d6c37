/*
 * Runs one conversion inside the progress dialog. The constructor splits the target path once into
 * drive, directory, name, extension and sequence base, and the frame and information paths are
 * built from these parts. Run checks the range, opens the output, gives a CFramePool one converter
 * per worker, then polls the pool from the UI thread. While polling it steps the progress, updates
 * the remaining time and pumps messages so Cancel is seen. After the pool is joined, the output is
 * closed with the outcome, and only a complete run writes the information file. Errors end in
 * m_strError and are shown by Fail.
 */
#include "KivIc/Conversion/ConvertingDlg.h"

#include <QWidget>
#include <algorithm>
#include <atomic>

#include "KivIc/Conversion/ConvertErrors.h"
#include "KivIc/Conversion/FramePool.h"
#include "KivIc/Conversion/SequenceOutput.h"
#include "KivIc/Playback/SourcePath.h"
#include "platform/afx/core/stdiofile.h"

namespace {

// The worker count shared by every conversion dialog. 0 means one per processor, and negative
// values are stored as 0.
std::atomic<int> g_workers{0};

// How often the window looks at the workers' progress.
constexpr int kPollMilliseconds = 40;

} // namespace

void CConvertingDlg::SetWorkerCount(int workers) {
    g_workers = std::max(workers, 0);
}

int CConvertingDlg::GetWorkerCount() {
    const int n = g_workers.load();
    return n > 0 ? n : CFramePool::DefaultWorkers();
}

CConvertingDlg::CConvertingDlg(const ConvertSource& source, LPCTSTR lpszTarget, CWnd*)
    : m_source(source), m_strTarget(lpszTarget != nullptr ? lpszTarget : "") {
    const SourcePathParts parts = SplitSourcePath(m_strTarget);
    m_strDrive = parts.drive;
    m_strDir = parts.dir;
    m_strFileName = parts.fileName;
    m_strExt = parts.ext;
    // The frame files and the information file are all named from this base.
    m_strBaseName = SequenceBaseName(m_strFileName);
}

CConvertingDlg::~CConvertingDlg() = default;

CString CConvertingDlg::MakeFrameFileName(long index) {
    return CSequenceOutput::FrameFileName(m_strBaseName.GetString(), index, m_strExt.GetString()).c_str();
}

CString CConvertingDlg::GetFramePath(long index) const {
    return m_strDrive + m_strDir +
           CSequenceOutput::FrameFileName(m_strBaseName.GetString(), index, m_strExt.GetString()).c_str();
}

CString CConvertingDlg::GetInfoFilePath() const {
    return m_strDrive + m_strDir + m_strBaseName + ".txt";
}

void CConvertingDlg::Fail(const CString& text) {
    // Kept, so that Run and its callers can read the last error after the message box closes.
    m_strError = text;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CConvertingDlg::BringToFront() {
    QWidget* window = GetWidget() != nullptr ? GetWidget()->window() : nullptr;
    if (window == nullptr)
        return;
    // Topmost without a change of size or place.
    const QRect place = window->geometry();
    // Changing the window flags hides the window and can move it, so the saved geometry is
    // restored and the window shown again.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->setGeometry(place);
    window->show();
    window->raise();
    window->activateWindow();
}

void CConvertingDlg::ShowRemainingTime(DWORD elapsed, long done, long remaining) {
    // Before the first frame is in nothing has been measured: an estimate now would be the 10 ms guess,
    // and as the shown time never rises it would stay for the whole run.
    if (done <= 0)
        return;
    // 64 bits: a long run of large frames must not wrap the estimate.
    const unsigned long long estimate =
        elapsed == 0 ? static_cast<unsigned long long>(remaining) * 10ull / 1000ull
                     : static_cast<unsigned long long>(elapsed) * static_cast<unsigned long long>(remaining) /
                           static_cast<unsigned long long>(done) / 1000ull;
    // Clamped to the largest long, so the cast cannot wrap.
    const long seconds = static_cast<long>(std::min<unsigned long long>(estimate, 0x7FFFFFFFull));
    // The shown time never rises during a run.
    if (m_nShownSeconds < 0 || seconds < m_nShownSeconds)
        m_nShownSeconds = seconds;
    CString text;
    // Shown as minutes and seconds: 125 s gives 2 and 5.
    text.Format(AfxString(IDS_REMAIN_TIME), m_nShownSeconds / 60, m_nShownSeconds % 60);
    SetTimeText(text);
}

BOOL CConvertingDlg::Run() {
    m_strError.Empty();
    m_nWritten = 0;
    // -1 means no time shown yet, so the first estimate is always taken.
    m_nShownSeconds = -1;
    const long first = m_source.first;
    const long last = m_source.last;
    if (last < first) {
        CString text;
        text.Format("Nothing to convert: the play range ends (%ld) before it begins (%ld).", last, first);
        Fail(text);
        return FALSE;
    }
    StartProgress(first, last, 1, "Convert", "");
    BringToFront();
    if (!OpenOutput()) {
        Fail("Cannot create stream.\n" + m_strError);
        return FALSE;
    }

    FramePoolSettings settings;
    settings.first = first;
    settings.last = last;
    settings.frameBytes = m_source.frameBytes;
    CFramePool pool(settings, *GetOutput());
    std::string error;
    // Can be fewer than asked when the range is short or the memory budget is tight.
    const int workers = pool.WorkersFor(GetWorkerCount());
    // Workers are added only while every earlier one succeeded. A missing factory, a thrown
    // exception, a null converter or a failed AddWorker stops the loop, with the cause in error.
    bool started = static_cast<bool>(m_source.makeConverter);
    for (int i = 0; started && i < workers; ++i) {
        std::unique_ptr<IFrameConverter> converter;
        started = RunGuarded([&] { converter = m_source.makeConverter(&error); }, &error) && converter &&
                  pool.AddWorker(std::move(converter), &error);
    }
    if (!started || !pool.Start(&error)) {
        CloseOutput(Outcome::Failed);
        Fail("Cannot create frame.\nCannot convert into \"" + m_strTarget +
             "\": " + CString(error.empty() ? "the frames of the recording cannot be read." : error.c_str()));
        return FALSE;
    }

    m_bRunning = TRUE;
    const DWORD start = GetTickCount();
    long shown = 0;
    bool cancelled = false;
    // Waits at most 40 ms at a time, so progress and messages stay live while the threads work.
    for (;;) {
        const bool ended = pool.Wait(kPollMilliseconds);
        const long done = pool.Committed();
        // StepProgress moves one frame per call, so this loop catches up to the committed count.
        for (; shown < done; ++shown)
            StepProgress();
        ShowRemainingTime(GetTickCount() - start, done, pool.Count() - done);
        if (ended)
            break;
        // The waiting messages: Cancel, repainting, a close of the document or the program.
        AfxPumpMessages();
        // The pool is cancelled once. The loop keeps polling until the threads have stopped after
        // their frame in hand.
        if (m_bCancel && !cancelled) {
            cancelled = true;
            pool.Cancel();
        }
    }
    const CFramePool::State state = pool.Join();
    m_bRunning = FALSE;
    // The frames actually in the output, also after a cancel or a failure.
    m_nWritten = pool.Committed();

    Outcome outcome = Outcome::Failed;
    if (state == CFramePool::State::Done)
        outcome = Outcome::Complete;
    else if (state == CFramePool::State::Cancelled)
        outcome = Outcome::Cancelled;
    const CString failure = outcome == Outcome::Failed ? CString(pool.Error().c_str()) : CString();
    // Cleared so that only a failure reported by CloseOutput is left in it for the check below.
    m_strError.Empty();
    // The output is closed in every outcome, with the outcome telling it whether the run was
    // complete.
    const BOOL closed = CloseOutput(outcome);
    if (m_bWaitCursor) {
        EndWaitCursor(); // started by Cancel
        m_bWaitCursor = FALSE;
    }
    // A pool failure is reported before a close failure, since it names the frame that broke the
    // run.
    if (outcome == Outcome::Failed) {
        Fail("Cannot create frame.\n" + failure);
        return FALSE;
    }
    if (!closed) {
        Fail(m_strError);
        return FALSE;
    }
    // A cancelled run writes no information file.
    if (outcome == Outcome::Cancelled)
        return FALSE;
    return WriteInfoFile();
}

void CConvertingDlg::BuildInfoText(CString& text) {
    text = m_source.information;
    text += "\n";
    text += "File type : " + m_strExt + "\n";
    CString range;
    range.Format("Conversion Range : %ld  -> %ld\n", m_source.first, m_source.last);
    text += range;
    // Empty in this class, so the text ends with the range line.
    AppendFormatInfo(text);
}

void CConvertingDlg::AppendFormatInfo(CString&) {}

BOOL CConvertingDlg::WriteInfoFile() {
    CString text;
    BuildInfoText(text);
    const CString path = GetInfoFilePath();
    CStdioFile file;
    CFileException opened;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText, &opened)) {
        // A zero or negative OS error passes 0, which makes FileFailure use GetLastError.
        Fail(FileFailure("Cannot create the information file", path.GetString(),
                         static_cast<DWORD>(opened.m_lOsError > 0 ? opened.m_lOsError : 0))
                 .c_str());
        return FALSE;
    }
    std::string cause;
    // WriteString and Close throw CFileException on failure, and RunGuarded turns that into cause.
    if (!RunGuarded(
            [&] {
                file.WriteString(text);
                file.Close();
            },
            &cause)) {
        // Abort closes without throwing. The partial file is then deleted, so no half-written
        // information file is left.
        file.Abort();
        DeleteFileA(path);
        Fail(CString("Cannot write the information file \"") + path + "\": " + cause.c_str());
        return FALSE;
    }
    return TRUE;
}
