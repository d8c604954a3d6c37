/*
 * Connects the Image menu and the control bar's colour fields to a convertible document's colour
 * settings. Menu ids are looked up in the setting groups, which give the value an id stands for,
 * the frame's setter that puts it and the document getter whose answer drives the check marks. Bar
 * fields are looked up the same way in the field table, together with the range a typed value must
 * lie in. Every setter goes through the document's ChangeSetting, so nothing is put while no
 * source is open. Activating or leaving the window ends the white-balance sample mode, and a
 * Reload that ran refreshes the bar's settings.
 */
#include "KivIc/Documents/KivChildFrame.h"

#include <iterator>
#include <span>

#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Documents/FcDoc.h"
#include "KivIc/Documents/KivIds.h"
#include "KivIc/Playback/PlaybackIds.h"

IMPLEMENT_DYNCREATE(CKivChildFrame, CAviChildFrame)

BEGIN_MESSAGE_MAP(CKivChildFrame, CAviChildFrame)
ON_COMMAND_RANGE(ID_IMAGE_GAIN_0DB, ID_IMAGE_GAIN_12DB, OnImageSetting)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_GAIN_0DB, ID_IMAGE_GAIN_12DB, OnUpdateImageSetting)
ON_COMMAND_RANGE(ID_IMAGE_WB_3000K, ID_IMAGE_WB_9000K, OnImageSetting)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_WB_3000K, ID_IMAGE_WB_9000K, OnUpdateImageSetting)
ON_COMMAND_RANGE(ID_IMAGE_ENHANCE_OFF, ID_IMAGE_ENHANCE_HIGH, OnImageSetting)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_ENHANCE_OFF, ID_IMAGE_ENHANCE_HIGH, OnUpdateImageSetting)
ON_COMMAND_RANGE(ID_IMAGE_ENHANCE_LOW, ID_IMAGE_ENHANCE_LOW, OnImageSetting)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_ENHANCE_LOW, ID_IMAGE_ENHANCE_LOW, OnUpdateImageSetting)
ON_COMMAND_RANGE(ID_IMAGE_GAMMA_OFF, ID_IMAGE_GAMMA_HIGH, OnImageSetting)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_GAMMA_OFF, ID_IMAGE_GAMMA_HIGH, OnUpdateImageSetting)
ON_COMMAND_RANGE(ID_IMAGE_CHROMA_BW, ID_IMAGE_CHROMA_100, OnImageSetting)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_CHROMA_BW, ID_IMAGE_CHROMA_100, OnUpdateImageSetting)
ON_COMMAND_RANGE(ID_IMAGE_CHROMA_150, ID_IMAGE_CHROMA_200, OnImageSetting)
ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_CHROMA_150, ID_IMAGE_CHROMA_200, OnUpdateImageSetting)
ON_COMMAND(ID_IMAGE_WB_MANUAL, OnWhiteBalanceManual)
ON_UPDATE_COMMAND_UI(ID_IMAGE_WB_MANUAL, OnUpdateWhiteBalanceManual)
ON_UPDATE_COMMAND_UI(ID_IMAGE_RELOAD, OnUpdateReload)
ON_UPDATE_COMMAND_UI(ID_FILE_CONVERT_SAVE, OnUpdateConvertSave)
ON_UPDATE_COMMAND_UI(ID_FRAME_RATE, OnUpdateFrameRate)
END_MESSAGE_MAP()

