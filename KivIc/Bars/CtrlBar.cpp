/*
 * Implements the playback control bar: it builds its dialog template, adds a slider and a speed
 * spin of its own, and widens the frame fields to fit any 32-bit frame number. Frame and
 * play-range values reach it two ways. The user's slider moves come through OnSliderEvent and are
 * relayed to the owner. The program's values arrive through SetFrame, SetRecordRange and
 * SetPlayRange, which write the slider silently. Typed input arrives through PreTranslateMessage
 * (Enter) and OnCommand (focus leaving), and both meet in TakeInput. m_nFrame, m_nPlayBegin and
 * m_nPlayEnd hold what the three frame fields last showed, so that RestoreField can put back text
 * nothing took.
 */
#include "KivIc/Bars/CtrlBar.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "KivIc/Bars/CommandIcons.h"
#include "KivIc/Bars/FrameBounds.h"

IMPLEMENT_DYNAMIC(CCtrlBar, CDialogBar)

namespace {

// Where the speed field stands in the bar (dialog units); its spin follows it.
constexpr int kSpeedX = 372;

// The fields that hold a frame number the user may type.
constexpr UINT kFrameFields[] = {IDC_CTRL_FRAME, IDC_CTRL_PLAYBEGIN, IDC_CTRL_PLAYEND};
// The fields that speak for the active window's picture; that window acts on what is typed into them.
constexpr UINT kWindowFields[] = {IDC_CTRL_ZOOM, IDC_CTRL_BRIGHTNESS, IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA};
// Every field that takes the user's input.
constexpr UINT kInputFields[] = {IDC_CTRL_FRAME, IDC_CTRL_PLAYBEGIN,  IDC_CTRL_PLAYEND,  IDC_CTRL_SPEED,
                                 IDC_CTRL_ZOOM,  IDC_CTRL_BRIGHTNESS, IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA};

bool IsOneOf(UINT id, std::span<const UINT> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A whole decimal number, signed or not, blanks around it allowed, within the 32 bits of a frame number.
bool ParseFrameNumber(const CString& text, long* value) {
    // strtoll skips leading blanks itself; only trailing blanks need the loop below. Examples: "
    // -12 " gives -12; "12a" and "" are refused, the empty text because end stays at begin.
    const char* begin = text.GetString();
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(begin, &end, 10);
    // Parsing as long long first lets a value past 32 bits be refused here rather than wrap when
    // it is stored in a long.
    if (end == begin || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    *value = static_cast<long>(parsed);
    return true;
}

// The width of the widest text "%+06ld" gives a 32-bit frame number at the font: a sign and ten digits,
// each the widest of its kind.
int WidestFrameText(const QFontMetrics& metrics) {
    // Picks the character of the list with the largest advance; on a tie the earlier one stays,
    // since only a strictly wider one replaces it.
    const auto widest = [&metrics](const char* chars) {
        QChar found = QLatin1Char(*chars);
        for (; *chars != '\0'; ++chars) {
            if (metrics.horizontalAdvance(QLatin1Char(*chars)) > metrics.horizontalAdvance(found))
                found = QLatin1Char(*chars);
        }
        return found;
    };
    return metrics.horizontalAdvance(QString(widest("+-")) + QString(10, widest("0123456789")));
}

// The width a line edit shows its text in: its contents less its text margins and the two pixels it
// keeps clear on each side.
int TextRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    // The 4 is the two pixels on each side; the result can be negative for a very narrow field,
    // which FitFrameFields then treats as needing more room.
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
           margins.left() - margins.right() - 4;
}

} // namespace

// Members start as declared in the header: speed 6, style 0, all frame values 0, no owner.
CCtrlBar::CCtrlBar() = default;

CCtrlBar::~CCtrlBar() {
    // Detaches the bar from the slider so the slider keeps no pointer to the bar being destroyed.
    m_slider.SetEventSink(nullptr);
}

void CCtrlBar::RegisterTemplate() {
    // Registering happens only once, so a second bar or a second CreateBar reuses the first
    // template.
    if (AfxFindDialog(IDD_CTRLBAR) != nullptr)
        return;
    AFX_DLG_TEMPLATE dialog;
    dialog.cx = 470;
    dialog.cy = 48;
    auto add = [&](AfxControl kind, int id, const char* text, int x, int y, int cx, int cy) {
        dialog.items.emplace_back(kind, id, CString(text), x, y, cx, cy);
    };
    add(AfxControl::Static, -1, "Frame No.", 2, 4, 42, 10);
    add(AfxControl::Edit, IDC_CTRL_FRAME, "", 46, 2, 40, 12);
    int x = 90;
    // Each playback button gets the first id of its pair, so the bar starts with the ids that
    // MapPlaybackCommand gives mode 1. The buttons stand 18 dialog units apart, from x 90 on.
    for (const auto& pair : kPlaybackCommandPairs) {
        add(AfxControl::BitmapButton, static_cast<int>(pair[0]), "", x, 2, 16, 12);
        x += 18;
    }
    add(AfxControl::BitmapButton, IDC_CTRL_SETBEGIN, "", x + 4, 2, 16, 12);
    add(AfxControl::Edit, IDC_CTRL_PLAYBEGIN, "", x + 22, 2, 36, 12);
    add(AfxControl::BitmapButton, IDC_CTRL_SETEND, "", x + 62, 2, 16, 12);
    add(AfxControl::Edit, IDC_CTRL_PLAYEND, "", x + 80, 2, 36, 12);
    // The speed field's x is fixed rather than following the buttons. The spin made in CreateBar
    // fills 390 to 400, and button 1037 starts at 404.
    add(AfxControl::Edit, IDC_CTRL_SPEED, "", kSpeedX, 2, 18, 12);
    add(AfxControl::BitmapButton, IDC_CTRL_1037, "", kSpeedX + 32, 2, 14, 12);
    // Second row: the picture's own settings.
    add(AfxControl::Static, -1, "Zoom %", 2, 18, 42, 10);
    add(AfxControl::Edit, IDC_CTRL_ZOOM, "", 46, 16, 40, 12);
    add(AfxControl::BitmapButton, IDC_CTRL_POINTINPUT, "", 90, 16, 16, 12);
    add(AfxControl::BitmapButton, IDC_CTRL_FRAMERATE, "", 108, 16, 16, 12);
    add(AfxControl::BitmapButton, IDC_CTRL_2001, "", 126, 16, 16, 12);
    add(AfxControl::Static, -1, "Bright", 150, 18, 30, 10);
    add(AfxControl::Edit, IDC_CTRL_BRIGHTNESS, "", 182, 16, 30, 12);
    add(AfxControl::Static, -1, "Contrast", 218, 18, 40, 10);
    add(AfxControl::Edit, IDC_CTRL_CONTRAST, "", 260, 16, 30, 12);
    add(AfxControl::Static, -1, "Chroma", 296, 18, 36, 10);
    add(AfxControl::Edit, IDC_CTRL_CHROMA, "", 334, 16, 30, 12);
    AfxRegisterDialog(IDD_CTRLBAR, std::move(dialog));
}

CString CCtrlBar::FormatFrame(long frame) {
    CString text;
    // Examples: 42 gives "+00042", -7 gives "-00007", and 1234567 gives "+1234567", since 6 is
    // only the minimum width.
    text.Format("%+06ld", frame);
    return text;
}

long* CCtrlBar::ShownValue(UINT id) {
    // Only the three frame fields keep a stored value; the speed, zoom and colour fields get
    // nullptr and so are never restored by RestoreField.
    switch (id) {
    case IDC_CTRL_FRAME:
        return &m_nFrame;
    case IDC_CTRL_PLAYBEGIN:
        return &m_nPlayBegin;
    case IDC_CTRL_PLAYEND:
        return &m_nPlayEnd;
    default:
        return nullptr;
    }
}

void CCtrlBar::SetField(UINT id, long frame) {
    if (long* shown = ShownValue(id))
        *shown = frame;
    // The text is written for any id, even one without a stored value.
    SetDlgItemText(static_cast<int>(id), FormatFrame(frame));
}

void CCtrlBar::FitFrameFields() {
    int grown = 0;
    for (UINT id : kFrameFields) {
        CWnd* field = GetDlgItem(static_cast<int>(id));
        auto* edit = field != nullptr ? qobject_cast<QLineEdit*>(field->GetWidget()) : nullptr;
        // extra is how many pixels the widest frame text lacks; a field that already fits, or is
        // missing, is skipped.
        const int extra = edit != nullptr ? WidestFrameText(edit->fontMetrics()) - TextRoom(edit) : 0;
        if (extra <= 0)
            continue;
        const QRect place = edit->geometry();
        // A control counts as on the field's row when its vertical span overlaps the field's, and
        // as after it when its left edge is further right. Such a control moves by the full extra,
        // so shifts from several fields add up.
        for (CWnd* control : GetChildren()) {
            QWidget* widget = control->GetWidget();
            const QRect other = widget != nullptr ? widget->geometry() : QRect();
            if (widget != edit && other.left() > place.left() && other.top() <= place.bottom() &&
                other.bottom() >= place.top())
                widget->move(other.left() + extra, other.top());
        }
        // place was read before the moves, so the field grows from its own left edge.
        edit->resize(place.width() + extra, place.height());
        grown += extra;
    }
    // The slider spans the rows above it.
    if (QWidget* slider = m_slider.GetWidget())
        slider->resize(slider->width() + grown, slider->height());
    // The bar's minimum width grows by the sum, so the moved controls stay inside it.
    GetWidget()->setMinimumWidth(GetWidget()->minimumWidth() + grown);
}

int CCtrlBar::CreateBar(CWnd* pParent) {
    // The buttons show their commands' faces, which must exist before the buttons are made.
    RegisterCtrlBarIcons();
    RegisterTemplate();
    // The dialog template is registered before Create looks it up by IDD_CTRLBAR.
    if (pParent == nullptr)
        pParent = AfxGetMainWnd();
    if (!Create(pParent, IDD_CTRLBAR, CBRS_BOTTOM, IDD_CTRLBAR))
        return -1;
    // The slider and the spin are this bar's own controls, made beside the template's.
    const CRect sliderRect(AfxDluX(2), AfxDluY(30), AfxDluX(468), AfxDluY(46));
    if (!m_slider.Create(this, sliderRect, IDC_CTRL_SLIDER))
        return -1;
    // The slider only reports to the bar once it is registered here, so any events during the
    // slider's creation reach no one.
    m_slider.SetEventSink(this);
    const int spinX = kSpeedX + 18;
    const CRect spinRect(AfxDluX(spinX), AfxDluY(2), AfxDluX(spinX + 10), AfxDluY(14));
    if (!m_spin.Create(this, spinRect, IDC_CTRL_SPEEDSPIN))
        return -1;
    m_spin.SetBuddy(GetDlgItem(IDC_CTRL_SPEED));
    // The range starts at 1: a speed of 0 would give no frame interval at all.
    m_spin.SetRange(kMinPlaySpeed, kMaxPlaySpeed);
    m_spin.SetOnChange([this](int speed) { m_nSpeed = speed; });
    // Runs after the slider exists, because it widens the slider too.
    FitFrameFields();

    // Writes m_nFrame through SetField and m_nSpeed into the speed field; the spin is then set to
    // the same speed.
    UpdateData(FALSE);
    m_spin.SetPos(m_nSpeed);
    // Clearing every bit leaves a style of 0: bit 24 is not set and the slider starts disabled
    // until a recording sets bit 23.
    SetBarStyleBits(0xFFFFFFFFu, 0);
    m_slider.SetLongProperty(EXSLIDER_LARGECHANGE, 200);
    m_slider.SetLongProperty(EXSLIDER_TICKFREQUENCY, 200);
    m_slider.SetLongProperty(EXSLIDER_TICKSTYLE, 0);
    m_slider.SetLongProperty(EXSLIDER_BORDERSTYLE, 0);
    m_slider.SetBoolProperty(EXSLIDER_SHOWSELECTION, TRUE);
    return 0;
}

void CCtrlBar::DoDataExchange(CDataExchange* pDX) {
    if (pDX->m_bSaveAndValidate) {
        // Reading into locals and assigning only after DDV_MinMaxInt passes keeps the members
        // unchanged when validation throws.
        long frame = m_nFrame;
        DDX_Text(pDX, IDC_CTRL_FRAME, frame);
        int speed = m_nSpeed;
        DDX_Text(pDX, IDC_CTRL_SPEED, speed);
        DDV_MinMaxInt(pDX, speed, kMinPlaySpeed, kMaxPlaySpeed);
        m_nFrame = frame;
        m_nSpeed = speed;
    } else {
        SetField(IDC_CTRL_FRAME, m_nFrame);
        DDX_Text(pDX, IDC_CTRL_SPEED, m_nSpeed);
    }
}

BOOL CCtrlBar::UpdateSpeedFromField() {
    // The message box about a bad value takes the focus from the field, which would ask again.
    if (m_bValidatingSpeed)
        return FALSE;
    // Reset clears the flag on every exit, including the CUserException path, so the next focus
    // change validates again.
    m_bValidatingSpeed = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_bValidatingSpeed};
    CDataExchange dx(this, TRUE);
    try {
        int speed = m_nSpeed;
        DDX_Text(&dx, IDC_CTRL_SPEED, speed);
        // A value outside 1 to 24 fails here and throws the CUserException caught below, leaving
        // m_nSpeed and the spin as they were.
        DDV_MinMaxInt(&dx, speed, kMinPlaySpeed, kMaxPlaySpeed);
        m_nSpeed = speed;
        m_spin.SetPos(speed);
        return TRUE;
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CCtrlBar::PreTranslateMessage(MSG* pMsg) {
    // Enter is handled before the dialog bar sees it; TakeInput returns TRUE for each input field,
    // so the key stops here.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        for (UINT id : kInputFields) {
            CWnd* field = GetDlgItem(static_cast<int>(id));
            if (field != nullptr && field->GetSafeHwnd() == pMsg->hwnd)
                return TakeInput(id, FieldInput::Enter);
        }
    }
    return CDialogBar::PreTranslateMessage(pMsg);
}

