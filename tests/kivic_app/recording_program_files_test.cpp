// Files the program as a user starts it cannot take as they are, with the real servers: a recording whose
// frame numbers leave the 32-bit range, a movie whose frames no picture can be and a picture file that
// holds none are refused, each named with its reason in a message box (screenshot), and leave no window;
// so are a folder and FIFOs named like recordings, while FIFOs as settings files or as a sequence's later
// frame keep nothing waiting. A movie whose copy stopped halfway opens with the frames it holds after one
// notice that names it and their count, and a movie whose sound is numbered past the 32-bit range opens
// as any other (screenshots). Names with a backslash open as the names they are. A recording whose
// picture is smaller than its frames shows their top left; a larger one is refused. Run under Xvfb when
// there is one (else off screen).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "KivIc/App/WqLinkApp.h"
#include "KivIc/Bars/DlgBarImgList.h"
#include "KivIc/Documents/AviDoc.h"
#include "KivIc/Documents/OpenDocuments.h"
#include "KivIc/Main/MainFrame.h"
#include "afx/afx_test_app.h"
#include "afx_core/temp_dir.h"
#include "platform/afx/app/msgbox.h"
#include "platform/win32/command_line.h"
#include "tests/kivic_app/recording_program.h"
#include "tests/support/fifo_release.h"
#include "tests/support/program_probe.h"
#include "tests/support/program_shot.h"
#include "vfw/movie_writer.h"

namespace {

using namespace rectest;

// Once every recording named has a picture: tiles the windows, takes the screenshot and each one's
// display bitmap, and closes the program.
class PictureProbe : public ProgramProbe {
public:
    PictureProbe(CWqLinkApp& app, std::vector<std::string> paths)
        : ProgramProbe(app), m_paths(std::move(paths)) {}

    std::vector<std::vector<BYTE>> pixels; // per path, as DisplayPixels gives them
    std::vector<BITMAP> sizes;

private:
    void Tick() override {
        CMainFrame* main = m_app.GetMainFrame();
        std::vector<CVesloDoc*> docs;
        for (POSITION t = m_app.GetFirstDocTemplatePosition(); t != nullptr;) {
            CDocTemplate* docTemplate = m_app.GetNextDocTemplate(t);
            for (const std::string& path : m_paths) {
                CDocument* doc = nullptr;
                if (docTemplate->MatchDocType(path.c_str(), doc) == CDocTemplate::yesAlreadyOpen &&
                    static_cast<CVesloDoc*>(doc)->GetFrameBitmap() != nullptr)
                    docs.push_back(static_cast<CVesloDoc*>(doc));
            }
        }
        if (main == nullptr || (docs.size() < m_paths.size() && Elapsed() < 15.0))
            return;
        if (m_wait-- == 6)
            main->MDITile();
        if (m_wait > 0 && docs.size() == m_paths.size())
            return;
        KeepScreenshot(main->GetWidget(),
                       "kivic_picture_cut_" + QGuiApplication::platformName().toStdString() + ".png");
        for (CVesloDoc* doc : docs) {
            sizes.emplace_back();
            pixels.push_back(DisplayPixels(doc, sizes.back()));
        }
        Close(main);
    }

    std::vector<std::string> m_paths;
    int m_wait = 6;
};

// Reads the program's message boxes as the user does: each one, once drawn, is shot with the screen
// around it and answered with its button; when no box has come for two seconds, each window left is
// shown at its last frame, and then the program is closed.
class MessageProbe : public ProgramProbe {
public:
    MessageProbe(CWqLinkApp& app, std::string shotName)
        : ProgramProbe(app), m_shotName(std::move(shotName)) {}