namespace {

// The Image menu's setting commands by group: the choices, how the frame sets the value and how the
// document reads it back for the check marks.
struct SettingGroup {
    // The menu commands of the group, each an id and the value it puts.
    std::span<const KivSettingCommand> commands;
    void (CKivChildFrame::*set)(short);
    // Read through CFcDoc::ReadSetting, which fails without a source or when the source refuses.
    short (CFcDoc::*get)();
};

// Chroma appears here and among the bar fields, both through SetChroma, so a menu choice also
// updates the bar field.
const SettingGroup kSettingGroups[] = {
    {kGainCommands, &CKivChildFrame::SetGain, &CFcDoc::GetGain},
    {kWhiteBalanceCommands, &CKivChildFrame::SetWhiteBalance, &CFcDoc::GetWhiteBalance},
    {kEnhanceCommands, &CKivChildFrame::SetEnhance, &CFcDoc::GetEnhance},
    {kGammaCommands, &CKivChildFrame::SetGamma, &CFcDoc::GetGamma},
    {kChromaCommands, &CKivChildFrame::SetChroma, &CFcDoc::GetChroma},
};

// The group of a command and the value it stands for; null for other ids.
const SettingGroup* FindSetting(UINT id, short* pValue) {
    // The first group holding the id wins; *pValue is written only on a match.
    for (const SettingGroup& group : kSettingGroups) {
        for (const KivSettingCommand& command : group.commands) {
            if (command.id == id) {
                *pValue = command.value;
                return &group;
            }
        }
    }
    return nullptr;
}

// The colour fields of the control bar: the accepted values and the setting behind each.
struct SettingField {
    int id;
    // Typed values outside min..max are refused (see OnCtrlBarValue).
    int min;
    int max;
    void (CKivChildFrame::*set)(short);
    short (CFcDoc::*get)();
};

const SettingField kSettingFields[] = {
    {IDC_CTRL_BRIGHTNESS, kMinBrightness, kMaxBrightness, &CKivChildFrame::SetBrightness,
     &CFcDoc::GetBrightness},
    {IDC_CTRL_CONTRAST, kMinContrast, kMaxContrast, &CKivChildFrame::SetContrast, &CFcDoc::GetContrast},
    {IDC_CTRL_CHROMA, kMinChroma, kMaxChroma, &CKivChildFrame::SetChroma, &CFcDoc::GetChroma},
};

const SettingField* FindField(int id) {
    for (const SettingField& field : kSettingFields) {
        if (field.id == id)
            return &field;
    }
    return nullptr;
}

} // namespace

CKivChildFrame::CKivChildFrame() = default;

CKivChildFrame::~CKivChildFrame() = default;

// Null when the window has no document or one that is not a CFcDoc, which disables most commands
// below.
CFcDoc* CKivChildFrame::GetFcDoc() const {
    CVesloDoc* doc = GetVesloDoc();
    return doc != nullptr && doc->IsKindOf(RUNTIME_CLASS(CFcDoc)) ? static_cast<CFcDoc*>(doc) : nullptr;
}

// --- Setters ----------------------------------------------------------------------------------------

void CKivChildFrame::SetGain(short value) {
    if (CFcDoc* doc = GetFcDoc())
        doc->ChangeSetting(&CFcDoc::PutGain, value);
}

void CKivChildFrame::SetWhiteBalance(short value) {
    if (CFcDoc* doc = GetFcDoc())
        doc->ChangeSetting(&CFcDoc::PutWhiteBalance, value);
}

void CKivChildFrame::SetEnhance(short value) {
    if (CFcDoc* doc = GetFcDoc())
        doc->ChangeSetting(&CFcDoc::PutEnhance, value);
}

void CKivChildFrame::SetGamma(short value) {
    if (CFcDoc* doc = GetFcDoc())
        doc->ChangeSetting(&CFcDoc::PutGamma, value);
}

void CKivChildFrame::SetChroma(short value) {
    // The bar field is written only when the document took the value, so a refused chroma leaves
    // the field showing the old one.
    CFcDoc* doc = GetFcDoc();
    if (doc != nullptr && doc->ChangeSetting(&CFcDoc::PutChroma, value))
        WriteBarField(IDC_CTRL_CHROMA, value);
}

void CKivChildFrame::SetBrightness(short value) {
    if (CFcDoc* doc = GetFcDoc())
        doc->ChangeSetting(&CFcDoc::PutBrightness, value);
}

void CKivChildFrame::SetContrast(short value) {
    if (CFcDoc* doc = GetFcDoc())
        doc->ChangeSetting(&CFcDoc::PutContrast, value);
}

// --- Image menu -------------------------------------------------------------------------------------

void CKivChildFrame::OnImageSetting(UINT nID) {
    // Ids that belong to no group are ignored.
    short value = 0;
    if (const SettingGroup* group = FindSetting(nID, &value))
        (this->*group->set)(value);
}

void CKivChildFrame::OnUpdateImageSetting(CCmdUI* pCmdUI) {
    CFcDoc* doc = GetFcDoc();
    short value = 0;
    const SettingGroup* group = FindSetting(pCmdUI->m_nID, &value);
    short current = 0;
    // Without a readable setting the item is disabled and unchecked; otherwise it is checked when
    // the source's value equals the one this id stands for.
    const BOOL known = doc != nullptr && group != nullptr && doc->ReadSetting(group->get, &current);
    pCmdUI->Enable(known);
    pCmdUI->SetCheck(known && current == value ? 1 : 0);
}

void CKivChildFrame::OnWhiteBalanceManual() {
    // Each choice toggles the mode, so choosing it again turns sampling off.
    if (CFcDoc* doc = GetFcDoc())
        doc->SetAwbSampleMode(!doc->IsAwbSampleMode());
}

