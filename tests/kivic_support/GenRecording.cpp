/*
 * Makes a synthetic recording whose frames are drawn on demand. ParseGenRecordingSettings turns a
 * "gen:" name or a text file into settings. Open stores them, builds the texture if asked, and
 * sets the record and play ranges. LoadFrame draws each frame under the frame lock with GDI into a
 * new bitmap: either a flat colour that encodes the frame number, with the number as text, or the
 * stored texture with per-frame noise, then the spots from GenSpotCentre. The document keeps the
 * newest bitmap and deletes the one before it. The view takes that bitmap on every update and
 * frame change, noting each changed frame.
 */
#include "tests/kivic_support/GenRecording.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include "KivIc/Documents/RecordingMenu.h"
#include "platform/gdi/gdiqt.h"

IMPLEMENT_DYNCREATE(CGenRecordingDoc, CTrackingDoc)
IMPLEMENT_DYNCREATE(CGenRecordingView, CTrackingView)
IMPLEMENT_DYNCREATE(CGenRecordingFrame, CTrackingChildFrame)

namespace {

const char kGenPrefix[] = "gen:";

// Accepts only a whole decimal number: "" and "12x" fail because strtol stops before the end. The
// caller trims the text first, so padding is already gone.
bool ParseLong(const CString& text, long* value) {
    const char* begin = text.GetString();
    char* end = nullptr;
    const long parsed = std::strtol(begin, &end, 10);
    if (end == begin || *end != '\0')
        return false;
    *value = parsed;
    return true;
}

} // namespace

BOOL ParseGenRecordingSettings(const CString& text, GenRecordingSettings* settings) {
    GenRecordingSettings result;
    CString rest = text;
    // Carriage returns, semicolons and commas all become line ends, so "begin=5, end=9" splits
    // into the items "begin=5" and "end=9".
    rest.Replace('\r', '\n');
    rest.Replace(';', '\n');
    rest.Replace(',', '\n');
    int start = 0;
    // Runs while start <= length so the item after the last separator is read too. Empty items
    // from doubled separators are skipped.
    while (start <= rest.GetLength()) {
        int stop = rest.Find('\n', start);
        if (stop < 0)
            stop = rest.GetLength();
        CString item = rest.Mid(start, stop - start);
        start = stop + 1;
        item.Trim();
        if (item.IsEmpty())
            continue;
        const int equals = item.Find('=');
        // Rejects items with no '=' and items with an empty key, such as "=5".
        if (equals <= 0)
            return FALSE;
        CString key = item.Left(equals);
        key.Trim();
        CString number = item.Mid(equals + 1);
        number.Trim();
        long value = 0;
        if (!ParseLong(number, &value))
            return FALSE;
        // A repeated key takes its last value. Clamping keeps a huge long inside int before the
        // range checks below reject it. noise is clamped only, never rejected, and edges and
        // texture take any non-zero value as 1.
        if (key.CompareNoCase("begin") == 0)
            result.begin = value;
        else if (key.CompareNoCase("end") == 0)
            result.end = value;
        else if (key.CompareNoCase("rate") == 0)
            result.rate = static_cast<int>(std::clamp(value, -1L, 1000000L));
        else if (key.CompareNoCase("width") == 0)
            result.width = static_cast<int>(std::clamp(value, -1L, 100000L));
        else if (key.CompareNoCase("height") == 0)
            result.height = static_cast<int>(std::clamp(value, -1L, 100000L));
        else if (key.CompareNoCase("spots") == 0)
            result.spots = static_cast<int>(std::clamp(value, -1L, 100L));
        else if (key.CompareNoCase("edges") == 0)
            result.edges = value != 0 ? 1 : 0;
        else if (key.CompareNoCase("texture") == 0)
            result.texture = value != 0 ? 1 : 0;
        else if (key.CompareNoCase("noise") == 0)
            result.noise = static_cast<int>(std::clamp(value, 0L, 255L));
        else
            return FALSE;
    }
    // The whole result is checked only after every item is read. On failure *settings is left as
    // it was.
    if (result.end < result.begin || result.rate < 1 || result.rate > 100000 || result.width < 8 ||
        result.width > 4096 || result.height < 8 || result.height > 4096 || result.spots < 0 ||
        result.spots > kMaxGenSpots)
        return FALSE;
    *settings = result;
    return TRUE;
}

// Masking to 24 bits makes frames outside ±0x800000 wrap. Frame 0 gives 0x800000, RGB(128,0,0);
// frame -1 gives 0x7FFFFF, RGB(127,255,255).
COLORREF GenFrameColour(long frame) {
    const auto code = static_cast<DWORD>(frame + 0x800000) & 0xFFFFFFu;
    return RGB((code >> 16) & 0xFF, (code >> 8) & 0xFF, code & 0xFF);
}

