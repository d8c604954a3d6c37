// The program as a user starts it on files of every kind it opens: a raw camera recording and a
// numbered BMP sequence named on the command line, with the real servers registered, and an AVI movie
// opened while a progress window has the focus, as a conversion opens its result. It checks that each
// opens in its own kind of window with a picture, that one window at a time shows the active title bar
// and it is the one the menus and commands act on, also after a click on another window's title bar
// or picture, that no two top-level menu items share a letter, opens the raw window's Image menu
// (screenshot while it is open), chooses +12dB from it and sees the picture brighten, then B/W and
// Reload and sees the chroma field show the recording's own chroma again, zooms out in a maximised
// window with nothing of the larger picture left around the smaller one, plays the
// recording, closes every window (the control bar then speaks for none) and closes the program. Run
// under Xvfb when there is one (else off screen).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>

#include "KivIc/App/WqLinkApp.h"
#include "KivIc/Bars/CtrlBar.h"
#include "KivIc/Bars/DlgBarImgList.h"
#include "KivIc/Documents/AviDoc.h"
#include "KivIc/Documents/BmpDoc.h"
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

namespace {

using namespace rectest;

using Clock = std::chrono::steady_clock;

// Mean of all colour channels of the document's display bitmap.
double MeanLevel(CVesloDoc* doc) {
    BITMAP info{};
    const std::vector<BYTE> pixels = DisplayPixels(doc, info);
    if (pixels.empty())
        return -1.0;
    double sum = 0.0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    return sum / (3.0 * info.bmWidth * info.bmHeight);
}

// The action of a menu (or of its submenus) whose text is the given one.
QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu() != nullptr) {
            if (QAction* found = FindAction(action->menu(), text))
                return found;
        }
    }
    return nullptr;
}

// The items of a registered menu bar, at every level, that share their mnemonic with an earlier item of
// the same menu: Alt and the letter would land on the earlier one. "Zoom &Out" and "Zoom &Original" come
// with their letters, and O steps between the two.
void SharedMnemonics(const std::vector<AFX_MENU_ITEM>& items, const std::string& path,
                     std::vector<std::string>& shared) {
    std::vector<QKeySequence> seen;
    for (const AFX_MENU_ITEM& item : items) {
        const QKeySequence key = QKeySequence::mnemonic(QString::fromUtf8(item.text.GetString()));
        if (!key.isEmpty() && item.text != "Zoom &Original") {
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                shared.push_back(path + item.text.GetString());
            seen.push_back(key);
        }
        SharedMnemonics(item.children, path + item.text.GetString() + " > ", shared);
    }
}

std::vector<std::string> SharedMnemonics(UINT menuId) {
    const std::vector<AFX_MENU_ITEM>* bar = AfxFindMenu(menuId);
    if (bar == nullptr)
        return {"menu " + std::to_string(menuId) + " is not registered"};
    std::vector<std::string> shared;
    SharedMnemonics(*bar, "", shared);
    return shared;
}

class Probe : public ProgramProbe {
public:
    Probe(CWqLinkApp& app, std::string movie) : ProgramProbe(app), m_movie(std::move(movie)) {}

    std::vector<std::string> kinds;
    double levelBefore = -1.0;
    double levelAfter = -1.0;
    long playedFrom = 0;
    long playedTo = 0;
    int zoomShown = 0;
    // The chroma field and the document's chroma after B/W and Reload.
    int chromaAfterReload = -1;
    int chromaOfReloaded = -2;
    // Pixels of the maximised view that are not background after zooming out, and the picture's own.
    long paintedAfterZoomOut = -1;
    long pictureAfterZoomOut = 0;

private:
    void Collect() {
        m_kiv = nullptr;
        m_avi = nullptr;
        m_bmp = nullptr;
        kinds.clear();
        POSITION pos = m_app.GetFirstDocTemplatePosition();
        while (pos != nullptr) {
            CDocTemplate* docTemplate = m_app.GetNextDocTemplate(pos);
            for (POSITION d = docTemplate->GetFirstDocPosition(); d != nullptr;) {
                CDocument* doc = docTemplate->GetNextDoc(d);
                kinds.push_back(doc->GetRuntimeClass()->m_lpszClassName);
                if (doc->IsKindOf(RUNTIME_CLASS(CKivDoc)))
                    m_kiv = static_cast<CKivDoc*>(doc);
                else if (doc->IsKindOf(RUNTIME_CLASS(CBmpDoc)))
                    m_bmp = static_cast<CBmpDoc*>(doc);
                else if (doc->IsKindOf(RUNTIME_CLASS(CAviDoc)))
                    m_avi = static_cast<CAviDoc*>(doc);
            }
        }
    }