    std::vector<std::string> texts;
    std::vector<std::string> shots;
    int documentsLeft = -1;
    // The title and frame range of each AVI movie left open.
    std::vector<std::tuple<std::string, long, long>> movieRanges;
    std::vector<std::string> titles; // of the windows left

private:
    void Tick() override {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (++m_ticksShown < 10)
                return;
            m_ticksShown = 0;
            texts.push_back(box->text().toStdString());
            StackAsWindowManager();
            std::string path;
            if (!SaveShot(GrabShot(box), m_shotName + std::to_string(texts.size()) + ".png", &path))
                Fail("the screenshot could not be saved as " + path);
            shots.push_back(path);
            box->buttons().front()->click();
            m_quietFrom = Elapsed();
            return;
        }
        CMainFrame* main = m_app.GetMainFrame();
        if (main == nullptr || Elapsed() < m_quietFrom + 2.0)
            return;
        documentsLeft = main->GetImgListBar()->GetItemCount();
        ForEachOpenRecording([this](CVesloDoc* doc) {
            titles.push_back(doc->GetTitle().str());
            if (auto* movie = dynamic_cast<CAviDoc*>(doc)) {
                long first = 0;
                long last = -1;
                movie->GetFrameRange(&first, &last);
                movieRanges.emplace_back(movie->GetTitle().GetString(), first, last);
            }
            doc->SetCurrentFrame(doc->GetRecordEnd(), TRUE);
        });
        if (!titles.empty()) {
            StackAsWindowManager();
            KeepScreenshot(main->GetWidget(), m_shotName + "windows.png");
        }
        Close(main);
    }

    std::string m_shotName;
    int m_ticksShown = 0;
    double m_quietFrom = 0.0;
};

} // namespace

TEST(KivIcRecordingProgram, DamagedFilesAreRefusedWithTheirReasonOrOpenWithWhatTheyHold) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed (it makes the AVI movie)";
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;

    // A recording whose second frame would be numbered past the 32-bit range, and a movie whose frames
    // are the lowest height a 32-bit value holds.
    const std::string raw = dir.Path("numbered.cm8");
    ASSERT_TRUE(WriteTestRecording(raw, 2, INT32_MAX, error)) << error;
    const std::string movie = dir.Path("tall.avi");
    ASSERT_TRUE(WriteTestMovie(movie, "64x48", 2));
    std::string bytes = TempDir::ReadAll(movie);
    const std::size_t strf = bytes.find("strf");
    ASSERT_NE(strf, std::string::npos);
    const std::int32_t lowest = INT32_MIN;
    std::memcpy(bytes.data() + strf + 8 + 8, &lowest, 4); // biHeight
    TempDir::WriteAll(movie, bytes);
    // A picture file that holds no picture.
    const std::string picture = dir.Path("zeros00000000.bmp");
    TempDir::WriteAll(picture, std::string(65536, '\0'));
    // An OpenDML movie (the writer's switch-over size lowered: four frames a RIFF) whose copy stopped
    // halfway, and a movie whose sound is numbered past the 32-bit range.
    const std::string whole = dir.Path("whole.avi"), cut = dir.Path("cut.avi"), sound = dir.Path("sound.avi");
    {
        avitest::RiffLimit lowered(256 * 1024);
        ASSERT_EQ(avitest::WriteMovie({whole, 160, 120, 30, mmioFOURCC('D', 'I', 'B', ' '), 10000, "t"}),
                  AVIERR_OK);
    }
    TempDir::WriteAll(cut, TempDir::ReadAll(whole).substr(0, std::filesystem::file_size(whole) / 2));
    ASSERT_TRUE(WriteTestMovie(sound, "64x48", 3, true));
    bytes = TempDir::ReadAll(sound);
    const std::int32_t start = INT32_MAX - 1000;
    std::memcpy(bytes.data() + bytes.find("strh", bytes.find("strh") + 4) + 8 + 28, &start, 4); // the sound's
    TempDir::WriteAll(sound, bytes);
    std::filesystem::current_path(dir.Path(""));

    AfxEnsureQtApp();
    const MessageBoxNotifier previous = AfxInstallQtMessageBoxNotifier();
    SetCommandLineArgs({"KivIc", raw, movie, cut, sound, picture});
    {
        CWqLinkApp app;
        MessageProbe probe(app, "kivic_refused_" + QGuiApplication::platformName().toStdString() + "_");
        QTimer::singleShot(0, [&probe] { probe.Start(50); });
        app.Run();
        for (const std::string& failure : probe.failures)
            ADD_FAILURE() << failure;
        ASSERT_EQ(probe.texts.size(), 4u) << (probe.texts.empty() ? "" : probe.texts.back());
        EXPECT_EQ(probe.texts[0],
                  "Can't open" + raw +
                      "\nthe recording's frame numbering or count is out of range: first frame "
                      "2147483647, 2 frames");
        EXPECT_EQ(probe.texts[1],
                  "Can't open" + movie +
                      "\nファイルが破損しているか、フォーマットが不明のため、読み取りできませんでした。");
        // The cut movie, once, with the frames it opens with (about half of 30), and the sound's movie.
        using Range = std::tuple<std::string, long, long>;
        EXPECT_EQ(probe.documentsLeft, 2) << "a refused file left a window, or a movie was refused";
        ASSERT_EQ(probe.movieRanges.size(), 2u) << "a refused file left a window, or a movie was refused";
        const long frames = std::get<2>(probe.movieRanges[0]) + 1;
        EXPECT_GT(frames, 10);
        EXPECT_LT(frames, 20);
        EXPECT_EQ(probe.movieRanges, (std::vector<Range>{{"cut", 0, frames - 1}, {"sound", 0, 2}}));
        EXPECT_EQ(probe.texts[2], cut + "\nファイルが途中で終わっています。含まれている " +
                                      std::to_string(frames) + " フレームで開きます。");
        EXPECT_EQ(probe.texts[3],
                  "Can't open " + picture + "\nIt is no bitmap file: it does not begin with \"BM\".");
        for (const std::string& shot : probe.shots)
            std::printf("REPORT message shown; screenshot %s\n", shot.c_str());
        std::printf("REPORT windows left; screenshot %s\n", probe.shot.c_str());
    }
    SetMessageBoxNotifier(previous);
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}

