/*
 * Tracks measured points through a range of frames by template matching. RunTrackingJob checks the
 * setup and StartRefusal, then RunFrames walks the frames by step and copies each frame's gray
 * picture into a RunState. For each point it either learns templates from a manually set position
 * or runs TrackPoint, which tries every parameter set through MatchParam. MatchParam predicts a
 * position from the point table, places a search area that may reach past the picture, scores
 * every turned template with MatchInsidePicture, refines the peak with CCalcStat and stores the
 * result. m_templates and m_cuts hold one entry per point and grow and shrink together, and each
 * step's time goes to the log's timer of the same index.
 */
#include "KivIc/Tracking/Tracking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "KivIc/Helpers/CalcStat.h"
#include "KivIc/Helpers/CommImgFunc.h"
#include "KivIc/Tracking/JobTable.h"
#include "KivIc/Tracking/TrackingDump.h"
#include "KivIc/Tracking/TrackingHost.h"
#include "KivIc/Tracking/TrackingReport.h"
#include "Matching/MakeMatchingClass.h"
#include "Matching/MatchingLog.h"
#include "Matching/TemplateInfo.h"
#include "ZopDat/PointFrame.h"

namespace {

// Point modes of a run.
constexpr int kUntracked = 0;
constexpr int kTracked = 1;
// Set when a manually set frame marks the point lost: later frames mark it lost without matching
// until another manual frame resets the mode.
constexpr int kVanished = -1;

// Levels of the peak statistics that refine a match.
constexpr int kPeakLevels = 4;

// What the tracking window tells the user before a run.
const char* const kNoPointSet =
    "フレーム %ld に手動で設定した計測点がありません。追跡する点をこのフレームで設定してください。";
// Formatted at StartRefusal with the point number, both radii, the room needed and the picture's
// size, in that order.
const char* const kTemplateTooLarge =
    "計測点 %d のテンプレートは画像に収まりません。半径 %d x %d には回転の余地を含めて "
    "%d x %d 画素が必要ですが、画像は %d x %d 画素です。";
// Ends the refusal when no point can be run; the two messages below end the list of skipped
// points, chosen by whether one point or several were skipped.
const char* const kNothingToTrack = "追跡できる計測点がありません。";
const char* const kTrackingWithoutIt = "この点を除いて追跡します。";
const char* const kTrackingWithoutThem = "これらの点を除いて追跡します。";

// Copies the w x h area whose top-left pixel is (left, top) out of the picture, the picture's border
// repeated where the area reaches past it.
void CutWithBorder(const BYTE* image, int width, int height, int left, int top, int w, int h,
                   std::vector<BYTE>& area) {
    // Needs width and height of at least 1 for the clamps. With left = -2 and width 10, columns -2
    // and -1 both read column 0.
    area.resize(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r) {
        const int row = std::clamp(top + r, 0, height - 1);
        for (int c = 0; c < w; ++c) {
            const int column = std::clamp(left + c, 0, width - 1);
            area[static_cast<std::size_t>(r) * w + c] = image[static_cast<std::size_t>(row) * width + column];
        }
    }
}

} // namespace

// What one run works with.
struct CTracking::RunState {
    CMatchingLog* log = nullptr;
    int step = 1; // signed: negative when running backward
    // 1 runs backward through the frames, and any other value passed to RunFrames becomes 0,
    // forward.
    int direction = 0;
    // Read again from the host on each frame.
    bool debug = false;
    // Tick of the last RecordStepTime, from which the next step's time is measured.
    DWORD lastTick = 0;
    // The gray picture of the frame being tracked, rows top-down. A copy: the window's own buffer may
    // be replaced while messages are let through.
    std::vector<BYTE> image;
    // Size of image, taken from the frame picture each frame.
    int width = 0;
    int height = 0;
    // This frame's record of predicted positions in the log.
    FrameRecord* prediction = nullptr;
    // One mode per point, index p - 1, kept from frame to frame.
    std::vector<int> modes;
};

// The tables arrive later through SetTables; until then CanRun refuses.
CTracking::CTracking(CTrackingHost* host, CCommImgFunc* images) : m_pHost(host), m_pImages(images) {}

// The sets in m_templates are owned here and deleted with the object.
CTracking::~CTracking() {
    for (CTemplateInfo* set : m_templates)
        delete set;
}

