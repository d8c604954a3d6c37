/*
 * Holds a tracking window's data: the job table, with per-point matching parameters, point info
 * and input frames, and the point-frame table, with each frame's positions. Setup resizes both to
 * a new point count, keeping what fits and asking before stored positions are thrown away. Point
 * edits write hand positions and keep the position bar's list and selection in step. While a run
 * is marked, calls that would move the frame, change the play range or start playback are ignored,
 * and closing or saving is refused with a message.
 */
#include "KivIc/Tracking/TrackingDoc.h"

#include <algorithm>
#include <string>

#include "KivIc/Bars/PosDlgBar.h"
#include "KivIc/Tracking/Init2dDlg.h"
#include "KivIc/Tracking/PointTable.h"

IMPLEMENT_DYNAMIC(CTrackingDoc, CVesloDoc)

CTrackingDoc::CTrackingDoc() = default;

CTrackingDoc::~CTrackingDoc() = default;

BOOL CTrackingDoc::OnNewDocument() {
    // A new document is created only when the point setup dialog is confirmed.
    if (!CVesloDoc::OnNewDocument())
        return FALSE;
    return RunSetup2dDialog();
}

// --- Setup ------------------------------------------------------------------------------------------

BOOL CTrackingDoc::RunSetup2dDialog() {
    CInit2dDlg dialog(AfxGetMainWnd());
    // The dialog offers at least one point, even for a fresh document with none.
    dialog.m_nPoints = std::max(m_nPointCount, 1);
    dialog.m_nFrameRate = GetFrameRate();
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // Counts found or hand-set positions of points beyond the new count; 0 when the count grows or
    // stays. Example: going from 5 points to 3, with points 4 and 5 found on 10 frames, gives 20
    // and asks first.
    const int positions = CountPositionsBeyond(dialog.m_nPoints);
    if (positions > 0) {
        CString question;
        question.Format("The new setup removes %d of the %d points, and with them %d tracked or hand-set "
                        "positions.\nRemove them?",
                        m_nPointCount - dialog.m_nPoints, m_nPointCount, positions);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
    }
    ApplySetup2d(dialog.m_nPoints, dialog.m_nFrameRate);
    return TRUE;
}

void CTrackingDoc::ApplySetup2d(int points, int frameRate) {
    // A point count below 1 is ignored; a frame rate below 1 leaves the rate as it was.
    if (points < 1)
        return;
    if (frameRate >= 1)
        SetFrameRate(frameRate);
    // The tables are made on the first setup and kept afterwards.
    if (m_pJobTable == nullptr)
        m_pJobTable = std::make_unique<JobTable>();
    if (m_pPointFrame == nullptr)
        m_pPointFrame = NewPointTable();
    // The count comes first, then the per-point parameters and info, then each frame record;
    // FitRecords also rebuilds the input frame list.
    SetPointCount(points);
    BuildPointTables(points);
    FitRecords(points);
    // The clicks go to the points, unless the reticle's point input has them.
    if (!IsPointInput())
        m_nPointInputMode = 1;
    RefreshPositionList(GetCurrentFrame());
    // The first point is ready for a click.
    if (GetSelectedPositionRow() < 0)
        SelectPositionRow(0);
    UpdateAllViews(nullptr);
}

void CTrackingDoc::SetPointCount(int n) {
    m_nPointCount = n;
    if (m_pJobTable != nullptr)
        m_pJobTable->pointCount = n;
}

void CTrackingDoc::BuildPointTables(int n) {
    if (m_pJobTable == nullptr || n < 0)
        return;
    TrackingJobPar& params = m_pJobTable->params;
    // Copies of the kept points are taken before Clear, so they survive whatever Clear does with
    // the old ones.
    std::vector<MatParam4Point*> kept;
    for (int i = 0; i < std::min(n, params.Count()); ++i)
        kept.push_back(new MatParam4Point(*params.Get(i)));
    params.Clear();
    for (MatParam4Point* point : kept)
        params.Add(point);
    // Each new point starts with one default MatchingParam.
    while (params.Count() < n) {
        auto* point = new MatParam4Point;
        point->Add(new MatchingParam);
        params.Add(point);
    }
    m_pJobTable->pointCount = n;

    std::vector<PointInfo>& infos = m_pJobTable->points;
    // Info rows beyond n are cut. New rows are numbered from 1 and named P plus the number;
    // example: growing from 2 to 4 points adds P3 and P4, both with flag 1.
    infos.resize(std::min(infos.size(), static_cast<std::size_t>(n)));
    for (int i = static_cast<int>(infos.size()) + 1; i <= n; ++i) {
        PointInfo info;
        info.number = i;
        info.name = "P" + std::to_string(i);
        info.flag = 1;
        infos.push_back(info);
    }
}