BOOL CCtrlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only a focus loss that TakeInput claims ends here; other notifications and non-field
    // controls go on to the base class.
    if (HIWORD(wParam) == EN_KILLFOCUS && TakeInput(LOWORD(wParam), FieldInput::Leave))
        return TRUE;
    return CDialogBar::OnCommand(wParam, lParam);
}

BOOL CCtrlBar::TakeInput(UINT id, FieldInput how) {
    if (IsOneOf(id, kFrameFields)) {
        if (how == FieldInput::Enter)
            ApplyTypedField(id);
        else
            RestoreField(id);
        return TRUE;
    }
    // From here only the speed and the window's fields remain; any other control is not a field.
    if (id != IDC_CTRL_SPEED && !IsOneOf(id, kWindowFields))
        return FALSE;
    ICtrlBarWindow* window = m_owner != nullptr ? m_owner->GetActiveBarWindow() : nullptr;
    // With Enter not taken, the text stays in the field until the focus leaves it.
    if (how == FieldInput::Enter && (window == nullptr || !window->TakesCtrlBarEnter()))
        return TRUE;
    // The speed is validated on leaving even with no active window; the window is needed only for
    // Enter.
    if (id == IDC_CTRL_SPEED) {
        UpdateSpeedFromField();
        return TRUE;
    }
    if (window == nullptr)
        return TRUE;
    BOOL ok = FALSE;
    // Parsed as signed, so a negative brightness or contrast passes; text with no number makes the
    // window show its own value again.
    const int value = static_cast<int>(GetDlgItemInt(static_cast<int>(id), &ok, TRUE));
    if (ok)
        window->OnCtrlBarValue(static_cast<int>(id), value);
    else
        window->ShowCtrlBarValue(static_cast<int>(id));
    return TRUE;
}