int CTracking::SetTables(JobTable* jobs, PointFrame* points) {
    m_pJobs = jobs;
    m_pPoints = points;
    return 1;
}

// step must be positive: its sign comes from direction in RunFrames. Running backward (1) needs
// start >= end, any other direction start <= end.
bool CTracking::CanRun(long start, long end, int step, int width, int height, int direction) const {
    if (m_pHost == nullptr || m_pImages == nullptr || m_pJobs == nullptr || m_pPoints == nullptr)
        return false;
    if (width < 1 || height < 1 || step < 1)
        return false;
    return direction == 1 ? start >= end : start <= end;
}

// Returns an empty string when the run may start. Only points with parameters and an input
// position at the start frame are considered; a lost point, or a found one whose template fits, is
// something to run for. With nothing to run for, the refusal lists unfit points, or asks for a
// point to be set; otherwise unfit points go to *skipped.
CString CTracking::StartRefusal(long start, int width, int height, CString* skipped) const {
    CString refusal;
    if (skipped != nullptr)
        skipped->Empty();
    if (m_pHost == nullptr || m_pJobs == nullptr)
        return refusal;
    bool stores = false;
    CString unfit;
    int unfitCount = 0;
    for (int p = 1; p <= std::min(m_pJobs->pointCount, m_pJobs->params.Count()); ++p) {
        int state = 0;
        const MatchingParam* mp = FirstParam(p);
        if (mp == nullptr || !m_pHost->HasInputPosition(start, p, &state))
            continue;
        if (state == PointEntry::kLost)
            stores = true;
        if (state != PointEntry::kFound)
            continue;
        // The same room test as in UpdateTemplate, so a point passing here can have its templates
        // learned.
        const int aw = CTemplateInfo::BaseSize(mp->templateRadiusX);
        const int ah = CTemplateInfo::BaseSize(mp->templateRadiusY);
        if (aw <= width && ah <= height) {
            stores = true;
            continue;
        }
        CString line;
        line.Format(kTemplateTooLarge, p, mp->templateRadiusX, mp->templateRadiusY, aw, ah, width, height);
        unfit += line + "\n";
        ++unfitCount;
    }
    if (!stores && !unfit.IsEmpty())
        refusal = unfit + kNothingToTrack;
    else if (!stores)
        refusal.Format(kNoPointSet, start);
    else if (skipped != nullptr && unfitCount > 0)
        *skipped = unfit + (unfitCount == 1 ? kTrackingWithoutIt : kTrackingWithoutThem);
    return refusal;
}

// index is a step number as passed to Step; any other index gets an empty label.
const char* CTracking::TimerLabel(int index) {
    static const char* const kLabels[kTimerCount] = {
        "Frame-Start",
        "各種ログの初期化",
        "画像の表示",
        "トラッキング画像の取得",
        "トラッキング画像の変換",
        "ポイント－スタート",
        "マッチング用JOBパラメータの取得",
        "テンプレートの切り出し、学習",
        "テンプレートの取得",
        "テンプレートの幅、高さ",
        "テンプレート画像Rawデータの保存",
        "予測位置の計算",
        "ログ(予測位置)の保存",
        "マッチングクラスの構築",
        "サーチエリアの計算",
        "サーチエリアの切り出し、ファイル保存",
        "マッチング実行",
        "結果保存",
    };
    return index >= 0 && index < kTimerCount ? kLabels[index] : "";
}

// Adds the time since *lastTick to the timer and counts the call. *lastTick moves to now even
// without a timer, so a later step never includes this one; DWORD subtraction stays right across a
// single wrap of the tick count.
void CTracking::RecordStepTime(CMatchingLog& log, int index, DWORD* lastTick) {
    StepTimer* timer = log.GetTimers() != nullptr ? log.GetTimers()->Get(index) : nullptr;
    const DWORD now = GetTickCount();
    if (timer != nullptr) {
        timer->time += now - *lastTick;
        timer->label.text = TimerLabel(index);
        timer->count += 1;
    }
    *lastTick = now;
}

void CTracking::Step(RunState& run, int index) const {
    RecordStepTime(*run.log, index, &run.lastTick);
}

