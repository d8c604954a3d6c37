// Synchronised playback in the program as a user starts it, with the real servers: recordings whose
// frames cannot all be read and a movie none of whose frames can, played together with -SPlay and
// -SLPlay, tell each failing frame once, stop and let the program close, naming the file and frame;
// steps go one frame of the common axis on from T0 and from a typed frame; playback stops at a play end
// given on the command line, typed frames and play begins are taken, the Window menu arranges and
// switches the windows and the colour fields speak for the one in front; closing one of the windows
// that play together leaves the control bar speaking for the axis. Run under Xvfb when there is one
// (else off screen).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>

#include "KivIc/App/WqLinkApp.h"
#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Bars/DlgBarImgList.h"
#include "KivIc/Documents/KivDoc.h"
#include "KivIc/Main/MainFrame.h"
#include "KivIc/Playback/PlaybackIds.h"
#include "afx/afx_test_app.h"
#include "afx_core/temp_dir.h"
#include "platform/afx/app/msgbox.h"
#include "platform/win32/command_line.h"
#include "tests/kivic_app/recording_program.h"
#include "tests/support/program_probe.h"
#include "tests/support/program_shot.h"
#include "tools/aviblocks/aviblocks_riff.h"

namespace {

using namespace rectest;

// The frame number a generated recording's picture carries in its top rows (40 blocks: 32 bits of the
// number and a check byte), read from the document's display bitmap as the screen shows it; nothing
// when the picture carries no valid number.
std::optional<long> ShownFrameNumber(CVesloDoc* doc) {
    BITMAP info{};
    const std::vector<BYTE> pixels = DisplayPixels(doc, info);
    if (pixels.empty() || info.bmWidth < 40 || info.bmHeight < 4)
        return std::nullopt;
    const int block = info.bmWidth / 40;
    std::uint64_t bits = 0;
    for (int i = 0; i < 40; ++i) {
        const BYTE* p = pixels.data() + 4 * (static_cast<size_t>(info.bmWidth) + i * block + block / 2);
        bits = bits << 1 | ((p[0] + p[1] + p[2]) / 3 > 128 ? 1u : 0u);
    }
    const auto number = static_cast<std::uint32_t>(bits >> 8);
    const auto check =
        static_cast<std::uint8_t>((number >> 24) ^ (number >> 16) ^ (number >> 8) ^ number ^ 0xA5u);
    if (check != static_cast<std::uint8_t>(bits))
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// Types the text into a field of the control bar and presses Enter, as the user does.
void Type(CMainFrame* main, UINT id, const char* text) {
    auto* edit = qobject_cast<QLineEdit*>(main->GetCtrlBar()->GetDlgItem(static_cast<int>(id))->GetWidget());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

CString FieldText(CMainFrame* main, UINT id) {
    CString text;
    main->GetCtrlBar()->GetDlgItemText(static_cast<int>(id), text);
    return text;
}

// Watches synchronised playback of a recording that cannot read its frames: it must stop by itself.
class DamagedProbe : public ProgramProbe {
public:
    DamagedProbe(CWqLinkApp& app, std::string shotName)
        : ProgramProbe(app), m_shotName(std::move(shotName)) {}

    bool played = false;
    bool stopped = false;

private:
    void Tick() override {
        CMainFrame* main = m_app.GetMainFrame();
        if (main == nullptr)
            return;
        played = played || main->IsSyncPlaying();
        if (!played && Elapsed() < 15.0)
            return;
        if (main->IsSyncPlaying() && Elapsed() < 15.0)
            return;
        // Stopped (or still playing after 15 s): a little longer, so a playback that goes on shows.
        if (m_stoppedAt < 0.0)
            m_stoppedAt = Elapsed();
        if (Elapsed() < m_stoppedAt + 1.0)
            return;
        stopped = !main->IsSyncPlaying();
        KeepScreenshot(main->GetWidget(), m_shotName);
        Close(main);
    }

    std::string m_shotName;
    double m_stoppedAt = -1.0;
};

// Stops synchronised playback of two recordings, goes to T0 and steps forward, then types a frame number
// and steps on, noting after each move the frame field and the frame each picture shows.
class StepProbe : public ProgramProbe {
public:
    explicit StepProbe(CWqLinkApp& app) : ProgramProbe(app) {}

    struct Shown {
        CString field;
        std::optional<long> fast;
        std::optional<long> slow;
    };
    std::vector<Shown> steps;

private:
    void Tick() override {
        CMainFrame* main = m_app.GetMainFrame();
        if (main == nullptr)
            return;
        if (m_phase == 0) { // -SPlay plays; Stop, then T0
            if (!main->IsSyncPlaying() && Elapsed() < 15.0)
                return;
            main->SendMessage(WM_COMMAND, ID_SYNC_STOP);
            m_phase = 1;
            return;
        }
        if (m_phase == 1) {
            if (main->IsSyncPlaying())
                return;
            m_phase = 2;
            return Move(main, ID_SYNC_SEEK_T0, 0);
        }
        CVesloDoc* fast = nullptr;
        CVesloDoc* slow = nullptr;
        for (POSITION pos = m_app.GetFirstDocTemplatePosition(); pos != nullptr;) {
            CDocTemplate* docTemplate = m_app.GetNextDocTemplate(pos);
            for (POSITION d = docTemplate->GetFirstDocPosition(); d != nullptr;) {
                auto* doc = static_cast<CVesloDoc*>(docTemplate->GetNextDoc(d));
                (doc->GetFrameRate() == 1000 ? fast : slow) = doc;
            }
        }
        if (fast == nullptr || slow == nullptr) {
            Fail("the two recordings did not open");
            return Close(main);
        }
        // Each move is taken once the field and the faster recording are at the frame it should reach (the
        // field shows a typed number at once, the recording once it has moved), or after 3 s without.
        CString awaited;
        awaited.Format("%+06ld", m_awaited);
        if ((FieldText(main, IDC_CTRL_FRAME) != awaited || fast->GetCurrentFrame() != m_awaited) &&
            Elapsed() < m_movedAt + 3.0)
            return;
        steps.push_back({FieldText(main, IDC_CTRL_FRAME), ShownFrameNumber(fast), ShownFrameNumber(slow)});
        switch (m_phase++) {
        case 2: // T0, then four steps
        case 3:
        case 4:
        case 5:
            return Move(main, ID_SYNC_STEP_FORWARD, m_phase - 2);
        case 6: // a frame number typed into the field, then a step
            KeepScreenshot(main->GetWidget(),
                           "kivic_sync_steps_" + QGuiApplication::platformName().toStdString() + ".png");
            m_awaited = 10;
            m_movedAt = Elapsed();
            return Type(main, IDC_CTRL_FRAME, "10");
        case 7:
            return Move(main, ID_SYNC_STEP_FORWARD, 11);
        default:
            return Close(main);
        }
    }

    void Move(CMainFrame* main, UINT command, long awaited) {
        m_awaited = awaited;
        m_movedAt = Elapsed();
        main->SendMessage(WM_COMMAND, command);
    }

    int m_phase = 0;
    long m_awaited = 0;
    double m_movedAt = 0.0;
};

// Plays two recordings synchronised over a play range given on the command line and watches where it
// stops; then, each window on its own, types a frame number and a play begin into the control bar,
// cascades the windows, switches between them with the Window menu, plays them together again, brings
// the other one to the front (the colour fields then speak for it) and closes them while they play.
class RangeProbe : public ProgramProbe {
public:
    explicit RangeProbe(CWqLinkApp& app) : ProgramProbe(app) {}

    bool played = false;
    long stoppedAt = 0;                // the recording's frame
    std::optional<long> pictureAtStop; // the frame its picture shows
    CString fieldAtStop;
    long typedFrame = 0;
    std::optional<long> pictureAfterTyping;
    CString fieldAfterTyping;
    long playBeginAfterTyping = 0;
    CString beginFieldAfterTyping;
    std::vector<QRect> cascaded;
    // The windows the Window menu lists, each time it opened.
    std::vector<std::vector<std::string>> windowLists;
    bool playedAgain = false;
    // The chroma field, and the chroma of the window brought to the front while they play together.
    CString chromaFieldInSync = "not seen";
    CString chromaInSync;
    CString frameFieldAfterClosing = "not seen";
    bool syncModeAfterClosing = true;

private:
    CVesloDoc* First() {
        CVesloDoc* first = nullptr;
        ForEachDoc([&first](CVesloDoc* doc) {
            if (first == nullptr && doc->GetRecordBegin() < 0)
                first = doc;
        });
        return first;
    }
    template <class F> void ForEachDoc(F f) {
        for (POSITION pos = m_app.GetFirstDocTemplatePosition(); pos != nullptr;) {
            CDocTemplate* docTemplate = m_app.GetNextDocTemplate(pos);
            for (POSITION d = docTemplate->GetFirstDocPosition(); d != nullptr;)
                f(static_cast<CVesloDoc*>(docTemplate->GetNextDoc(d)));
        }
    }
    void OpenWindowMenu(CMainFrame* main) {
        auto* window = qobject_cast<QMainWindow*>(main->GetWidget());
        for (QAction* action : window->menuBar()->actions()) {
            if (action->text() == "&Window")
                m_windowMenu = action->menu();
        }
        if (m_windowMenu == nullptr)
            return Fail("the menu has no Window popup");
        const QRect place = window->menuBar()->actionGeometry(m_windowMenu->menuAction());
        m_windowMenu->popup(window->menuBar()->mapToGlobal(place.bottomLeft()));
    }
    void Tick() override {
        CMainFrame* main = m_app.GetMainFrame();
        if (main == nullptr)
            return;
        CVesloDoc* doc = First();
        switch (m_phase) {
        case 0: // synchronised playback runs, and stops by itself at the end of the range
            played = played || main->IsSyncPlaying();
            if ((!played || main->IsSyncPlaying()) && Elapsed() < 20.0)
                return;
            if (--m_wait > 0)
                return;
            if (doc == nullptr) {
                Fail("the recording did not open");
                return Close(main);
            }
            stoppedAt = doc->GetCurrentFrame();
            pictureAtStop = ShownFrameNumber(doc);
            fieldAtStop = FieldText(main, IDC_CTRL_FRAME);
            KeepScreenshot(main->GetWidget(),
                           "kivic_sync_range_end_" + QGuiApplication::platformName().toStdString() + ".png");
            main->SendMessage(WM_COMMAND, ID_SYNC_MODE);
            doc->ActivateFirstView();
            m_phase = 1;
            m_wait = 4;
            return;
        case 1: // a frame number typed into the frame field
            if (--m_wait > 0)
                return;
            Type(main, IDC_CTRL_FRAME, "25");
            m_phase = 2;
            m_wait = 4;
            return;
        case 2: // and a play begin typed into its field
            if (--m_wait > 0)
                return;
            typedFrame = doc->GetCurrentFrame();
            pictureAfterTyping = ShownFrameNumber(doc);
            fieldAfterTyping = FieldText(main, IDC_CTRL_FRAME);
            Type(main, IDC_CTRL_PLAYBEGIN, "-3");
            m_phase = 3;
            m_wait = 4;
            return;
        case 3:
            if (--m_wait > 0)
                return;
            playBeginAfterTyping = doc->GetPlayBegin();
            beginFieldAfterTyping = FieldText(main, IDC_CTRL_PLAYBEGIN);
            KeepScreenshot(main->GetWidget(),
                           "kivic_typed_frame_" + QGuiApplication::platformName().toStdString() + ".png");
            main->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE);
            m_phase = 4;
            m_wait = 4;
            return;
        case 4: { // cascaded: each window as large as the area leaves it, not its title bar alone
            if (--m_wait > 0)
                return;
            const QRect area = main->GetMdiArea()->viewport()->rect();
            for (QMdiSubWindow* sub : main->GetMdiArea()->subWindowList()) {
                cascaded.push_back(sub->geometry());
                if (!area.contains(sub->geometry()) || sub->width() < area.width() / 2 ||
                    sub->height() < area.height() / 2)
                    Fail("a cascaded window has " + std::to_string(sub->width()) + " x " +
                         std::to_string(sub->height()) + " of an area of " + std::to_string(area.width()) +
                         " x " + std::to_string(area.height()));
            }
            // The active window in front, stepped below the others, so their title bars show.
            const QMdiSubWindow* active = main->MDIGetActive()->GetSubWindow();
            for (QMdiSubWindow* sub : main->GetMdiArea()->subWindowList()) {
                if (sub != active && sub->y() >= active->y())
                    Fail("the active window covers the title bar of another");
            }
            KeepScreenshot(main->GetWidget(),
                           "kivic_cascade_" + QGuiApplication::platformName().toStdString() + ".png");
            OpenWindowMenu(main);
            m_phase = 5;
            m_wait = 6;
            return;
        }
        case 5: // the Window menu lists the windows, the active one checked; the other one is chosen
        case 6: {
            if (--m_wait > 0)
                return;
            std::vector<std::string> listed;
            QAction* other = nullptr;
            for (QAction* action : m_windowMenu->actions()) {
                if (action->isSeparator() || action->text() == "&Tile" || action->text() == "&Cascade")
                    continue;
                listed.push_back(action->text().toStdString() + (action->isChecked() ? " (checked)" : ""));
                if (!action->isChecked())
                    other = action;
            }
            windowLists.push_back(listed);
            if (m_phase == 5)
                KeepScreenshot(main->GetWidget(),
                               "kivic_window_menu_" + QGuiApplication::platformName().toStdString() + ".png");
            m_windowMenu->hide();
            if (m_phase == 6) {
                // Played together once more, and every window closes while they play.
                main->SendMessage(WM_COMMAND, ID_SYNC_MODE);
                main->SendMessage(WM_COMMAND, ID_SYNC_PLAY);
                m_phase = 7;
                m_wait = 6;
                return;
            }
            if (other != nullptr)
                other->trigger();
            OpenWindowMenu(main);
            m_phase = 6;
            m_wait = 6;
            return;
        }
        case 7: // the other window comes to the front while they play together
            if (--m_wait > 0)
                return;
            playedAgain = main->IsSyncPlaying();
            doc->ActivateFirstView();
            m_phase = 9;
            m_wait = 4;
            return;
        case 9: // its colour shows in the bar; every window closes while they play
            if (--m_wait > 0)
                return;
            chromaFieldInSync = FieldText(main, IDC_CTRL_CHROMA);
            chromaInSync.Format("%d", static_cast<int>(static_cast<CKivDoc*>(doc)->GetChroma()));
            m_app.CloseAllDocuments(FALSE);
            m_phase = 8;
            m_wait = 10;
            return;
        case 8: { // nothing plays on: the bar speaks for no recording
            if (--m_wait > 0)
                return;
            frameFieldAfterClosing = FieldText(main, IDC_CTRL_FRAME);
            syncModeAfterClosing = main->IsSyncMode() || main->IsSyncPlaying();
            KeepScreenshot(main->GetWidget(),
                           "kivic_sync_closed_" + QGuiApplication::platformName().toStdString() + ".png");
            return Close(main);
        }
        default:
            return;
        }
    }

    int m_phase = 0;
    int m_wait = 6;
    QMenu* m_windowMenu = nullptr;
};

// Three recordings play together (-wt -SLPlay), one of them numbered past 99999; the active window
// closes with Ctrl+F4. The bar goes on speaking for the axis, through Stop, a click into a remaining
// window and the mode going off and on; and each frame field shows its whole text.
class SyncCloseOneProbe : public ProgramProbe {
public:
    explicit SyncCloseOneProbe(CWqLinkApp& app) : ProgramProbe(app) {}

    bool played = false;
    int windowsLeft = -1;

private:
    void Tick() override {
        CMainFrame* main = m_app.GetMainFrame();
        if (main == nullptr || (m_phase == 0 && !(played = main->IsSyncPlaying()) && Elapsed() < 20.0))
            return;
        if (m_phase == 0) // the main window has the keyboard, as the user's
            main->GetWidget()->activateWindow();
        if (--m_wait > 0)
            return;
        m_wait = 6;
        if (!played)
            return Close(main);
        CheckBar(main, std::to_string(m_phase));
        switch (m_phase++) {
        case 0: // playing
            return QTest::keyClick(main->GetWidget(), Qt::Key_F4, Qt::ControlModifier);
        case 1: { // one window closed
            windowsLeft = main->GetImgListBar()->GetItemCount();
            KeepScreenshot(main->GetWidget(),
                           "kivic_sync_one_closed_" + QGuiApplication::platformName().toStdString() + ".png");
            main->SendMessage(WM_COMMAND, ID_SYNC_STOP);
            QWidget* view = main->MDIGetActive()->GetActiveView()->GetWidget();
            return Click(view, view->rect().center());
        }
        case 2: // stopped, another window clicked
            main->SendMessage(WM_COMMAND, ID_SYNC_MODE);
            return (void)main->SendMessage(WM_COMMAND, ID_SYNC_MODE);
        default: // the mode off and on
            return Close(main);
        }
    }

    // The frame and play-range fields show the axis, whole at their font, as does the widest frame
    // number; the slider, the speed and its spin take input; no two controls of the bar overlap.
    void CheckBar(CMainFrame* main, const std::string& phase) {
        CCtrlBar* bar = main->GetCtrlBar();
        const std::pair<UINT, long> fields[] = {
            {IDC_CTRL_FRAME, bar->GetFrame()},
            {IDC_CTRL_PLAYBEGIN, main->SyncFrameAt(main->GetSyncAxis().begin)},
            {IDC_CTRL_PLAYEND, main->SyncFrameAt(main->GetSyncAxis().end)}};
        for (const auto& [id, frame] : fields) {
            auto* edit = qobject_cast<QLineEdit*>(bar->GetDlgItem(static_cast<int>(id))->GetWidget());
            QStyleOptionFrame option;
            option.initFrom(edit);
            option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
            // A line edit keeps two pixels clear on each side of its text.
            const int room =
                edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 4;
            const QString widest = CCtrlBar::FormatFrame(INT32_MIN).GetString();
            if (edit->text() != CCtrlBar::FormatFrame(frame).GetString() || !edit->isEnabled() ||
                edit->fontMetrics().horizontalAdvance(edit->text()) > room ||
                edit->fontMetrics().horizontalAdvance(widest) > room)
                Fail("phase " + phase + ": field " + std::to_string(id) + " shows \"" +
                     edit->text().toStdString() + "\" for frame " + std::to_string(frame) +
                     (edit->isEnabled() ? "" : ", disabled,") + " in " + std::to_string(room) + " pixels");
        }
        if (!bar->GetSlider().GetEnabled() || !bar->GetDlgItem(IDC_CTRL_SPEED)->IsWindowEnabled() ||
            !bar->GetSpeedSpin().IsWindowEnabled())
            Fail("phase " + phase + ": the slider, the speed or its spin takes no input");
        const QList<QWidget*> controls = bar->GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* a : controls) {
            for (QWidget* b : controls) {
                if (a < b && a->isVisible() && b->isVisible() && a->geometry().intersects(b->geometry()))
                    Fail("phase " + phase + ": two controls of the bar overlap at x " +
                         std::to_string(b->x()));
            }
        }
    }

    int m_phase = 0;
    int m_wait = 6;
};

} // namespace

