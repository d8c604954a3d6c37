// The main frame: its bars, toolbar and menus, the position list, and closing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QToolBar>

#include "KivIc/Documents/RecordingMenu.h"
#include "KivIc/Play/SyncPlayThread.h"
#include "KivIc/Playback/PlaybackIds.h"
#include "tests/kivic_support/RecordingTestApp.h"

namespace {

// The popup of a menu bar whose text is the given one, or null.
CMenu* FindPopup(CMenu* menu, const char* text) {
    // A null menu gives a null popup. The text is compared whole, ampersand included, so callers
    // pass "&File" and not "File".
    for (UINT i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i) {
        CString name;
        menu->GetMenuString(i, name, MF_BYPOSITION);
        if (name == text)
            return menu->GetSubMenu(static_cast<int>(i));
    }
    return nullptr;
}

// Ids of 0 are left out of the list, and a null popup gives an empty one.
std::vector<UINT> ItemIds(CMenu* popup) {
    std::vector<UINT> ids;
    for (UINT i = 0; popup != nullptr && i < popup->GetMenuItemCount(); ++i) {
        const UINT id = popup->GetMenuItemID(static_cast<int>(i));
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

using MainFrameTest = RecordingAppTest;

// Checks the bars the main frame builds at start-up, their docking sides, and the state of the
// control bar while no recording window is open.
TEST_F(MainFrameTest, CreatesEveryBar) {
    EXPECT_NE(main->GetStatusBar()->GetSafeHwnd(), nullptr);
    // The status bar is expected to hold exactly four panes.
    EXPECT_EQ(main->GetStatusBar()->GetCount(), 4);
    EXPECT_NE(Bar()->GetSafeHwnd(), nullptr);
    EXPECT_NE(main->GetImgListBar()->GetSafeHwnd(), nullptr);
    EXPECT_NE(main->GetPosBar()->GetSafeHwnd(), nullptr);
    CToolBar* toolBar = main->GetToolBar();
    ASSERT_NE(toolBar->GetSafeHwnd(), nullptr);
    EXPECT_GE(toolBar->CommandToIndex(ID_SYNC_MODE), 0);
    EXPECT_GE(toolBar->CommandToIndex(ID_FILE_OPEN), 0);
    // The bar's fields and buttons that the recording windows use.
    for (int id : {IDC_CTRL_POINTINPUT, IDC_CTRL_2001, IDC_CTRL_ZOOM, IDC_CTRL_FRAMERATE, IDC_CTRL_BRIGHTNESS,
                   IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA})
        EXPECT_NE(Bar()->GetDlgItem(id), nullptr) << id;
    // Before any window opens the bar speaks for none, as after the last one closes: its fields are
    // empty and take no input, nor does the speed, which a window brings along.
    for (int id : {IDC_CTRL_FRAME, IDC_CTRL_PLAYBEGIN, IDC_CTRL_PLAYEND, IDC_CTRL_ZOOM, IDC_CTRL_BRIGHTNESS,
                   IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA}) {
        CString text;
        Bar()->GetDlgItemText(id, text);
        EXPECT_TRUE(text.IsEmpty()) << id << ": " << text.GetString();
        EXPECT_FALSE(Bar()->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    // The speed field is checked apart from the others because only its enabled state is fixed
    // here, not its text.
    EXPECT_FALSE(Bar()->GetDlgItem(IDC_CTRL_SPEED)->IsWindowEnabled());
    // The control bar along the bottom, the two lists along the left side.
    EXPECT_EQ(main->GetControlBarSide(Bar()), CBRS_ALIGN_BOTTOM);
    EXPECT_EQ(main->GetControlBarSide(main->GetImgListBar()), CBRS_ALIGN_LEFT);
    EXPECT_EQ(main->GetControlBarSide(main->GetPosBar()), CBRS_ALIGN_LEFT);
    EXPECT_STREQ(main->GetSyncPlayThread()->Name(), "SyncPlayer");
    EXPECT_EQ(main->GetSyncPlaySpeedWord(), 0xC0001u);
}

// Each play button and each toolbar action shows an icon and no text, and has a tooltip.
TEST_F(MainFrameTest, ButtonsShowFacesNotTexts) {
    for (int id : {ID_PLAY_START_FRAME, ID_PLAY_REVERSE_STEP, ID_PLAY_REWIND, ID_PLAY_STOP, ID_PLAY_PLAY,
                   ID_PLAY_FORWARD_STEP, ID_PLAY_END_FRAME, ID_PLAY_T0, ID_PLAY_LOOP, ID_PLAY_SET_BEGIN,
                   ID_PLAY_SET_END, ID_RETICLE_INPUT, ID_FRAME_RATE}) {
        auto* button = qobject_cast<QAbstractButton*>(Bar()->GetDlgItem(id)->GetWidget());
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->text().isEmpty()) << id;
        EXPECT_FALSE(button->icon().isNull()) << id;
        // The tip comes from the command's prompt when the pointer is over the button.
        EXPECT_FALSE(AfxCommandToolTip(static_cast<UINT>(id)).IsEmpty()) << id;
    }
    auto* toolBar = qobject_cast<QToolBar*>(main->GetToolBar()->GetWidget());
    ASSERT_NE(toolBar, nullptr);
    int buttons = 0;
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator())
            continue;
        ++buttons;
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        EXPECT_FALSE(action->toolTip().isEmpty());
    }
    EXPECT_GE(buttons, 4);
    // The faces stay when synchronised mode renumbers the buttons; the tips follow the new commands.
    Open("begin=0,end=9");
    Command(ID_SYNC_MODE);
    auto* play = qobject_cast<QAbstractButton*>(Bar()->GetDlgItem(ID_SYNC_PLAY)->GetWidget());
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->icon().isNull());
    EXPECT_STREQ(AfxCommandToolTip(ID_SYNC_PLAY), "Play");
    EXPECT_STREQ(AfxCommandStatusText(ID_SYNC_PLAY), "Play all recordings forward");
}

// Each view command hides its bar and clears the check, then shows the bar again, so every entry
// starts from a visible bar.
TEST_F(MainFrameTest, TheViewCommandsShowAndHideTheBars) {
    const struct {
        UINT id;
        CControlBar* bar;
    } bars[] = {{ID_VIEW_IMGLISTBAR, main->GetImgListBar()},
                {ID_VIEW_POSBAR, main->GetPosBar()},
                {ID_VIEW_CTRLBAR, Bar()}};
    for (const auto& entry : bars) {
        EXPECT_TRUE(entry.bar->IsVisible()) << entry.id;
        EXPECT_EQ(CheckOf(entry.id), 1);
        Command(entry.id);
        EXPECT_FALSE(entry.bar->IsVisible()) << entry.id;
        EXPECT_EQ(CheckOf(entry.id), 0);
        Command(entry.id);
        EXPECT_TRUE(entry.bar->IsVisible()) << entry.id;
    }
}

TEST_F(MainFrameTest, MenusHoldTheFileOpenAndThePlaybackPopup) {
    CMenu* menu = main->GetMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<UINT> file = ItemIds(FindPopup(menu, "&File"));
    EXPECT_NE(std::find(file.begin(), file.end(), static_cast<UINT>(ID_FILE_OPEN)), file.end());
    const std::vector<UINT> playback = ItemIds(FindPopup(menu, "&Playback"));
    // The ids are compared in order, so moving an entry within the Playback popup fails here as
    // much as dropping one.
    EXPECT_EQ(playback, (std::vector<UINT>{1032, 1112, 1031, 1033, 1030, 1028, 1034, 1039, 1165, 1000}));
    CMenu* popup = FindPopup(menu, "&Playback");
    CString text;
    popup->GetMenuString(ID_PLAY_START_FRAME, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Jump to S&tart frame");
    popup->GetMenuString(ID_PLAY_FORWARD_STEP, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Foward Step");
    // A recording window's menu reuses the same popup.
    CGenRecordingDoc* doc = Open("begin=0,end=9");
    ASSERT_NE(doc, nullptr);
    // A recording window brings its own menu bar, yet its Playback popup holds the same ids in the
    // same order as the main frame's.
    EXPECT_NE(main->GetMenu(), menu);
    EXPECT_EQ(ItemIds(FindPopup(main->GetMenu(), "&Playback")), playback);
    EXPECT_NE(FindPopup(main->GetMenu(), "Pi&cture"), nullptr);
}

// Three rows with states 0, 1 and -1: the first shows its x as "1.5", the state-1 row shows
// "Vanish" in column 2, and the state -1 row shows a single space in column 1. A null list of 0
// rows returns -1 and leaves the bar empty.
TEST_F(MainFrameTest, ThePositionListShowsOneRowPerPoint) {
    PositionRow rows[3];
    rows[0].x = 1.5;
    rows[0].y = 2.0;
    rows[0].state = 0;
    rows[1].state = 1;
    rows[2].state = -1;
    EXPECT_EQ(main->SetPositionList(rows, 3), 2);
    EXPECT_EQ(main->GetPosBar()->GetRowCount(), 3);
    EXPECT_STREQ(main->GetPosBar()->GetRowText(0, 1), "1.5");
    EXPECT_STREQ(main->GetPosBar()->GetRowText(1, 2), "Vanish");
    EXPECT_STREQ(main->GetPosBar()->GetRowText(2, 1), " ");
    EXPECT_EQ(main->SetPositionList(nullptr, 0), -1);
    EXPECT_EQ(main->GetPosBar()->GetRowCount(), 0);
}

// Both a single play and a synchronised play are running when the main window closes. The long
// ranges keep either from ending first, and waiting for a time past 0 makes sure the synchronised
// player has really started.
TEST_F(MainFrameTest, ClosingWhilePlayingReturns) {
    CGenRecordingDoc* first = Open("begin=0,end=1000000,rate=1000");
    CGenRecordingDoc* second = Open("begin=0,end=1000000,rate=500");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Bar()->SetPlaySpeed(24);
    Command(ID_PLAY_PLAY);
    Command(ID_SYNC_MODE);
    Command(ID_SYNC_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return main->IsSyncPlaying() && main->GetSyncCurrentTime() > 0.0; }));
    main->SendMessage(WM_CLOSE);
    // WM_CLOSE is sent, so the window is already gone and m_pMainWnd cleared by the time
    // SendMessage returns.
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    Pump();
}

} // namespace