// Returns 0 when refused or when RunFrames fails, otherwise RunFrames' result.
int CTracking::RunTrackingJob(long start, long end, int step, int width, int height, int direction) {
    // Messages are let through while a job runs; a second start from one of them is refused.
    if (m_bRunning || !CanRun(start, end, step, width, height, direction) ||
        !StartRefusal(start, width, height).IsEmpty())
        return 0;
    m_bRunning = true;
    const int result = RunFrames(start, end, step, direction);
    m_bRunning = false;
    return result;
}

// Returns 0 without writing the result log when the log, a frame picture or its gray picture is
// missing; 1 after the last frame or a stop.
int CTracking::RunFrames(long start, long end, int step, int direction) {
    const int n = m_pJobs->pointCount;
    if (n < 0 || n > m_pJobs->params.Count())
        return 0;
    CMatchingLog* log = m_pHost->GetMatchingLog();
    if (log == nullptr || log->GetTimers() == nullptr || log->GetPredictions() == nullptr)
        return 0;

    // One timer per step index is added so that Get(index) in RecordStepTime finds each of them.
    log->GetTimers()->Clear();
    for (int i = 0; i < kTimerCount; ++i)
        log->GetTimers()->Add(std::make_unique<StepTimer>());
    RunState run;
    run.log = log;
    run.direction = direction == 1 ? 1 : 0;
    run.step = run.direction == 1 ? -step : step;
    run.modes.assign(static_cast<std::size_t>(n), kUntracked);
    m_bStop = false;
    run.lastTick = GetTickCount();

    // Mirrors CanRun's test. With start 10, end 4, step 3 and direction 1, frames 10, 7 and 4 are
    // run.
    for (long f = start; run.direction == 1 ? f >= end : f <= end; f += run.step) {
        Step(run, 0);
        // Each frame gets a record of n entries that MatchParam fills with predicted positions.
        run.prediction = new FrameRecord(static_cast<std::int32_t>(f), n);
        log->GetPredictions()->Add(run.prediction);
        Step(run, 1);
        m_pHost->ShowFrame(f);
        Step(run, 2);

        int w = 0;
        int h = 0;
        int bits = 0;
        int extra = 0;
        BYTE* rgb = m_pImages->GetFrameRgb(f, &w, &h, &bits, &extra);
        if (rgb == nullptr || w < 1 || h < 1)
            return 0;
        Step(run, 3);
        // Without its gray picture the frame cannot be matched: the colour bytes are no substitute.
        const BYTE* gray = m_pImages->ConvertToGray(rgb, w, h);
        if (gray == nullptr)
            return 0;
        // Copied before any point is handled, since messages are pumped in the point loop below.
        run.image.assign(gray, gray + static_cast<std::size_t>(w) * h);
        run.width = w;
        run.height = h;
        run.debug = m_pHost->IsDebugOutput() != FALSE;
        Step(run, 4);

        for (int p = 1; p <= n; ++p) {
            // A stop asked for here is acted on only after the whole frame.
            m_pHost->PumpMessages();
            Step(run, 5);
            const MatParam4Point* params = m_pJobs->params.Get(p - 1);
            if (params == nullptr || params->Count() == 0)
                continue;
            Step(run, 6);

            int startState = 0;
            int state = 0;
            int& mode = run.modes[static_cast<std::size_t>(p - 1)];
            // On a frame where the point was set by hand, its mode is reset from the entry and
            // nothing is matched. A point with no entry at the start frame keeps kUntracked and is
            // never matched.
            if (m_pHost->HasInputPosition(start, p, &startState) && m_pHost->HasInputPosition(f, p, &state)) {
                if (state == PointEntry::kFound)
                    mode = LearnTemplate(run.image.data(), w, h, p, f) ? kTracked : kUntracked;
                else
                    mode = state == PointEntry::kLost ? kVanished : kUntracked;
                continue;
            }
            if (mode == kVanished)
                m_pHost->MarkLost(p, f);
            else if (mode == kTracked)
                TrackPoint(run, p, f);
        }
        // The frame's results reach the screen before the next frame replaces the picture; without
        // this the last point would never be seen during a run.
        m_pHost->PumpMessages();
        if (m_bStop)
            break;
    }
    // Written after a stop too, but not after an early return.
    WriteMatchingResultLog(*log, *m_pJobs);
    return 1;
}