TEST(KivIcRecordingProgram, RecordingsThatCannotBeReadStopSynchronisedPlaybackTellingEachFrameOnce) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;

    // The header counts a million frames; the file holds three.
    cm8::Recording rec;
    rec.width = 160;
    rec.height = 120;
    rec.frames = 3;
    rec.numFrames = 1000000;
    rec.rate = 100;
    const std::string raw = dir.Path("cut.cm8");
    ASSERT_TRUE(cm8::WriteRecording(raw, rec, error)) << error;
    // A recording-system movie none of whose frames decodes: the first one already fails.
    aviblocks::AviDescription damaged;
    damaged.width = 64;
    damaged.height = 48;
    damaged.samples.assign(4, std::string(300, '\x5A'));
    const std::string movie = dir.Path("damaged.avi");
    ASSERT_TRUE(aviblocks::WriteAviFile(movie, damaged, nullptr, &error)) << error;
    // Not the folder a test before left behind, which may be gone.
    std::filesystem::current_path(std::filesystem::path(raw).parent_path());

    AfxEnsureQtApp();
    // Each failing frame is told once: the movie's first frame fails as it opens and again as the
    // recordings go to the axis's begin, and playing fails on the next one.
    const struct {
        std::string path;
        std::string name;
        const char* option;
        std::vector<long> failing;
    } runs[] = {{raw, "damaged", "-SPlay", {3}},
                {raw, "damaged", "-SLPlay", {3}},
                {movie, "damaged_avi", "-SPlay", {0, 1}},
                {movie, "damaged_avi", "-SLPlay", {0, 1}}};
    for (const auto& run : runs) {
        const char* option = run.option;
        SCOPED_TRACE(run.name + option);
        MessageBoxRecorder boxes;
        SetCommandLineArgs({"KivIc", run.path, option});
        {
            CWqLinkApp app;
            DamagedProbe probe(app, "kivic_" + run.name + option + "_" +
                                        QGuiApplication::platformName().toStdString() + ".png");
            QTimer::singleShot(0, [&probe] { probe.Start(50); });
            app.Run();
            for (const std::string& failure : probe.failures)
                ADD_FAILURE() << failure;
            EXPECT_TRUE(probe.played) << "synchronised playback did not start";
            EXPECT_TRUE(probe.stopped) << "synchronised playback went on past the frames it cannot read";
            std::printf("REPORT %s%s: %zu message(s); screenshot %s\n", run.name.c_str(), option,
                        boxes.texts.size(), probe.shot.c_str());
        }
        std::vector<std::string> told;
        for (const std::string& text : boxes.texts)
            told.push_back(text.substr(0, text.find('\n')));
        std::vector<std::string> expected;
        for (long frame : run.failing)
            expected.push_back("Can't read frame " + std::to_string(frame) + " of " + run.path);
        EXPECT_EQ(told, expected);
    }
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}