    static CFrameWnd* FrameOf(CDocument* doc) {
        POSITION pos = doc->GetFirstViewPosition();
        CView* view = pos != nullptr ? doc->GetNextView(pos) : nullptr;
        return view != nullptr ? view->GetParentFrame() : nullptr;
    }

    void Tick() override {
        CMainFrame* main = m_app.GetMainFrame();
        switch (m_phase) {
        case 0: { // the three files open, each with a picture
            Collect();
            const bool all = main != nullptr && m_kiv != nullptr && m_bmp != nullptr;
            if (!all && Elapsed() < 15.0)
                return;
            if (!all) {
                Fail("the program did not open the recording and the sequence within 15 s");
                return Close(main);
            }
            CheckActive(main, FrameOf(m_bmp), "after the command line's files opened");
            for (UINT menu : MenuBars()) {
                for (const std::string& text : SharedMnemonics(menu))
                    Fail("menu bar " + std::to_string(menu) + ": \"" + text +
                         "\" repeats a letter of its menu");
            }
            // A modeless progress window takes the focus while the main window is disabled, as during
            // a conversion.
            main->EnableWindow(FALSE);
            m_progress = new QDialog(main->GetWidget(), Qt::Window);
            m_progress->setWindowTitle("Converting");
            m_progress->resize(240, 80);
            m_progress->show();
            m_progress->activateWindow();
            m_phase = 10;
            m_wait = 6;
            return;
        }
        case 10: { // the result opens while the progress window has the focus, which then closes
            if (--m_wait > 0)
                return;
            if (QApplication::activeWindow() != m_progress)
                Fail("the progress window did not take the focus");
            m_app.OpenDocumentFile(m_movie.c_str());
            m_progress->close();
            main->EnableWindow(TRUE);
            main->GetWidget()->activateWindow();
            m_phase = 11;
            m_wait = 6;
            return;
        }
        case 11: { // the result is the one active window; a click on the source's title bar
            if (--m_wait > 0)
                return;
            Collect();
            if (m_avi == nullptr || m_avi->GetFrameBitmap() == nullptr) {
                Fail("the movie did not open with a picture");
                return Close(main);
            }
            if (m_bmp->GetFrameBitmap() == nullptr)
                Fail("the sequence's frame in 5-6-5 bit fields shows no picture");
            CheckActive(main, FrameOf(m_avi), "after the movie opened behind the progress window");
            KeepScreenshot(main->GetWidget(), "kivic_activation_opened_" +
                                                  QGuiApplication::platformName().toStdString() + ".png");
            QMdiSubWindow* sub = static_cast<CMDIChildWnd*>(FrameOf(m_bmp))->GetSubWindow();
            Click(sub, QPoint(sub->width() / 2, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2));
            m_phase = 12;
            m_wait = 4;
            return;
        }
        case 12: { // the sequence is active; a click on the raw recording's picture
            if (--m_wait > 0)
                return;
            CheckActive(main, FrameOf(m_bmp), "after a click on the sequence's title bar");
            KeepScreenshot(main->GetWidget(), "kivic_activation_clicked_" +
                                                  QGuiApplication::platformName().toStdString() + ".png");
            POSITION pos = m_kiv->GetFirstViewPosition();
            CWnd* view = m_kiv->GetNextView(pos);
            Click(view->GetWidget(), view->GetWidget()->rect().center());
            m_phase = 13;
            m_wait = 4;
            return;
        }
        case 13: {
            if (--m_wait > 0)
                return;
            CheckActive(main, FrameOf(m_kiv), "after a click on the raw recording's picture");
            main->MDIActivate(FrameOf(m_kiv));
            m_phase = 1;
            return;
        }
        case 1: { // the raw window's Image menu, open
            levelBefore = MeanLevel(m_kiv);
            auto* window = qobject_cast<QMainWindow*>(main->GetWidget());
            for (QAction* action : window->menuBar()->actions()) {
                if (action->text() == "&Image")
                    m_imageMenu = action->menu();
            }
            if (m_imageMenu == nullptr) {
                Fail("the raw camera window's menu has no Image popup");
                return Close(main);
            }
            const QRect place = window->menuBar()->actionGeometry(m_imageMenu->menuAction());
            m_imageMenu->popup(window->menuBar()->mapToGlobal(place.bottomLeft()));
            m_phase = 2;
            m_wait = 6;
            return;
        }
        case 2: { // screenshot with the menu open, then +12dB from it
            if (--m_wait > 0)
                return;
            KeepScreenshot(main->GetWidget(),
                           "kivic_recordings_" + QGuiApplication::platformName().toStdString() + ".png");
            m_imageMenu->hide();
            QAction* gain = FindAction(m_imageMenu, "+&12dB");
            if (gain == nullptr || !gain->isEnabled()) {
                Fail("the Image menu offers no enabled +12dB");
                return Close(main);
            }
            gain->trigger();
            m_phase = 3;
            m_wait = 4;
            return;
        }
        case 3: { // brighter; then play
            if (--m_wait > 0)
                return;
            levelAfter = MeanLevel(m_kiv);
            // Each popup brings its check marks up to date as it opens.
            m_gainMenu = FindAction(m_imageMenu, "&Gain") != nullptr
                             ? FindAction(m_imageMenu, "&Gain")->menu()
                             : nullptr;
            if (m_gainMenu == nullptr) {
                Fail("the Image menu has no Gain popup");
                return Close(main);
            }
            m_gainMenu->popup(m_imageMenu->pos());
            m_phase = 31;
            m_wait = 4;
            return;
        }
        case 31: {
            if (--m_wait > 0)
                return;
            QAction* gain = FindAction(m_gainMenu, "+&12dB");
            QAction* none = FindAction(m_gainMenu, "+&0dB");
            if (gain == nullptr || !gain->isChecked() || none == nullptr || none->isChecked())
                Fail("the check mark of the Gain menu did not move to +12dB");
            m_gainMenu->hide();
            // Black and white, then Reload: the recording comes back with its recorded colour.
            QAction* blackWhite = FindAction(m_imageMenu, "B/W");
            QAction* reload = FindAction(m_imageMenu, "&Reload");
            if (blackWhite == nullptr || reload == nullptr) {
                Fail("the Image menu offers no B/W or no Reload");
                return Close(main);
            }
            blackWhite->trigger();
            reload->trigger();
            m_phase = 34;
            m_wait = 4;
            return;
        }
        case 34: { // the chroma field shows the reloaded recording's chroma
            if (--m_wait > 0)
                return;
            BOOL ok = FALSE;
            chromaAfterReload =
                static_cast<int>(main->GetCtrlBar()->GetDlgItemInt(IDC_CTRL_CHROMA, &ok, TRUE));
            chromaOfReloaded = m_kiv->GetChroma();
            static_cast<CMDIChildWnd*>(FrameOf(m_kiv))->GetSubWindow()->showMaximized();
            m_phase = 32;
            m_wait = 6;
            return;
        }
        case 32: // maximised, zoomed out one step
            if (--m_wait > 0)
                return;
            FrameOf(m_kiv)->SendMessage(WM_COMMAND, ID_ZOOM_OUT);
            m_phase = 33;
            m_wait = 6;
            return;
        case 33: {
            if (--m_wait > 0)
                return;
            BOOL ok = FALSE;
            zoomShown = static_cast<int>(main->GetCtrlBar()->GetDlgItemInt(IDC_CTRL_ZOOM, &ok, TRUE));
            POSITION pos = m_kiv->GetFirstViewPosition();
            CWnd* view = m_kiv->GetNextView(pos);
            const QImage shown = view->GetWidget()->grab().toImage();
            const QRgb background = shown.pixel(shown.width() - 1, shown.height() - 1);
            paintedAfterZoomOut = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x)
                    paintedAfterZoomOut += shown.pixel(x, y) != background ? 1 : 0;
            }
            BITMAP frame{};
            GetObjectA(m_kiv->GetFrameBitmap(), sizeof frame, &frame);
            pictureAfterZoomOut = static_cast<long>(frame.bmWidth / 2) * (frame.bmHeight / 2);
            KeepScreenshot(main->GetWidget(),
                           "kivic_zoom_out_" + QGuiApplication::platformName().toStdString() + ".png");
            playedFrom = m_kiv->GetCurrentFrame();
            FrameOf(m_kiv)->SendMessage(WM_COMMAND, ID_PLAY_PLAY);
            m_playStart = Clock::now();
            m_phase = 4;
            return;
        }
        case 4: // plays for a second, then every window closes while it plays
            if (std::chrono::duration<double>(Clock::now() - m_playStart).count() < 1.0)
                return;
            playedTo = m_kiv->GetCurrentFrame();
            m_app.CloseAllDocuments(FALSE);
            m_phase = 5;
            m_wait = 4;
            return;
        case 5:
            if (--m_wait > 0)
                return;
            CheckNoRecording(main);
            return Close(main);
        default:
            return;
        }
    }

    // Every menu bar of the program: the main frame's and each document template's.
    std::vector<UINT> MenuBars() {
        std::vector<UINT> ids{IDR_MAINFRAME};
        for (POSITION pos = m_app.GetFirstDocTemplatePosition(); pos != nullptr;)
            ids.push_back(m_app.GetNextDocTemplate(pos)->GetResourceID());
        return ids;
    }

    // Exactly one window shows the active title bar, the framework's active child, and its menu is up.
    void CheckActive(CMainFrame* main, CFrameWnd* expected, const std::string& when) {
        QMdiArea* area = main->GetMdiArea();
        int titled = 0;
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (sub->isVisible() && (sub->windowState() & Qt::WindowActive) != 0)
                ++titled;
        }
        CMDIChildWnd* active = main->MDIGetActive();
        QMdiSubWindow* expectedSub = static_cast<CMDIChildWnd*>(expected)->GetSubWindow();
        if (titled != 1)
            Fail(when + ": " + std::to_string(titled) + " windows show an active title bar");
        if (active != expected)
            Fail(when + ": the commands act on another window than expected");
        if (area->activeSubWindow() != expectedSub)
            Fail(when + ": another window shows the active title bar than the one the commands act on");
        if ((expectedSub->windowState() & Qt::WindowActive) == 0)
            Fail(when + ": the expected window's title bar is not active");
        if (active != nullptr && main->GetMenu() != active->m_pMenuShared)
            Fail(when + ": the menu is not the active window's");
        CBarReportList& list = main->GetImgListBar()->GetList();
        const int selected = list.GetSelectedItem();
        auto* listed = static_cast<IImgListDocument*>(static_cast<CVesloDoc*>(expected->GetActiveDocument()));
        if (selected < 0 || list.GetItemData(selected) != reinterpret_cast<DWORD_PTR>(listed))
            Fail(when + ": the image list selects another recording");
        // Only the raw recording has colour settings; the other windows show none.
        const bool colour = expected->GetActiveDocument()->IsKindOf(RUNTIME_CLASS(CKivDoc));
        CWnd* chroma = main->GetCtrlBar()->GetDlgItem(IDC_CTRL_CHROMA);
        CString text;
        chroma->GetWindowText(text);
        if (colour != (!text.IsEmpty() && chroma->IsWindowEnabled()))
            Fail(when + ": the chroma field shows \"" + text.GetString() + "\" for this window");
    }

    // With no window left the bar's fields are empty and disabled.
    void CheckNoRecording(CMainFrame* main) {
        for (UINT id : {IDC_CTRL_FRAME, IDC_CTRL_PLAYBEGIN, IDC_CTRL_PLAYEND, IDC_CTRL_ZOOM,
                        IDC_CTRL_BRIGHTNESS, IDC_CTRL_CONTRAST, IDC_CTRL_CHROMA}) {
            CWnd* field = main->GetCtrlBar()->GetDlgItem(static_cast<int>(id));
            CString text;
            field->GetWindowText(text);
            if (!text.IsEmpty() || field->IsWindowEnabled())
                Fail("with no window, field " + std::to_string(id) + " shows \"" + text.GetString() + "\"" +
                     (field->IsWindowEnabled() ? " and takes input" : ""));
        }
    }

    std::string m_movie;
    QDialog* m_progress = nullptr;
    Clock::time_point m_playStart{};
    int m_phase = 0;
    int m_wait = 0;
    CKivDoc* m_kiv = nullptr;
    CAviDoc* m_avi = nullptr;
    CBmpDoc* m_bmp = nullptr;
    QMenu* m_imageMenu = nullptr;
    QMenu* m_gainMenu = nullptr;
};

} // namespace