// Every parameter set is tried even after one matches, and each match stores its position; the
// point is marked lost only when none matched.
bool CTracking::TrackPoint(RunState& run, int pointNumber, long frame) {
    Step(run, 7);
    CTemplateInfo* set = GetTemplateSet(pointNumber);
    if (set == nullptr)
        return false;
    Step(run, 8);
    // Not null: RunFrames skipped points without parameters.
    const MatParam4Point& params = *m_pJobs->params.Get(pointNumber - 1);
    bool found = false;
    for (int i = 0; i < params.Count(); ++i) {
        if (MatchParam(run, pointNumber, frame, *params.Get(i), *set))
            found = true;
    }
    if (!found)
        m_pHost->MarkLost(pointNumber, frame);
    return found;
}

bool CTracking::MatchParam(RunState& run, int pointNumber, long frame, const MatchingParam& mp,
                           CTemplateInfo& set) {
    Step(run, 9);
    if (run.debug) {
        DumpTemplates(set, frame, pointNumber);
        Step(run, 10);
    }
    int px = 0;
    int py = 0;
    // Predicts from the previous frame of the run: running forward with step 2 at frame 10, the
    // table is searched at or before frame 8.
    if (!PredictPosition(mp.prediction, pointNumber, frame - run.step, run.direction, run.height, &px, &py))
        return false;
    Step(run, 11);
    // The prediction is logged in table coordinates and marked found, whether or not the match
    // later succeeds.
    if (PointEntry* entry = run.prediction->GetEntry(pointNumber - 1)) {
        double tx = 0.0;
        double ty = 0.0;
        ToTable(run.height, px, py, &tx, &ty);
        entry->state = PointEntry::kFound;
        entry->x = static_cast<std::int32_t>(tx);
        entry->y = static_cast<std::int32_t>(ty);
    }
    Step(run, 12);

    // The matcher is taken from the factory, which stays in scope for the whole match.
    MakeMatchingClass factory(mp.method);
    Matching* matcher = factory.GetMatcher();
    if (matcher == nullptr)
        return false;
    matcher->threshold = mp.threshold;
    Step(run, 13);

    // The margins lie around the templates of the set, whichever parameter set cut them. The area stays
    // centred on the prediction even at the picture's edge, reaching past it: every pixel can be a
    // match's centre, and the scores around a match at the edge lie on both sides of it, so that its
    // sub-pixel position is not pulled inward. Only what lies on the picture is scored.
    int tw = 0;
    int th = 0;
    if (set.GetTemplate(0) != nullptr)
        set.GetTemplate(0)->GetSize(&tw, &th);
    // The template plus a margin on each side: tw 21 with margin 10 gives sw 41.
    const int sw = tw + 2 * mp.searchMarginX;
    const int sh = th + 2 * mp.searchMarginY;
    int sx = 0;
    int sy = 0;
    // The reach lets the area lie past the picture by up to half a template and the margin: with
    // tw 21 and margin 10, left may go down to -20.
    if (tw < 1 || th < 1 || sw < tw || sh < th ||
        !ClampSearchArea(run.width, run.height, tw / 2 + mp.searchMarginX, th / 2 + mp.searchMarginY, px, py,
                         sw, sh, &sx, &sy))
        return false;
    Step(run, 14);
    matcher->SetImage(run.image.data(), run.width, run.height);
    if (run.debug) {
        std::vector<BYTE> area;
        CutWithBorder(run.image.data(), run.width, run.height, sx, sy, sw, sh, area);
        DumpSearchArea(area.data(), sx, sy, sw, sh, frame, pointNumber, *run.log);
    }
    Step(run, 15);

    // Present because GetTemplateSet succeeded and m_cuts grows with m_templates.
    const Cut& cut = m_cuts[static_cast<std::size_t>(pointNumber - 1)];
    std::vector<std::vector<float>> maps;
    int bx = 0;
    int by = 0;
    int mw = 0;
    int mh = 0;
    int best = -1;
    // Leaves one map per template in maps, each the size MatchInsidePicture gives it.
    const double score =
        MatchTemplates(set, *matcher, sx, sy, sw, sh, &bx, &by, &mw, &mh, maps, &best, &cut.windows);
    Step(run, 16);

    bool found = false;
    // A score only stays positive when it reached the matcher's threshold.
    if (score > 0.0 && best >= 0) {
        std::vector<float*> pointers;
        for (auto& map : maps)
            pointers.push_back(map.empty() ? nullptr : map.data());
        double cx = -1.0;
        double cy = -1.0;
        double vx = 0.0;
        double vy = 0.0;
        // The best candidate is passed in map coordinates, relative to the search area.
        CCalcStat::Calc(kPeakLevels, pointers, best, mw, mh, bx - sx, by - sy, &cx, &cy, &vx, &vy);
        if (cx >= 0.0 && cy >= 0.0) {
            if (run.debug) {
                run.log->AddResult(static_cast<int>(frame), pointNumber, score, vx, vy, bx - sx, by - sy, cx,
                                   cy, mw, mh, pointers[static_cast<std::size_t>(best)]);
            }
            // The point lies where it lay from the matched template's centre pixel when it was cut.
            int mtw = 0;
            int mth = 0;
            set.GetTemplate(best)->GetSize(&mtw, &mth);
            // A spot leaving the picture is held at its edge.
            const double x = std::clamp(sx + cx + (mtw - 1) / 2 + cut.x, 0.0, run.width - 1.0);
            const double y = std::clamp(sy + cy + (mth - 1) / 2 + cut.y, 0.0, run.height - 1.0);
            double tx = 0.0;
            double ty = 0.0;
            ToTable(run.height, x, y, &tx, &ty);
            m_pHost->StoreTrackedPosition(pointNumber, frame, tx, ty);
            found = true;
            // With keepTemplate 0 the templates are cut again at the position found, so the next
            // frame matches against this one.
            if (mp.keepTemplate == 0)
                UpdateTemplate(pointNumber, run.image.data(), x, y, run.width, run.height);
        }
    }
    Step(run, 17);
    return found;
}