// 1000 frames per second from frame -200 with 300 from frame -100: the axis begins at -1/3 s, between two
// of its steps of 1 ms from T0. A step moves by exactly one step from where T0 or a typed frame put it.
TEST(KivIcRecordingProgram, SynchronisedStepsGoOneFrameOnFromT0AndATypedFrame) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;
    cm8::Recording rec;
    rec.width = 160;
    rec.height = 80;
    rec.frames = 1200;
    rec.begin = -200;
    rec.rate = 1000;
    ASSERT_TRUE(cm8::WriteRecording(dir.Path("fast.cm8"), rec, error)) << error;
    rec.frames = 400;
    rec.begin = -100;
    rec.rate = 300;
    ASSERT_TRUE(cm8::WriteRecording(dir.Path("slow.cm8"), rec, error)) << error;
    std::filesystem::current_path(dir.Path(""));

    AfxEnsureQtApp();
    MessageBoxRecorder boxes;
    SetCommandLineArgs({"KivIc", "fast.cm8", "slow.cm8", "-SPlay"});
    CWqLinkApp app;
    StepProbe probe(app);
    QTimer::singleShot(0, [&probe] { probe.Start(50); });
    app.Run();

    for (const std::string& failure : probe.failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    // T0 and four steps (the slower picture changes at 1/300 s), 10 typed and a step.
    const struct {
        const char* field;
        long fast;
        long slow;
    } expected[] = {{"+00000", 0, 0}, {"+00001", 1, 0},  {"+00002", 2, 0}, {"+00003", 3, 0},
                    {"+00004", 4, 1}, {"+00010", 10, 3}, {"+00011", 11, 3}};
    ASSERT_EQ(probe.steps.size(), std::size(expected));
    for (std::size_t i = 0; i < probe.steps.size(); ++i) {
        const StepProbe::Shown& shown = probe.steps[i];
        std::printf("REPORT move %zu: field %s, pictures %ld and %ld\n", i, shown.field.GetString(),
                    shown.fast.value_or(-999), shown.slow.value_or(-999));
        EXPECT_STREQ(shown.field, expected[i].field) << "move " << i;
        EXPECT_EQ(shown.fast, std::optional<long>(expected[i].fast)) << "move " << i;
        EXPECT_EQ(shown.slow, std::optional<long>(expected[i].slow)) << "move " << i;
    }
    std::printf("REPORT screenshot %s\n", probe.shot.c_str());
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}