long GenFrameFromColour(int red, int green, int blue) {
    // The inverse for frames in range: (128,0,0) gives 0x800000 - 0x800000 = 0.
    return static_cast<long>((red << 16) | (green << 8) | blue) - 0x800000;
}

std::vector<BYTE> MakeGenTexture(int width, int height) {
    // The fixed seed makes equal sizes give equal textures.
    std::mt19937 random(20240607u);
    std::uniform_int_distribution<int> level(0, 255);
    std::vector<int> raw(static_cast<std::size_t>(width) * height);
    for (int& v : raw)
        v = level(random);
    std::vector<BYTE> texture(raw.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            int count = 0;
            // The 5 x 5 window is cut at the edges and count follows the pixels actually summed.
            // At (0,0) only rows and columns 0..2 count, so 9 samples.
            for (int j = std::max(y - 2, 0); j <= std::min(y + 2, height - 1); ++j) {
                for (int i = std::max(x - 2, 0); i <= std::min(x + 2, width - 1); ++i, ++count)
                    sum += raw[static_cast<std::size_t>(j) * width + i];
            }
            texture[static_cast<std::size_t>(y) * width + x] = static_cast<BYTE>(sum / count);
        }
    }
    return texture;
}

POINT GenSpotCentre(const GenRecordingSettings& settings, int k, long frame) {
    // t counts frames from the record begin, so positions restart with the range and not with
    // frame 0.
    const long t = frame - settings.begin;
    if (settings.edges != 0) {
        // With spots=1 the only spot, k=0, is the moving one. Example: width 160, t=3 gives x=154.
        if (k == settings.spots - 1)
            return POINT{static_cast<LONG>(settings.width - 12 + 2 * t), settings.height / 2};
        if (k == settings.spots - 2)
            return POINT{settings.width - 1, 0};
        return POINT{k,
                     static_cast<LONG>(static_cast<long>(settings.height) * (k + 1) / (settings.spots + 1))};
    }
    const long x = settings.width / 4 + 2 * t;
    // Example: height 120, spots 3, k=0 gives y = 120*1/4 - t = 30 - t, and width 160 gives x = 40
    // + 2t.
    const long y =
        static_cast<long>(settings.height) * (k + 1) / (settings.spots + 1) + (k % 2 == 0 ? -t : t);
    return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

// --- Document ---------------------------------------------------------------------------------------

CGenRecordingDoc::CGenRecordingDoc() = default;

CGenRecordingDoc::~CGenRecordingDoc() {
    // The thread may still be making a frame: it ends first.
    StopPlayThread();
    // The frame bitmap is detached before the handle kept in m_hBitmap is deleted.
    SetFrameBitmap(nullptr);
    if (m_hBitmap != nullptr)
        DeleteObject(m_hBitmap);
}

void CGenRecordingDoc::Open(const GenRecordingSettings& settings) {
    m_settings = settings;
    // Clearing first means reopening without texture goes back to flat colour frames.
    m_texture.clear();
    if (settings.texture != 0)
        m_texture = MakeGenTexture(settings.width, settings.height);
    SetRecordBegin(settings.begin);
    SetRecordEnd(settings.end);
    SetPlayBegin(settings.begin);
    SetPlayEnd(settings.end);
    SetFrameRate(settings.rate);
    SetTypeText("gen");
    // The current frame is set last, after the ranges it has to lie in.
    SetCurrentFrame(settings.begin, FALSE);
}

BOOL CGenRecordingDoc::OnNewDocument() {
    if (!CVesloDoc::OnNewDocument())
        return FALSE;
    Open(GenRecordingSettings());
    return TRUE;
}

BOOL CGenRecordingDoc::OnOpenDocument(LPCTSTR lpszPathName) {
    const CString path = lpszPathName != nullptr ? lpszPathName : "";
    CString text;
    // A name with the prefix carries the settings itself; any other name is read as a text file,
    // its lines joined with "\n".
    if (path.Left(static_cast<int>(std::strlen(kGenPrefix))) == kGenPrefix) {
        text = path.Mid(static_cast<int>(std::strlen(kGenPrefix)));
    } else {
        CStdioFile file;
        if (!file.Open(path, CFile::modeRead | CFile::typeText)) {
            AfxMessageBox("Can't open", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        CString line;
        while (file.ReadString(line))
            text += line + "\n";
    }
    GenRecordingSettings settings;
    if (!ParseGenRecordingSettings(text, &settings)) {
        AfxMessageBox("Can't open", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The path is stored only once the settings have parsed.
    SetSourcePath(path, FALSE);
    SetPathText(path);
    Open(settings);
    return TRUE;
}

void CGenRecordingDoc::LoadFrame(long frame) {
    // The lock is held for the whole drawing and the bitmap swap.
    CCriticalSectionLock lock(GetFrameLock());
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    if (dc != nullptr) {
        bitmap = m_texture.empty() ? CreateCompatibleBitmap(dc, m_settings.width, m_settings.height)
                                   : CreateBitmapFromImage(TexturedPicture(frame));
    }
    // When no DC or bitmap can be made, the shown bitmap and the load count stay unchanged.
    if (bitmap == nullptr) {
        if (dc != nullptr)
            DeleteDC(dc);
        return;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    if (m_texture.empty()) {
        // The flat colour lets a pixel reader recover the frame through GenFrameFromColour.
        HBRUSH brush = CreateSolidBrush(GenFrameColour(frame));
        const RECT all{0, 0, m_settings.width, m_settings.height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    CString number;
    number.Format("%ld", frame);
    // The spots: a dark ring round a bright core, each centred on its pixel.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int k = 0; k < m_settings.spots; ++k) {
        const POINT c = GenSpotCentre(m_settings, k, frame);
        const int radii[2] = {kGenSpotRadius, kGenSpotCoreRadius};
        const COLORREF colours[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
        // The bright core is drawn over the dark disc, leaving a ring 7 - 3 = 4 pixels wide.
        for (int i = 0; i < 2; ++i) {
            HBRUSH spot = CreateSolidBrush(colours[i]);
            HGDIOBJ oldBrush = SelectObject(dc, spot);
            // Without a pen the filled area ends one pixel short of the right and bottom edges.
            Ellipse(dc, c.x - radii[i], c.y - radii[i], c.x + radii[i] + 2, c.y + radii[i] + 2);
            SelectObject(dc, oldBrush);
            DeleteObject(spot);
        }
    }
    SelectObject(dc, oldPen);
    if (m_texture.empty()) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 0));
        // This roughly centres the number: "42" at width 160 starts at x = 80 - 8 = 72.
        TextOutA(dc, m_settings.width / 2 - 4 * number.GetLength(), m_settings.height / 2 - 7, number,
                 number.GetLength());
    }
    // The bitmap is deselected before the DC is deleted and the bitmap handed on.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The new bitmap is handed over before the previous one is deleted. m_nLoads counts only
    // frames that were made.
    SetFrameBitmap(bitmap);
    if (m_hBitmap != nullptr)
        DeleteObject(m_hBitmap);
    m_hBitmap = bitmap;
    ++m_nLoads;
}

QImage CGenRecordingDoc::TexturedPicture(long frame) const {
    QImage picture(m_settings.width, m_settings.height, QImage::Format_Grayscale8);
    // The seed depends only on the frame, so reloading a frame gives the same noise; frame 0 seeds
    // 1.
    std::mt19937 random(static_cast<unsigned>(frame) * 7919u + 1u);
    std::uniform_int_distribution<int> noise(-m_settings.noise, m_settings.noise);
    for (int y = 0; y < m_settings.height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < m_settings.width; ++x) {
            // With noise 0 no random number is drawn. Sums are clamped so texture plus noise stays
            // within 0..255.
            const int v = m_texture[static_cast<std::size_t>(y) * m_settings.width + x] +
                          (m_settings.noise > 0 ? noise(random) : 0);
            row[x] = static_cast<uchar>(std::clamp(v, 0, 255));
        }
    }
    return picture;
}

CString CGenRecordingDoc::GetInformation() {
    CString text;
    // The rate shown is the document's GetFrameRate, not the parsed setting.
    text.Format("Generated recording\r\nFrames=%ld..%ld\r\nRate=%d\r\nSize=%dx%d\r\n", m_settings.begin,
                m_settings.end, GetFrameRate(), m_settings.width, m_settings.height);
    return text;
}

// --- View -------------------------------------------------------------------------------------------

void CGenRecordingView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    TakeDocumentBitmap();
    CTrackingView::OnUpdate(pSender, lHint, pHint);
}

LRESULT CGenRecordingView::OnFrameChanged() {
    CVesloDoc* doc = GetVesloDoc();
    // The frame is noted before the bitmap is taken; without a document it is 0.
    m_shownFrames.push_back(doc != nullptr ? doc->GetCurrentFrame() : 0);
    TakeDocumentBitmap();
    return CTrackingView::OnFrameChanged();
}

// --- Template ---------------------------------------------------------------------------------------

CMultiDocTemplate* RegisterGenRecordingTemplate(CWinApp* app) {
    // The newline-separated document strings leave the window title empty and give the name,
    // filter text and ".gen" extension.
    AfxRegisterString(IDR_GENRECORDING, "\nGenerated\nGenerated\nGenerated recordings (*.gen)\n.gen\n");
    AfxRegisterMenu(IDR_GENRECORDING, BuildRecordingMenu());
    auto* docTemplate =
        new CMultiDocTemplate(IDR_GENRECORDING, RUNTIME_CLASS(CGenRecordingDoc),
                              RUNTIME_CLASS(CGenRecordingFrame), RUNTIME_CLASS(CGenRecordingView));
    // With no application the template is only returned, and the caller keeps it.
    if (app != nullptr)
        app->AddDocTemplate(docTemplate);
    return docTemplate;
}