BOOL CCtrlBar::ApplyTypedField(UINT id) {
    long* shown = ShownValue(id);
    CWnd* field = GetDlgItem(static_cast<int>(id));
    if (shown == nullptr || field == nullptr)
        return FALSE;
    // A field without a recording to speak for takes nothing.
    if (!field->IsWindowEnabled() || !m_slider.GetEnabled())
        return TRUE;
    CString text;
    field->GetWindowText(text);
    long value = 0;
    if (!ParseFrameNumber(text, &value)) {
        RestoreField(id);
        return TRUE;
    }
    // A typed edge stays on its side of the other one.
    switch (id) {
    case IDC_CTRL_FRAME:
        // The slider keeps it to the record range and reports it; the recording then shows the frame
        // it took, which the field shows.
        GoToFrame(KeepFrameWithin(value, m_slider.GetMin(), m_slider.GetMax()));
        break;
    case IDC_CTRL_PLAYBEGIN:
        // Example: with record range 0 to 500 and play range 100 to 300, typing 400 into the begin
        // field gives clamp(400, 0, 300) = 300.
        SetPlayBeginAt(KeepFrameWithin(value, m_slider.GetMin(), m_slider.GetSelEnd()));
        break;
    case IDC_CTRL_PLAYEND:
        // Typing -50 into the end field in the same case gives clamp(-50, 100, 500) = 100.
        SetPlayEndAt(KeepFrameWithin(value, m_slider.GetSelStart(), m_slider.GetMax()));
        break;
    default:
        break;
    }
    // When the setter returned early because the edge was already there, the field still holds the
    // typed text, and this puts back the stored value.
    RestoreField(id);
    return TRUE;
}