// The outputs start as the inputs before the conversion.
void CTracking::ToTable(int height, double x, double y, double* tx, double* ty) const {
    *tx = x;
    *ty = y;
    m_pImages->ConvertPoint(height, x, y, tx, ty);
}

// Point numbers are 1-based; a number within range may still hold no set when its templates were
// never learned.
CTemplateInfo* CTracking::GetTemplateSet(int pointNumber) const {
    if (pointNumber < 1 || pointNumber > GetTemplateSetCount())
        return nullptr;
    return m_templates[static_cast<std::size_t>(pointNumber - 1)];
}

// m_cuts is shortened with m_templates to keep one cut per set.
void CTracking::DropTemplateSets(int pointCount) {
    while (GetTemplateSetCount() > std::max(pointCount, 0)) {
        delete m_templates.back();
        m_templates.pop_back();
        m_cuts.pop_back();
    }
}

// The first parameter set decides the template's size for all of a point's sets.
const MatchingParam* CTracking::FirstParam(int pointNumber) const {
    const MatParam4Point* params = m_pJobs != nullptr ? m_pJobs->params.Get(pointNumber - 1) : nullptr;
    return params != nullptr ? params->Get(0) : nullptr;
}

// Returns the first found entry, in scan order, at or before frame when running forward and at or
// after it when running backward; it is the nearest only when the table is ordered by frame
// number.
bool CTracking::FindLastPosition(int pointNumber, long frame, int direction, int height, int* x, int* y,
                                 long* found) const {
    const int count = m_pPoints->Count();
    for (int k = 0; k < count; ++k) {
        // Nearest first: backward through the table when running forward, and the other way round.
        const int index = direction == 1 ? k : count - 1 - k;
        const FrameRecord* record = m_pPoints->Get(index);
        if (direction == 1 ? record->frameNumber < frame : record->frameNumber > frame)
            continue;
        const PointEntry* entry = record->GetEntry(pointNumber - 1);
        if (entry == nullptr || entry->state != PointEntry::kFound)
            continue;
        const PositionRow p = m_pPoints->GetPosition(*entry);
        double px = p.x;
        double py = p.y;
        m_pImages->ConvertPoint(height, p.x, p.y, &px, &py);
        // To the nearest pixel, alike along both axes.
        *x = static_cast<int>(std::lround(px));
        *y = static_cast<int>(std::lround(py));
        *found = record->frameNumber;
        return true;
    }
    return false;
}