void CKivChildFrame::OnUpdateWhiteBalanceManual(CCmdUI* pCmdUI) {
    CFcDoc* doc = GetFcDoc();
    pCmdUI->Enable(doc != nullptr && doc->IsSourceOpen());
    // The check shows the mode even while the item is disabled for want of a source.
    pCmdUI->SetCheck(doc != nullptr && doc->IsAwbSampleMode() ? 1 : 0);
}

void CKivChildFrame::OnUpdateReload(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetFcDoc() != nullptr);
}

void CKivChildFrame::OnUpdateConvertSave(CCmdUI* pCmdUI) {
    CFcDoc* doc = GetFcDoc();
    // Converting needs an open source to fetch frames from, and playback must be stopped.
    pCmdUI->Enable(doc != nullptr && doc->IsSourceOpen() && !doc->IsPlaying());
}

void CKivChildFrame::OnUpdateFrameRate(CCmdUI* pCmdUI) {
    CFcDoc* doc = GetFcDoc();
    // The frame rate command stays off while a white-balance sample is pending.
    pCmdUI->Enable(doc != nullptr && !doc->IsAwbSampleMode());
}

// --- Control bar ------------------------------------------------------------------------------------

void CKivChildFrame::SyncControlBar(BOOL bActive) {
    CAviChildFrame::SyncControlBar(bActive);
    CFcDoc* doc = GetFcDoc();
    if (doc == nullptr)
        return;
    // Both activation and deactivation drop a pending sample, so a later click on this window's
    // picture is not taken as the sample point.
    doc->SetAwbSampleMode(FALSE);
}

void CKivChildFrame::ShowColourSettings() {
    // The fields are the bar's, shared by every window: they speak for the active one. A recording
    // that could not be read again has no settings to show or take.
    CFcDoc* doc = GetFcDoc();
    if (doc == nullptr || !doc->IsSourceOpen())
        return CAviChildFrame::ShowColourSettings();
    if (CCtrlBar* bar = GetCtrlBar())
        bar->ShowColourFields(TRUE);
    // A setting the source will not give leaves its field as it was.
    for (const SettingField& field : kSettingFields) {
        short value = 0;
        if (doc->ReadSetting(field.get, &value))
            WriteBarField(field.id, value);
    }
}

BOOL CKivChildFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    const BOOL handled = CAviChildFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // pHandlerInfo is null only when the command is really run rather than probed for a handler,
    // so the bar is refreshed once, after Reload has executed, with the reopened source's
    // settings.
    if (handled && nID == ID_IMAGE_RELOAD && nCode == CN_COMMAND && pHandlerInfo == nullptr)
        ShowColourSettings();
    return handled;
}

void CKivChildFrame::OnCtrlBarValue(int id, int value) {
    const SettingField* field = FindField(id);
    if (field == nullptr) {
        CAviChildFrame::OnCtrlBarValue(id, value);
        return;
    }
    short current = 0;
    // Without a readable setting the typed value is ignored and left in the field.
    if (!ReadFieldSetting(id, &current))
        return;
    // A value outside the field's range is replaced in the field by the current setting; for
    // example, if the range were 0 to 255, typing 300 would put the current value back.
    if (value < field->min || value > field->max) {
        WriteBarField(id, current);
        return;
    }
    // An unchanged value puts nothing, so the shown frame is not made again.
    if (value != current)
        (this->*field->set)(static_cast<short>(value));
}

// FALSE for ids that are no colour field, without a convertible document, or when the source will
// not give the value.
BOOL CKivChildFrame::ReadFieldSetting(int id, short* pValue) {
    const SettingField* field = FindField(id);
    CFcDoc* doc = GetFcDoc();
    return field != nullptr && doc != nullptr && doc->ReadSetting(field->get, pValue);
}

void CKivChildFrame::ShowCtrlBarValue(int id) {
    if (FindField(id) == nullptr)
        return CAviChildFrame::ShowCtrlBarValue(id);
    short current = 0;
    if (ReadFieldSetting(id, &current))
        WriteBarField(id, current);
}

// Escape outside a tracking run skips the base frame's handling and goes straight to the MDI child
// window's.
BOOL CKivChildFrame::PreTranslateMessage(MSG* pMsg) {
    // A tracking run ends on Escape; otherwise the key is the framework's.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return IsRunning() ? CAviChildFrame::PreTranslateMessage(pMsg)
                           : CMDIChildWnd::PreTranslateMessage(pMsg);
    return CAviChildFrame::PreTranslateMessage(pMsg);
}