TEST(KivIcRecordingProgram, NamesThatAreNoFileAreRefusedWithTheirReasonNothingWaitsAndBackslashesAreNames) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;
    // FIFOs named like recordings and as every settings file, a folder named like a recording, and a
    // recording and a sequence named with a backslash: the recording reads the camera server's
    // parameter file, the sequence's later frame and information file are FIFOs.
    std::vector<std::string> fifos;
    for (const char* name : {"rec.cm8", "rec.avi", "s00000000.bmp", "KivIc.ini", "profile.ini", "BREMFC.zop",
                             "back\\slash00000002.bmp", "back\\slash.txt"}) {
        fifos.push_back(dir.Path(name));
        ASSERT_TRUE(FifoRelease::Make(fifos.back())) << fifos.back();
    }
    setenv("KIVIC_BREMFC_PARAM", dir.Path("BREMFC.zop").c_str(), 1);
    std::filesystem::create_directories(dir.Path("folder.cm8"));
    WriteBmp(dir.Path("back\\slash00000000.bmp"), 0);
    WriteBmp(dir.Path("back\\slash00000001.bmp"), 1);
    ASSERT_TRUE(WriteTestRecording(dir.Path("back\\slash.cm8"), 3, 0, error)) << error;
    std::filesystem::current_path(dir.Path(""));

    AfxEnsureQtApp();
    const MessageBoxNotifier previous = AfxInstallQtMessageBoxNotifier();
    SetCommandLineArgs({"KivIc", "folder.cm8", "rec.cm8", "rec.avi", "s00000000.bmp", "back\\slash.cm8",
                        "back\\slash00000001.bmp"});
    {
        const FifoRelease guard(fifos);
        CWqLinkApp app;
        MessageProbe probe(app, "kivic_no_file_" + QGuiApplication::platformName().toStdString() + "_");
        QTimer::singleShot(0, [&probe] { probe.Start(50); });
        app.Run();
        for (const std::string& failure : probe.failures)
            ADD_FAILURE() << failure;
        EXPECT_FALSE(guard.Released()) << "the program waited for the other end of a FIFO";
        const std::string folder = dir.Path("folder.cm8");
        EXPECT_EQ(probe.texts, (std::vector<std::string>{
                                   folder + ": The name is a folder, not a file.",
                                   fifos[0] + ": The name is a pipe (FIFO), not a file.",
                                   fifos[1] + ": The name is a pipe (FIFO), not a file.",
                                   fifos[2] + ": The name is a pipe (FIFO), not a file.",
                               }));
        EXPECT_EQ(probe.titles, (std::vector<std::string>{"back\\slash", "back\\slash"}));
        for (const std::string& shot : probe.shots)
            std::printf("REPORT message shown; screenshot %s\n", shot.c_str());
        std::printf("REPORT windows left; screenshot %s\n", probe.shot.c_str());
    }
    SetMessageBoxNotifier(previous);
    for (const std::string& fifo : fifos)
        EXPECT_TRUE(FifoRelease::IsFifo(fifo)) << fifo << " was replaced";
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}

