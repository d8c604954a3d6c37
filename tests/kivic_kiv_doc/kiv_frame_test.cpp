// The raw camera window: each Image-menu command and each colour field gives the pixels of a colour
// pipeline with the same setting, the check marks follow the document, the fields keep to their
// ranges, and the keys and enabling rules of the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <span>

#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Playback/PlaybackIds.h"
#include "tests/kivic_kiv_doc/kiv_fixture.h"

namespace {

using KivFrameTest = KivDocTest;

// Each group ties one Image-menu command list to the BremIc setter that gives the reference
// pipeline the same setting, so a command's pixels can be checked against a pipeline set by hand;
// the name only labels the trace of a failing case.
struct MenuGroup {
    const char* name;
    std::span<const KivSettingCommand> commands;
    // Called as (reference.Pipeline().*set)(command.value), so the setter takes the same int the
    // menu entry carries in its value.
    void (BremIc::*set)(int);
};

// The five groups are walked in this order, and settings are never undone between groups, so later
// groups are checked on top of the earlier groups' last values.
const MenuGroup kMenuGroups[] = {
    {"gain", kGainCommands, &BremIc::SetGain},
    {"white balance", kWhiteBalanceCommands, &BremIc::SetWhiteBalance},
    {"enhance", kEnhanceCommands, &BremIc::SetEnhance},
    {"gamma", kGammaCommands, &BremIc::SetGamma},
    {"chroma", kChromaCommands, &BremIc::SetChroma},
};

TEST_F(KivFrameTest, EachImageCommandGivesThePipelinesPixelsAndItsCheckMark) {
    const std::string path = Write("menu.cm8", SmallRecording());
    CKivDoc* doc = OpenKiv(path);
    ASSERT_NE(doc, nullptr) << Boxes();
    // One fixed frame is used throughout, so only the colour settings differ between the
    // document's picture and reference.Convert(2).
    doc->SetCurrentFrame(2, TRUE);
    ReferencePipeline reference(path);
    // Neither the document nor the reference is reset between commands; both build up the same
    // settings, and each comparison holds only while both apply a command the same way.
    for (const MenuGroup& group : kMenuGroups) {
        for (const KivSettingCommand& command : group.commands) {
            SCOPED_TRACE(std::string(group.name) + " " + std::to_string(command.value));
            ASSERT_TRUE(IsEnabled(command.id));
            Command(command.id);
            (reference.Pipeline().*group.set)(command.value);
            EXPECT_TRUE(Shown(doc) == reference.Convert(2));
            // Within a group the check marks work like radio buttons: the command just given reads
            // 1 and each of its siblings reads 0.
            for (const KivSettingCommand& other : group.commands)
                EXPECT_EQ(CheckOf(other.id), other.id == command.id ? 1 : 0) << other.id;
        }
    }
    // The chroma commands write their value into the chroma field; the last was 200 per cent.
    EXPECT_STREQ(Field(IDC_CTRL_CHROMA), "200");
    EXPECT_TRUE(boxes.empty()) << Boxes();
}

// A setting changed mid-play reaches the frames drawn after it. Looping keeps the play from
// running out before a new frame shows, and Convert/Save is off only while playing.
TEST_F(KivFrameTest, WhilePlayingACommandChangesTheNextFrames) {
    const std::string path = Write("playing.cm8", SmallRecording());
    CKivDoc* doc = OpenKiv(path);
    ASSERT_NE(doc, nullptr) << Boxes();
    doc->SetLoopPlay(TRUE);
    Bar()->SetPlaySpeed(24);
    Command(ID_PLAY_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return doc->IsPlaying(); }));
    EXPECT_FALSE(IsEnabled(ID_FILE_CONVERT_SAVE));
    Command(ID_IMAGE_GAMMA_HIGH);
    EXPECT_EQ(doc->GetGamma(), 4);
    const long shownAtChange = doc->GetCurrentFrame();
    // Waiting for the frame number to move makes sure at least one frame was made after the gamma
    // change before the picture is compared.
    ASSERT_TRUE(PumpUntil([&] { return doc->GetCurrentFrame() != shownAtChange; }));
    Command(ID_PLAY_STOP);
    ASSERT_TRUE(PumpUntil([&] { return !doc->IsPlaying(); }));
    EXPECT_TRUE(IsEnabled(ID_FILE_CONVERT_SAVE));
    ReferencePipeline reference(path);
    reference.Pipeline().SetGamma(4);
    EXPECT_TRUE(Shown(doc) == reference.Convert(doc->GetCurrentFrame()));
}