void CTrackingDoc::FitRecords(int n) {
    if (m_pPointFrame == nullptr)
        return;
    if (m_pJobTable != nullptr)
        m_pJobTable->inputFrames.clear();
    for (int r = 0; r < m_pPointFrame->Count(); ++r) {
        FrameRecord* record = m_pPointFrame->Get(r);
        // A record with another entry count is rebuilt, keeping its first n entries and padding
        // with default entries. Example: 3 entries and n = 5 keep all 3 and add 2 empty ones.
        if (record->EntryCount() != n) {
            std::vector<PointEntry> entries;
            for (int i = 0; i < std::min(n, record->EntryCount()); ++i)
                entries.push_back(*record->GetEntry(i));
            entries.resize(static_cast<std::size_t>(n));
            record->ClearEntries();
            for (const PointEntry& entry : entries)
                record->AddEntry(new PointEntry(entry));
        }
        if (m_pJobTable == nullptr)
            continue;
        for (int i = 0; i < record->EntryCount(); ++i) {
            if (record->GetEntry(i)->flag == 1) {
                // The break adds each frame only once, however many of its entries are hand-set.
                m_pJobTable->AddInputFrame(record->frameNumber);
                break;
            }
        }
    }
}

int CTrackingDoc::CountPositionsBeyond(int n) const {
    int positions = 0;
    if (m_pPointFrame == nullptr)
        return positions;
    for (int r = 0; r < m_pPointFrame->Count(); ++r) {
        const FrameRecord* record = m_pPointFrame->Get(r);
        // std::max keeps a negative n from reading before the first entry; it then counts every
        // entry.
        for (int i = std::max(n, 0); i < record->EntryCount(); ++i) {
            const PointEntry* entry = record->GetEntry(i);
            if (entry->state == PointEntry::kFound || entry->flag == 1)
                ++positions;
        }
    }
    return positions;
}

// --- Points -----------------------------------------------------------------------------------------

void CTrackingDoc::SetPoint(long frame, int index, double x, double y, BOOL bByHand, BOOL bFound) {
    // Indexes outside the current point count are ignored.
    if (m_pPointFrame == nullptr || index < 0 || index >= m_nPointCount)
        return;
    SetPointInTable(*m_pPointFrame, bByHand ? m_pJobTable.get() : nullptr, frame, m_nPointCount, index, x, y,
                    bFound, bByHand);
}

void CTrackingDoc::SetPointPosition(int index, double x, double y) {
    if (!HasTables() || index < 0 || index >= m_nPointCount)
        return;
    const long frame = GetCurrentFrame();
    SetPoint(frame, index, x, y, TRUE, TRUE);
    RefreshPositionList(frame);
    PointEntry next;
    // After a click, the selection moves to the next point if that point has no position on this
    // frame, so clicks fill points in order. Example: setting index 1 while index 2 is empty
    // selects row 2; otherwise row 1 stays selected.
    const bool nextEmpty = GetNextPointEntry(frame, index, &next) && next.state == PointEntry::kNoPosition;
    SelectPositionRow(nextEmpty ? index + 1 : index);
}

void CTrackingDoc::MarkPointLost(int index) {
    if (!HasTables() || index < 0 || index >= m_nPointCount)
        return;
    const long frame = GetCurrentFrame();
    SetPoint(frame, index, 0.0, 0.0, TRUE, FALSE);
    RefreshPositionList(frame);
}

BOOL CTrackingDoc::GetNextPointEntry(long frame, int index, PointEntry* pEntry) {
    // FALSE for the last point, or when the frame has no record or no such entry. Only x, y, z and
    // state are copied.
    if (!HasTables() || index + 1 < 0 || index + 1 >= m_pJobTable->pointCount)
        return FALSE;
    const FrameRecord* record = m_pPointFrame->FindFrame(static_cast<std::int32_t>(frame));
    const PointEntry* entry = record != nullptr ? record->GetEntry(index + 1) : nullptr;
    if (entry == nullptr)
        return FALSE;
    pEntry->x = entry->x;
    pEntry->y = entry->y;
    pEntry->z = entry->z;
    pEntry->state = entry->state;
    return TRUE;
}

int CTrackingDoc::AddInputFrame(JobTable* pJobs, long frame) {
    // -1 when there is no job table.
    return pJobs != nullptr ? pJobs->AddInputFrame(static_cast<std::int32_t>(frame)) : -1;
}

// --- Position list ----------------------------------------------------------------------------------

std::vector<PositionRow> CTrackingDoc::GetPositionRows(long frame) {
    std::vector<PositionRow> rows;
    if (!HasTables())
        return rows;
    // One row per point; a point keeps a default row when its frame has no record or the entry is
    // missing.
    rows.resize(static_cast<std::size_t>(std::max(m_nPointCount, 0)));
    const FrameRecord* record = m_pPointFrame->FindFrame(static_cast<std::int32_t>(frame));
    for (int i = 0; record != nullptr && i < m_nPointCount; ++i) {
        const PointEntry* entry = record->GetEntry(i);
        if (entry == nullptr)
            break;
        PositionRow& row = rows[static_cast<std::size_t>(i)];
        // Found rows take their position from the table's GetPosition; lost rows carry only their
        // state.
        if (entry->state == PointEntry::kFound) {
            row = m_pPointFrame->GetPosition(*entry);
            row.state = PointEntry::kFound;
        } else if (entry->state == PointEntry::kLost) {
            row.state = PointEntry::kLost;
        }
    }
    return rows;
}