TEST(KivIcRecordingProgram,
     SynchronisedPlaybackStopsAtItsPlayEndTypedFramesAreTakenAndTheWindowMenuArranges) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;
    // Frames -5 to 54 at 1000 frames per second, and 0 to 19 at 500: one axis of 1000 frames per second.
    // The first recorded with chroma 50, the second with 100.
    ASSERT_TRUE(WriteTestRecording(dir.Path("fast.cm8"), 60, -5, error, 1000, 3)) << error;
    ASSERT_TRUE(WriteTestRecording(dir.Path("s&low.cm8"), 20, 0, error)) << error;
    std::filesystem::current_path(dir.Path(""));

    AfxEnsureQtApp();
    MessageBoxRecorder boxes;
    SetCommandLineArgs({"KivIc", "fast.cm8", "s&low.cm8", "-SPlay", "-SetRange", "10", "16"});
    CWqLinkApp app;
    RangeProbe probe(app);
    QTimer::singleShot(0, [&probe] { probe.Start(50); });
    app.Run();

    for (const std::string& failure : probe.failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_TRUE(probe.played) << "synchronised playback did not start";
    // Stopped at the end of the play range: the picture, the recording and the bar all at frame 16.
    EXPECT_EQ(probe.stoppedAt, 16);
    EXPECT_EQ(probe.pictureAtStop, std::optional<long>(16));
    EXPECT_STREQ(probe.fieldAtStop, "+00016");
    // The typed frame is shown, and the typed play begin holds.
    EXPECT_EQ(probe.typedFrame, 25);
    EXPECT_EQ(probe.pictureAfterTyping, std::optional<long>(25));
    EXPECT_STREQ(probe.fieldAfterTyping, "+00025");
    EXPECT_EQ(probe.playBeginAfterTyping, -3);
    EXPECT_STREQ(probe.beginFieldAfterTyping, "-00003");
    ASSERT_EQ(probe.cascaded.size(), 2u);
    EXPECT_NE(probe.cascaded[0].topLeft(), probe.cascaded[1].topLeft()) << "the windows are not stepped";
    // The Window menu lists both windows in the order they opened (an ampersand of a title shown as it
    // is); choosing the other one activates it.
    using List = std::vector<std::string>;
    // Closing every window while they play together ends it: no frame number goes on counting.
    EXPECT_TRUE(probe.playedAgain);
    EXPECT_STREQ(probe.chromaFieldInSync, probe.chromaInSync)
        << "the chroma field shows another window's chroma than the active one's";
    EXPECT_STREQ(probe.frameFieldAfterClosing, "");
    EXPECT_FALSE(probe.syncModeAfterClosing) << "synchronised playback goes on without a recording";
    EXPECT_EQ(probe.windowLists,
              (std::vector<List>{{"&1 fast (checked)", "&2 s&&low"}, {"&1 fast", "&2 s&&low (checked)"}}));
    std::printf(
        "REPORT stopped at frame %ld, picture %ld, field %s; typed 25: frame %ld, picture %ld, field %s; "
        "screenshot %s\n",
        probe.stoppedAt, probe.pictureAtStop.value_or(-999), probe.fieldAtStop.GetString(), probe.typedFrame,
        probe.pictureAfterTyping.value_or(-999), probe.fieldAfterTyping.GetString(), probe.shot.c_str());
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}