// Each field takes a value at its range's edge (chroma 150, brightness -200, contrast 6400) and
// turns away values beyond it or text that is no number; a refused entry leaves the document as it
// was and writes the current value back into the field.
TEST_F(KivFrameTest, ColourFieldsApplyInRangeAndPutTheCurrentValueBackOtherwise) {
    const std::string path = Write("fields.cm8", SmallRecording());
    CKivDoc* doc = OpenKiv(path);
    ASSERT_NE(doc, nullptr) << Boxes();
    ReferencePipeline reference(path);
    // Activation shows the document's values.
    EXPECT_STREQ(Field(IDC_CTRL_BRIGHTNESS), "0");
    EXPECT_STREQ(Field(IDC_CTRL_CONTRAST), "100");
    // The chroma the pipeline starts with for this recording, which the document and the field are
    // expected to show before any change.
    const std::string recorded = std::to_string(reference.Pipeline().Chroma());
    EXPECT_EQ(doc->GetChroma(), reference.Pipeline().Chroma());
    EXPECT_STREQ(Field(IDC_CTRL_CHROMA), recorded.c_str());

    TypeIntoField(IDC_CTRL_CHROMA, "300");
    EXPECT_STREQ(Field(IDC_CTRL_CHROMA), recorded.c_str());
    EXPECT_EQ(doc->GetChroma(), reference.Pipeline().Chroma());
    TypeIntoField(IDC_CTRL_CHROMA, "150");
    EXPECT_EQ(doc->GetChroma(), 150);
    reference.Pipeline().SetChroma(150);
    EXPECT_TRUE(Shown(doc) == reference.Convert(-3));
    // A typed value that matches a menu entry also moves that entry's check mark.
    EXPECT_EQ(CheckOf(ID_IMAGE_CHROMA_150), 1);

    TypeIntoField(IDC_CTRL_BRIGHTNESS, "-250");
    EXPECT_STREQ(Field(IDC_CTRL_BRIGHTNESS), "0");
    TypeIntoField(IDC_CTRL_BRIGHTNESS, "-200");
    EXPECT_EQ(doc->GetBrightness(), -200);
    reference.Pipeline().SetBrightness(-200);
    EXPECT_TRUE(Shown(doc) == reference.Convert(-3));

    // One past the accepted 6400, so it is refused and the field goes back to 100.
    TypeIntoField(IDC_CTRL_CONTRAST, "6401");
    EXPECT_STREQ(Field(IDC_CTRL_CONTRAST), "100");
    TypeIntoField(IDC_CTRL_CONTRAST, "many");
    EXPECT_STREQ(Field(IDC_CTRL_CONTRAST), "100");
    EXPECT_EQ(doc->GetContrast(), 100);
    TypeIntoField(IDC_CTRL_CONTRAST, "6400");
    EXPECT_EQ(doc->GetContrast(), 6400);
    reference.Pipeline().SetContrast(6400);
    EXPECT_TRUE(Shown(doc) == reference.Convert(-3));
    EXPECT_TRUE(boxes.empty()) << Boxes();
}