void CCtrlBar::RestoreField(UINT id) {
    long* shown = ShownValue(id);
    CWnd* field = GetDlgItem(static_cast<int>(id));
    // A disabled field is not rewritten, so ShowNoRecording's empty text stays empty.
    if (shown == nullptr || field == nullptr || !field->IsWindowEnabled())
        return;
    CString text;
    field->GetWindowText(text);
    // An emptied field speaks for no recording; one that shows what holds stays as it is.
    if (!text.IsEmpty() && text != FormatFrame(*shown))
        SetField(id, *shown);
}

void CCtrlBar::SetBarStyleBits(DWORD clearMask, DWORD setMask) {
    // Example: the style 0x00800001 with clear 0x1 and set 0 becomes 0x00800000. None of the low
    // seven bits remain, so bit 24 is not added, and bit 23 keeps the slider enabled.
    DWORD style = ((m_dwCtrlStyle & ~clearMask) | setMask) & 0x00FFFFFFu;
    if (style & 0x7Fu)
        style |= 0x01000000u;
    m_dwCtrlStyle = style;
    EnableSlider((style & 0x00800000u) != 0);
}

long CCtrlBar::GetFrame() {
    // Reads the slider, not m_nFrame, so it is the slider's position even while the field holds
    // other text.
    return m_slider.GetValue();
}