// code 1 adds a velocity from the two latest positions; any other code returns the latest. With f1
// = 8 at x 100 and f2 = 6 at x 96, span is 2 and x = 100 + 4 / 2 = 102, the division truncating
// toward zero.
bool CTracking::PredictPosition(int code, int pointNumber, long frame, int direction, int height, int* x,
                                int* y) {
    *x = -1;
    *y = -1;
    if (m_pPoints == nullptr || m_pImages == nullptr)
        return false;
    int x1 = 0;
    int y1 = 0;
    long f1 = 0;
    if (!FindLastPosition(pointNumber, frame, direction, height, &x1, &y1, &f1))
        return false;
    *x = x1;
    *y = y1;
    if (code != 1)
        return true;
    int x2 = 0;
    int y2 = 0;
    long f2 = 0;
    // The second position is sought one frame past f1, so it is never f1's record.
    if (!FindLastPosition(pointNumber, direction == 1 ? f1 + 1 : f1 - 1, direction, height, &x2, &y2, &f2))
        return true;
    // Without a velocity when f1 was set by hand and f2 was not; the latest position is returned.
    if (f1 == f2 || (m_pHost->IsInputFrame(f1) && !m_pHost->IsInputFrame(f2)))
        return true;
    // One frame on at the velocity between the two, in the direction of the run.
    const long span = std::labs(f1 - f2);
    *x = x1 + static_cast<int>((x1 - x2) / span);
    *y = y1 + static_cast<int>((y1 - y2) / span);
    return true;
}

// Fails when the area is wider or taller than the picture plus both reaches. Otherwise the area is
// centred and pushed back within the reach: image 640, reach 20, width 41 and centre 0 give left
// -20.
bool CTracking::ClampSearchArea(int imageWidth, int imageHeight, int reachX, int reachY, int cx, int cy,
                                int width, int height, int* left, int* top) {
    if (reachX < 0 || reachY < 0 || width > imageWidth + 2 * reachX || height > imageHeight + 2 * reachY)
        return false;
    auto place = [](int centre, int size, int limit, int reach) {
        int first = centre - size / 2;
        if (first < -reach)
            first = -reach;
        if (first + size > limit + reach)
            first = limit + reach - size;
        return first;
    };
    *left = place(cx, width, imageWidth, reachX);
    *top = place(cy, height, imageHeight, reachY);
    return true;
}

// Keeps the first template with the highest score, since only a greater score replaces it. When
// every score is -1.0 the outputs stay untouched and -1.0 is returned.
double CTracking::MatchTemplates(const CTemplateInfo& set, Matching& matcher, int left, int top, int width,
                                 int height, int* bestX, int* bestY, int* mapWidth, int* mapHeight,
                                 std::vector<std::vector<float>>& maps, int* bestIndex,
                                 const std::vector<TemplateWindow>* windows) {
    double best = -1.0;
    for (int k = 0; k < set.GetTemplateCount(); ++k) {
        int tw = 0;
        int th = 0;
        const unsigned char* pixels = set.GetTemplate(k)->GetSize(&tw, &th);
        // A template beyond the windows given, or with none given, is scored over its whole
        // extent.
        const bool windowed = windows != nullptr && k < static_cast<int>(windows->size());
        const TemplateWindow window =
            windowed ? (*windows)[static_cast<std::size_t>(k)] : TemplateWindow{0, 0, tw - 1, th - 1};
        int x = 0;
        int y = 0;
        maps.emplace_back();
        const double score = MatchInsidePicture(matcher, pixels, tw, th, window, left, top, width, height, &x,
                                                &y, maps.back());
        if (score > best) {
            best = score;
            *bestIndex = k;
            *bestX = x;
            *bestY = y;
            *mapWidth = width - tw + 1;
            *mapHeight = height - th + 1;
        }
    }
    return best;
}