// A recording whose picture is smaller than its frames shows the top left of the frames: within its
// picture, apart from the edge columns and the last row (whose neighbours lie outside it), the same
// pixels as the recording of the whole frames shows. A picture larger than the frames is refused with
// the server's reason and leaves no window. Screenshot kivic_picture_cut_<platform>.png.
TEST(KivIcRecordingProgram, APictureSmallerThanTheFramesIsTheirTopLeft) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SetUpProgram(dir, &error)) << error;
    cm8::Recording rec;
    rec.frames = 3;
    const std::string whole = dir.Path("whole.cm8"), cut = dir.Path("cut.cm8"),
                      damaged = dir.Path("damaged.cm8");
    ASSERT_TRUE(cm8::WriteRecording(whole, rec, error)) << error;
    rec.dispWidth = 400;
    rec.dispHeight = 300;
    ASSERT_TRUE(cm8::WriteRecording(cut, rec, error)) << error;
    rec.dispWidth = 600;
    ASSERT_TRUE(cm8::WriteRecording(damaged, rec, error)) << error;
    std::filesystem::current_path(dir.Path(""));

    AfxEnsureQtApp();
    MessageBoxRecorder boxes;
    SetCommandLineArgs({"KivIc", whole, cut, damaged});
    CWqLinkApp app;
    PictureProbe probe(app, {whole, cut});
    QTimer::singleShot(0, [&probe] { probe.Start(50); });
    app.Run();

    for (const std::string& failure : probe.failures)
        ADD_FAILURE() << failure;
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Can't open" + damaged +
                                                    "\nBREMF picture 600 x 300 larger than frame 512 x 480"});
    ASSERT_EQ(probe.pixels.size(), 2u) << "not both recordings opened with a picture";
    ASSERT_EQ(probe.sizes[0].bmWidth, 512);
    ASSERT_EQ(probe.sizes[1].bmWidth, 400);
    ASSERT_EQ(probe.sizes[1].bmHeight, 300);
    long differing = 0;
    for (int y = 0; y < 299; ++y) {
        for (int x = 1; x < 399; ++x) {
            const BYTE* a = probe.pixels[0].data() + 4 * (static_cast<size_t>(y) * 512 + x);
            const BYTE* b = probe.pixels[1].data() + 4 * (static_cast<size_t>(y) * 400 + x);
            differing += std::memcmp(a, b, 3) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of the 400 x 300 picture differ from the top left of the frames";
    std::printf("REPORT %ld of 398 x 299 pixels differ; screenshot %s\n", differing, probe.shot.c_str());
    unsetenv("KIVIC_REGISTRY");
    unsetenv("KIVIC_BREMFC_PARAM");
}