void CCtrlBar::GoToFrame(long frame) {
    m_slider.SetValue(frame);
}

void CCtrlBar::SetFrame(long frame) {
    SetField(IDC_CTRL_FRAME, frame);
    // The silent write keeps a value the owner sent from coming back to it as a slider event.
    if (m_slider.GetValue() != frame)
        m_slider.SetValueSilent(frame);
}

void CCtrlBar::SetRecordRange(long begin, long end) {
    // The range is reset only when it differs, which avoids needless slider updates on each frame.
    if (m_slider.GetMin() != begin || m_slider.GetMax() != end)
        m_slider.SetRange(begin, end);
}

void CCtrlBar::SetPlayRange(long begin, long end) {
    SetField(IDC_CTRL_PLAYBEGIN, begin);
    SetField(IDC_CTRL_PLAYEND, end);
    if (m_slider.GetSelStart() != begin || m_slider.GetSelEnd() != end)
        m_slider.SetSelection(begin, end);
}

void CCtrlBar::ShowNoRecording() {
    // The speed field is left out here and only disabled below, so its number stays visible.
    ClearFields({IDC_CTRL_FRAME, IDC_CTRL_PLAYBEGIN, IDC_CTRL_PLAYEND, IDC_CTRL_ZOOM});
    ShowColourFields(FALSE);
    EnableSlider(FALSE);
    // The speed stays shown: a window brings its own along when it becomes active.
    if (CWnd* speed = GetDlgItem(IDC_CTRL_SPEED))
        speed->EnableWindow(FALSE);
    if (m_spin.GetSafeHwnd() != nullptr)
        m_spin.EnableWindow(FALSE);
}

void CCtrlBar::EnableRecordingFields() {
    EnableFields({IDC_CTRL_FRAME, IDC_CTRL_PLAYBEGIN, IDC_CTRL_PLAYEND, IDC_CTRL_ZOOM});
}