// The fields show the active window's values. A window whose reload failed shows them empty and
// disabled, even when activated straight after a window that has values.
TEST_F(KivFrameTest, TheFieldsFollowTheActiveWindow) {
    CKivDoc* first = OpenKiv(Write("first.cm8", SmallRecording()));
    ASSERT_NE(first, nullptr) << Boxes();
    TypeIntoField(IDC_CTRL_CONTRAST, "250");
    ASSERT_EQ(first->GetContrast(), 250);
    const std::string secondPath = Write("second.cm8", SmallRecording());
    CKivDoc* second = OpenKiv(secondPath);
    ASSERT_NE(second, nullptr) << Boxes();
    EXPECT_STREQ(Field(IDC_CTRL_CONTRAST), "100");
    KivFrameOf(first)->MDIActivate();
    Pump();
    EXPECT_STREQ(Field(IDC_CTRL_CONTRAST), "250");
    EXPECT_EQ(second->GetContrast(), 100);
    // A recording that could not be read again has no settings: its window shows and takes none.
    KivFrameOf(second)->MDIActivate();
    Pump();
    // Removing the file makes the next reload fail, which leaves the second document without an
    // open source.
    std::remove(secondPath.c_str());
    KivFrameOf(second)->SendMessage(WM_COMMAND, ID_IMAGE_RELOAD);
    Pump();
    ASSERT_FALSE(second->IsSourceOpen());
    for (int id : {IDC_CTRL_BRIGHTNESS, IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA}) {
        EXPECT_STREQ(Field(id), "") << id;
        EXPECT_FALSE(Bar()->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    KivFrameOf(first)->MDIActivate();
    Pump();
    KivFrameOf(second)->MDIActivate();
    Pump();
    EXPECT_STREQ(Field(IDC_CTRL_CONTRAST), "") << "the first window's contrast shows for the second";
    EXPECT_FALSE(Bar()->GetDlgItem(IDC_CTRL_CONTRAST)->IsWindowEnabled());
}

// Enter in a bar field is eaten before it can act: the zoom typed as 400 still shows as 100.
// Escape is passed on, so the frame's PreTranslateMessage returns false.
TEST_F(KivFrameTest, EnterIsConsumedAndEscapeIsTheFrameworks) {
    CKivDoc* doc = OpenKiv(Write("keys.cm8", SmallRecording()));
    ASSERT_NE(doc, nullptr) << Boxes();
    CKivChildFrame* frame = KivFrameOf(doc);
    ASSERT_NE(frame, nullptr);
    Bar()->SetDlgItemText(IDC_CTRL_ZOOM, "400");
    Bar()->GetDlgItem(IDC_CTRL_ZOOM)->SetFocus();
    MSG enter{};
    enter.hwnd = Bar()->GetDlgItem(IDC_CTRL_ZOOM)->GetSafeHwnd();
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_TRUE(frame->PreTranslateMessage(&enter));
    // Also on its way through the control bar, which takes its fields' Enter.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &enter));
    EXPECT_EQ(KivViewOf(doc)->GetZoomPercentShown(), 100);
    MSG escape = enter;
    escape.wParam = VK_ESCAPE;
    EXPECT_FALSE(frame->PreTranslateMessage(&escape));
}

TEST_F(KivFrameTest, TheWindowsCommandsAreEnabledForARawRecording) {
    CKivDoc* doc = OpenKiv(Write("enable.cm8", SmallRecording()));
    ASSERT_NE(doc, nullptr) << Boxes();
    EXPECT_TRUE(IsEnabled(ID_IMAGE_RELOAD));
    EXPECT_TRUE(IsEnabled(ID_FILE_CONVERT_SAVE));
    EXPECT_TRUE(IsEnabled(ID_IMAGE_WB_MANUAL));
    EXPECT_EQ(CheckOf(ID_IMAGE_WB_MANUAL), 0);
    EXPECT_TRUE(IsEnabled(ID_FRAME_RATE));
    // The menu carries the Image popup before Playback.
    const std::vector<AFX_MENU_ITEM>* menu = AfxFindMenu(IDR_KIVTYPE);
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->size(), 4u);
    EXPECT_STREQ((*menu)[2].text, "&Image");
    EXPECT_STREQ((*menu)[3].text, "&Playback");
}

} // namespace