// Learns only from a found entry of this frame in the point table.
bool CTracking::LearnTemplate(const BYTE* image, int width, int height, int pointNumber, long frame) {
    const FrameRecord* record = m_pPoints->FindFrame(static_cast<std::int32_t>(frame));
    const PointEntry* entry = record != nullptr ? record->GetEntry(pointNumber - 1) : nullptr;
    if (entry == nullptr || entry->state != PointEntry::kFound)
        return false;
    const PositionRow p = m_pPoints->GetPosition(*entry);
    double px = p.x;
    double py = p.y;
    m_pImages->ConvertPoint(height, p.x, p.y, &px, &py);
    return UpdateTemplate(pointNumber, image, px, py, width, height);
}

// Rebuilds the point's turned templates from a base image cut around (x, y), and its cut offset
// and, when the base reaches past the picture, its inside windows.
bool CTracking::UpdateTemplate(int pointNumber, const BYTE* image, double x, double y, int width,
                               int height) {
    const MatchingParam* mp = FirstParam(pointNumber);
    if (mp == nullptr || image == nullptr || mp->templateRadiusX < 0 || mp->templateRadiusY < 0)
        return false;
    // The point must round to a pixel of the picture: x within -0.5 and width - 0.5.
    if (!(x > -0.5 && x < width - 0.5 && y > -0.5 && y < height - 0.5))
        return false;
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    // Room for every turned template around the point.
    const int aw = CTemplateInfo::BaseSize(mp->templateRadiusX);
    const int ah = CTemplateInfo::BaseSize(mp->templateRadiusY);
    if (aw > width || ah > height)
        return false;
    // Centred on the point even at the picture's edge, so that the template's centre is always the
    // point and the positions found are not shifted.
    const int left = cx - aw / 2;
    const int top = cy - ah / 2;
    std::vector<BYTE> base;
    CutWithBorder(image, width, height, left, top, aw, ah, base);
    if (GetTemplateSetCount() < pointNumber) {
        m_templates.resize(static_cast<std::size_t>(pointNumber), nullptr);
        m_cuts.resize(static_cast<std::size_t>(pointNumber));
    }
    CTemplateInfo*& set = m_templates[static_cast<std::size_t>(pointNumber - 1)];
    if (set == nullptr)
        set = new CTemplateInfo;
    // The templates proper, smaller than the base, which leaves room to turn them.
    const int tw = 2 * mp->templateRadiusX + 1;
    const int th = 2 * mp->templateRadiusY + 1;
    set->GetBaseImage()->Set(base.data(), aw, ah, 1);
    set->BuildRotatedTemplates(*mp, tw, th);
    Cut& cut = m_cuts[static_cast<std::size_t>(pointNumber - 1)];
    // The point's offset from its centre pixel, added back in MatchParam: x = 70.4 gives cx 70 and
    // 0.4. The windows are cleared for a cut wholly on the picture.
    cut = {x - cx, y - cy, {}};
    // Only a base reaching past the picture gets masks; otherwise the empty windows make
    // MatchTemplates score whole templates.
    if (left < 0 || top < 0 || left + aw > width || top + ah > height) {
        // The pixels of each template that came from the picture: its base image's are turned with it.
        std::vector<BYTE> mask(base.size());
        for (int r = 0; r < ah; ++r) {
            for (int c = 0; c < aw; ++c) {
                const bool inside = left + c >= 0 && left + c < width && top + r >= 0 && top + r < height;
                mask[static_cast<std::size_t>(r) * aw + c] = inside ? 255 : 0;
            }
        }
        CTemplateInfo masks;
        masks.GetBaseImage()->Set(mask.data(), aw, ah, 1);
        masks.BuildRotatedTemplates(*mp, tw, th);
        cut.windows = InsideWindows(masks);
    }
    return set->GetTemplateCount() > 0;
}

// Writes the run's report to the debug output and appends it to a log file named for today,
// warning the user when the append fails.
void CTracking::WriteMatchingResultLog(const CMatchingLog& log, const JobTable& jobs) const {
    const CTrackingReport report(*this, log, jobs, m_pHost->GetDocumentPath());
    for (const CString& line : report.TextLines())
        OutputDebugStringA(line);
    SYSTEMTIME today{};
    GetLocalTime(&today);
    const CString path = CTrackingReport::LogFilePath(today);
    if (!report.AppendTo(path)) {
        CString text;
        text.Format("マッチング結果のログファイルに書き込めません。\n%s", path.GetString());
        OutputDebugStringA(text + "\n");
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
}