void CCtrlBar::ShowColourFields(BOOL shown) {
    if (shown)
        EnableFields({IDC_CTRL_BRIGHTNESS, IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA});
    else
        ClearFields({IDC_CTRL_BRIGHTNESS, IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA});
}

void CCtrlBar::ClearFields(std::initializer_list<UINT> ids) {
    for (UINT id : ids) {
        if (CWnd* field = GetDlgItem(static_cast<int>(id))) {
            field->SetWindowText("");
            field->EnableWindow(FALSE);
        }
    }
}

void CCtrlBar::EnableFields(std::initializer_list<UINT> ids) {
    for (UINT id : ids) {
        if (CWnd* field = GetDlgItem(static_cast<int>(id)))
            field->EnableWindow(TRUE);
    }
}

BOOL CCtrlBar::CanEdit() {
    return TRUE;
}

void CCtrlBar::EnableSlider(BOOL enable) {
    // Before CreateBar the slider has no control, and the call does nothing.
    if (m_slider.GetControl() != nullptr)
        m_slider.SetEnabled(enable);
}

void CCtrlBar::SetPlayBeginAt(long frame) {
    // An unchanged edge returns early, so the owner gets no repeated SyncSetPlayBegin.
    if (m_slider.GetSelStart() == frame)
        return;
    m_slider.SetSelStart(frame);
    SetField(IDC_CTRL_PLAYBEGIN, frame);
    if (m_owner != nullptr)
        m_owner->SyncSetPlayBegin(frame);
}

void CCtrlBar::SetPlayEndAt(long frame) {
    if (m_slider.GetSelEnd() == frame)
        return;
    m_slider.SetSelEnd(frame);
    SetField(IDC_CTRL_PLAYEND, frame);
    if (m_owner != nullptr)
        m_owner->SyncSetPlayEnd(frame);
}

void CCtrlBar::SetPlaySpeed(int speed) {
    // Example: 30 becomes 24 and 0 becomes 1, so the stored speed is always within the spin's
    // range.
    m_nSpeed = std::clamp(speed, kMinPlaySpeed, kMaxPlaySpeed);
    if (m_spin.GetSafeHwnd() != nullptr)
        m_spin.SetPos(m_nSpeed);
    else
        SetDlgItemInt(IDC_CTRL_SPEED, static_cast<UINT>(m_nSpeed));
}

int CCtrlBar::GetPlaySpeed() {
    return m_nSpeed;
}

UINT CCtrlBar::MapPlaybackCommand(UINT id, int mode) {
    if (mode != 1 && mode != 2)
        return id;
    // Each pair holds the document id first and the synchronised id second: mode 2 looks up
    // pair[0] and returns pair[1], and mode 1 does the reverse.
    const int from = mode == 2 ? 0 : 1;
    for (const auto& pair : kPlaybackCommandPairs) {
        if (pair[from] == id)
            return pair[1 - from];
    }
    return id;
}

void CCtrlBar::SetCommandMode(int mode) {
    if (mode != 1 && mode != 2)
        return;
    const int from = mode == 2 ? 0 : 1;
    for (const auto& pair : kPlaybackCommandPairs) {
        // A button already carrying the target mode's id is not found under pair[from], so a
        // repeated call changes nothing.
        if (CWnd* button = GetDlgItem(static_cast<int>(pair[from])))
            button->SetDlgCtrlID(static_cast<int>(MapPlaybackCommand(pair[from], mode)));
    }
}

void CCtrlBar::OnSliderEvent(int eventId, long value) {
    switch (eventId) {
    case EXSLIDER_EVT_VALUE:
        // Updating the stored value here keeps RestoreField from undoing a user's slider move in
        // the field.
        SetField(IDC_CTRL_FRAME, value);
        if (m_owner != nullptr)
            m_owner->SyncSetCurrentFrame(value);
        break;
    case EXSLIDER_EVT_SELSTART:
        SetField(IDC_CTRL_PLAYBEGIN, value);
        if (m_owner != nullptr)
            m_owner->SyncSetPlayBegin(value);
        break;
    case EXSLIDER_EVT_SELEND:
        SetField(IDC_CTRL_PLAYEND, value);
        if (m_owner != nullptr)
            m_owner->SyncSetPlayEnd(value);
        break;
    default:
        break;
    }
}