TEST(KivIcRecordingProgram, OpensEveryKindTunesFromTheImageMenuAndPlays) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (it makes the AVI movie)";
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;

    const std::string raw = dir.Path("shot.cm8");
    ASSERT_TRUE(WriteTestRecording(raw, 200, -20, error)) << error;
    const std::string movie = dir.Path("movie.avi");
    ASSERT_TRUE(WriteTestMovie(movie, "120x90", 10));
    std::filesystem::create_directories(dir.Path("seq"));
    for (int n = 0; n < 5; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "run%08d.bmp", n);
        WriteBmp(dir.Path("seq/") + name, n, n == 0); // the frame shown first in 5-6-5 bit fields
    }
    std::filesystem::current_path(dir.Path("seq"));

    MessageBoxRecorder boxes;
    SetCommandLineArgs({"KivIc", raw, dir.Path("seq/run00000002.bmp")});

    AfxEnsureQtApp();
    CWqLinkApp app;
    Probe probe(app, movie);
    QTimer::singleShot(0, [&probe] { probe.Start(50); });
    app.Run();

    for (const std::string& failure : probe.failures)
        ADD_FAILURE() << failure;
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(probe.kinds.size(), 3u);
    EXPECT_GT(probe.levelBefore, 0.0);
    EXPECT_GT(probe.levelAfter, probe.levelBefore + 5.0) << "+12dB did not brighten the picture";
    EXPECT_GT(probe.playedTo, probe.playedFrom) << "the recording did not play";
    EXPECT_EQ(probe.zoomShown, 50) << "Zoom Out from 100 %";
    EXPECT_EQ(probe.chromaAfterReload, probe.chromaOfReloaded)
        << "after B/W and Reload the chroma field does not show the recording's chroma";
    EXPECT_GT(probe.paintedAfterZoomOut, 0) << "the zoomed-out picture is not shown";
    EXPECT_LT(probe.paintedAfterZoomOut, probe.pictureAfterZoomOut * 3 / 2)
        << "more of the view is painted than the zoomed-out picture: the larger one is left around it";
    std::printf("REPORT mean level %.1f -> %.1f after +12dB; played frames %ld -> %ld; after Zoom Out %ld "
                "pixels painted for a picture of %ld; screenshot %s\n",
                probe.levelBefore, probe.levelAfter, probe.playedFrom, probe.playedTo,
                probe.paintedAfterZoomOut, probe.pictureAfterZoomOut, probe.shot.c_str());
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}