BOOL CTrackingDoc::IsShownInPositionBar() const {
    ICtrlBarOwner* bars = GetBarOwner();
    // True only when the position bar exists and the bar owner is listing this document.
    return bars != nullptr && bars->GetPosBar()->GetSafeHwnd() != nullptr &&
           bars->GetActiveListDocument() == static_cast<const IImgListDocument*>(this);
}

void CTrackingDoc::RefreshPositionList(long frame) {
    if (!IsShownInPositionBar())
        return;
    const std::vector<PositionRow> rows = GetPositionRows(frame);
    GetBarOwner()->SetPositionList(rows.data(), static_cast<int>(rows.size()));
    // The listed frame is remembered, so FollowShownFrame can skip refills that are not needed.
    m_nListedFrame = frame;
    m_bListed = true;
}

void CTrackingDoc::FollowShownFrame() {
    // Refills only when nothing has been listed yet or the shown frame has changed since.
    if (!m_bListed || m_nListedFrame != GetCurrentFrame())
        RefreshPositionList(GetCurrentFrame());
}

void CTrackingDoc::SelectPositionRow(int row) {
    if (IsShownInPositionBar())
        GetBarOwner()->GetPosBar()->SelectRow(row);
}

int CTrackingDoc::GetSelectedPositionRow() {
    return IsShownInPositionBar() ? GetBarOwner()->GetPosBar()->GetSelectedRow() : -1;
}

BOOL CTrackingDoc::ExportPositions(LPCTSTR lpszPath) {
    if (!HasTables() || lpszPath == nullptr || m_pPointFrame->Count() == 0)
        return FALSE;
    std::vector<std::string> names;
    // Unnamed points fall back to P plus their 1-based number.
    for (int i = 0; i < m_nPointCount; ++i) {
        const std::vector<PointInfo>& infos = m_pJobTable->points;
        const bool named =
            i < static_cast<int>(infos.size()) && !infos[static_cast<std::size_t>(i)].name.empty();
        names.push_back(named ? infos[static_cast<std::size_t>(i)].name : "P" + std::to_string(i + 1));
    }
    return m_pPointFrame->ExportCsv(lpszPath, names, 2) == 1 ? TRUE : FALSE;
}

// --- Tracking run -----------------------------------------------------------------------------------

void CTrackingDoc::ShowFrameNow(long frame) {
    // Calls the base SetCurrentFrame directly, so it works during a run, when the override refuses
    // moves; it skips the base update and sends a frame-changed notice instead.
    CVesloDoc::SetCurrentFrame(frame, FALSE);
    SendFrameChanged();
}

void CTrackingDoc::SetCurrentFrame(long frame, BOOL bUpdate) {
    // During a run the frame stays where the run put it, and the active document's control bar is
    // set back to that frame.
    if (m_bTrackingRun) {
        // The control bar goes back to where the run holds the document.
        if (IsActive()) {
            if (ICtrlBarOwner* bars = GetBarOwner())
                bars->SetCtrlBarFrame(GetCurrentFrame());
        }
        return;
    }
    CVesloDoc::SetCurrentFrame(frame, bUpdate);
}

void CTrackingDoc::SetCurrentTime(double seconds, BOOL bUpdate) {
    // Like the play range and Play below, the time cannot be changed during a run.
    if (!m_bTrackingRun)
        CVesloDoc::SetCurrentTime(seconds, bUpdate);
}

void CTrackingDoc::SetPlayBegin(long frame) {
    if (!m_bTrackingRun)
        CVesloDoc::SetPlayBegin(frame);
}

void CTrackingDoc::SetPlayEnd(long frame) {
    if (!m_bTrackingRun)
        CVesloDoc::SetPlayEnd(frame);
}

void CTrackingDoc::Play() {
    if (!m_bTrackingRun)
        CVesloDoc::Play();
}

CString CTrackingDoc::GetBusyText() const {
    // Non-empty only during a run; this is the text shown when a close or save is refused.
    return m_bTrackingRun ? "Tracking is running in this window. Stop it first (Stop or Escape)." : "";
}

BOOL CTrackingDoc::RefuseWhileBusy() {
    // Tells the user and returns TRUE when the document is busy, which makes closing and saving
    // stop.
    if (!IsBusy())
        return FALSE;
    AfxMessageBox(GetBusyText(), MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

BOOL CTrackingDoc::CanCloseFrame(CFrameWnd* pFrame) {
    if (RefuseWhileBusy())
        return FALSE;
    return CVesloDoc::CanCloseFrame(pFrame);
}

BOOL CTrackingDoc::SaveModified() {
    if (RefuseWhileBusy())
        return FALSE;
    return CVesloDoc::SaveModified();
}