TEST(KivIcRecordingProgram, ClosingOneOfTheWindowsPlayingTogetherLeavesTheBarTheAxisWithWholeFrameNumbers) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;
    // One axis of 1000 frames per second from frame -5 to 200038 (the third's 100019 at 500).
    ASSERT_TRUE(WriteTestRecording(dir.Path("fast.cm8"), 60, -5, error, 1000)) << error;
    ASSERT_TRUE(WriteTestRecording(dir.Path("slow.cm8"), 20, 0, error)) << error;
    ASSERT_TRUE(WriteTestRecording(dir.Path("late.cm8"), 30, 99990, error)) << error;
    std::filesystem::current_path(dir.Path(""));

    AfxEnsureQtApp();
    MessageBoxRecorder boxes;
    SetCommandLineArgs({"KivIc", "fast.cm8", "slow.cm8", "late.cm8", "-wt", "-SLPlay"});
    CWqLinkApp app;
    SyncCloseOneProbe probe(app);
    QTimer::singleShot(0, [&probe] { probe.Start(50); });
    app.Run();

    for (const std::string& failure : probe.failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_TRUE(probe.played) << "the three recordings did not play together";
    EXPECT_EQ(probe.windowsLeft, 2) << "Ctrl+F4 did not close the active window";
    std::printf("REPORT screenshot %s\n", probe.shot.c_str());
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}
