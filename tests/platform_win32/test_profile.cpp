/*
 * Checks the INI reader and writer of the Win32 layer on files in a temporary folder. Get and List
 * fill their buffer with '#' and keep the call's return value in last, so a missing NUL or a wrong
 * length shows in the result, while Put writes to the same file. HoldsInBoundedMemory runs one
 * read in a forked child whose resident memory the parent watches, for the /dev/zero case.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "support/fifo_release.h"
#include "temp_folder.h"

namespace {

class Profile : public ::testing::Test {
protected:
    std::string Get(const char* section, const char* key, const char* defaultValue = "dflt",
                    DWORD size = 256) {
        std::string buffer(size, '#');
        last = GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), size, ini.c_str());
        return std::string(buffer.c_str());
    }
    // The raw bytes a list query returns, up to and including the final double NUL.
    std::string List(const char* section, DWORD size = 256) {
        std::string buffer(size, '#');
        last = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), size, ini.c_str());
        // last excludes the final NUL, so last + 1 bytes take it: One\0Two\0 gives 8 and 9 bytes;
        // the cap keeps a cut list inside the buffer.
        return buffer.substr(0, std::min<std::size_t>(last + 1, size));
    }
    BOOL Put(const char* section, const char* key, const char* value) {
        return WritePrivateProfileStringA(section, key, value, ini.c_str());
    }

    TempFolder temp;
    std::string ini = temp.File("settings.ini");
    DWORD last = 0;
};

// Runs check in a child process that is ended once it holds more than 512 MiB, so that a read that
// grows without end fails the test instead of taking the machine's memory. True when the check held.
bool HoldsInBoundedMemory(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        std::ifstream statusFile("/proc/" + std::to_string(child) + "/status");
        std::string word;
        long kilobytes = 0;
        // Skips words up to the VmRSS: label, whose number is in kB, so 512 * 1024 is 512 MiB; a
        // file with no such label just waits for the next poll.
        while (statusFile >> word && word != "VmRSS:") {
        }
        if (statusFile >> kilobytes && kilobytes > 512 * 1024) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A kill by signal and an exit status of 1 both count as the check failing.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(Profile, LookUpIsCaseInsensitiveAndFirstMatchWins) {
    TempFolder::Write(ini, "; leading comment\n"
                           "[Option]\r\n"
                           "Root_Folder = /data/rec  \r\n"
                           "root_folder=/second\n"
                           ";Speed=999\n"
                           "  Speed\t=\t 250 \n"
                           "[option]\n"
                           "Extra=ignored, the first section of the name wins\n"
                           "[Other]\n"
                           "Quoted=\"  spaced value  \"\n"
                           "Single='x'\n"
                           "Half=\"open\n"
                           "Empty=\n");
    // Section and key match without case, the first root_folder line wins, and blanks around the
    // value go: last is 9, the length of /data/rec.
    EXPECT_EQ(Get("OPTION", "ROOT_FOLDER"), "/data/rec");
    EXPECT_EQ(last, 9u);
    EXPECT_EQ(Get("option", "speed"), "250");
    EXPECT_EQ(Get("Option", "Extra"), "dflt");
    // A pair of double or single quotes is removed with its inner blanks kept; an unmatched quote
    // stays in the value.
    EXPECT_EQ(Get("Other", "Quoted"), "  spaced value  ");
    EXPECT_EQ(Get("Other", "Single"), "x");
    EXPECT_EQ(Get("Other", "Half"), "\"open");
    EXPECT_EQ(Get("Other", "Empty"), "");
    EXPECT_EQ(GetPrivateProfileIntA("OPTION", "speed", 5, ini.c_str()), 250u);
    EXPECT_EQ(GetPrivateProfileIntA("OPTION", "none", 5, ini.c_str()), 5u);
    // A present value that is not a number gives 0, not the default.
    EXPECT_EQ(GetPrivateProfileIntA("Other", "Single", 5, ini.c_str()), 0u);
}

TEST_F(Profile, DefaultsHaveTrailingBlanksStripped) {
    // Only trailing blanks of the default go, leaving 7 characters.
    EXPECT_EQ(Get("S", "K", "  value  "), "  value");
    EXPECT_EQ(last, 7u); // missing file
    TempFolder::Write(ini, "[S]\nK=1\n");
    EXPECT_EQ(Get("S", "Other", "d \t"), "d");
    EXPECT_EQ(Get("T", "K", nullptr), "");
    EXPECT_EQ(last, 0u);
}

TEST_F(Profile, LongValuesAreCutToTheBuffer) {
    const std::string longValue(5000, 'v');
    TempFolder::Write(ini, "[S]\nLong=" + longValue + "\n");
    // 4096 bytes hold 4095 characters and the NUL; 5001 bytes hold all 5000; one byte holds only
    // the NUL.
    EXPECT_EQ(Get("S", "Long", "", 4096), std::string(4095, 'v'));
    EXPECT_EQ(last, 4095u);
    EXPECT_EQ(Get("S", "Long", "", 5001), longValue);
    EXPECT_EQ(last, 5000u);
    EXPECT_EQ(Get("S", "Long", "", 1), "");
    EXPECT_EQ(last, 0u);
}

TEST_F(Profile, SectionAndKeyLists) {
    TempFolder::Write(ini, "[One]\na=1\nB=2\nA=3\n[Two]\n[one]\nc=4\n");
    // [one] repeats One without case and is not listed again.
    EXPECT_EQ(List(nullptr), std::string("One\0Two\0\0", 9));
    EXPECT_EQ(last, 8u);
    // Keys come only from the first One section; A repeats a and is dropped.
    EXPECT_EQ(List("ONE"), std::string("a\0B\0\0", 5));
    EXPECT_EQ(List("Two"), std::string("\0", 1));
    EXPECT_EQ(last, 0u);
    // A list that does not fit ends in two NULs all the same.
    std::string small(6, '#');
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", small.data(), 6, ini.c_str()), 4u);
    // Two does not fit in six bytes, so bytes 4 and 5 are both NUL and the return is 4, the size
    // minus 2; the replace builds One\0\0\0.
    EXPECT_EQ(small, std::string("One\0T\0", 6).replace(4, 2, std::string("\0\0", 2)));
}

TEST_F(Profile, WriterReplacesInPlaceAndAppends) {
    TempFolder::Write(ini, "; settings\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
    ASSERT_TRUE(Put("a", "X", "10"));
    // The key takes the new spelling X, and every line is written back with CRLF.
    EXPECT_EQ(TempFolder::Read(ini), "; settings\r\n[A]\r\nX=10\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(Put("A", "new", "n"));
    // A new key goes after the section's last entry, before the blank line.
    EXPECT_EQ(TempFolder::Read(ini), "; settings\r\n[A]\r\nX=10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(Put("C", "k", "v"));
    EXPECT_EQ(TempFolder::Read(ini),
              "; settings\r\n[A]\r\nX=10\r\ny=2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n[C]\r\nk=v\r\n");
    EXPECT_EQ(Get("c", "K"), "v");
}

TEST_F(Profile, WriterDeletesKeysAndSections) {
    TempFolder::Write(ini, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    ASSERT_TRUE(Put("A", "x", nullptr));
    EXPECT_EQ(TempFolder::Read(ini), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    // A null key deletes the whole section with its entries.
    ASSERT_TRUE(Put("b", nullptr, nullptr));
    EXPECT_EQ(TempFolder::Read(ini), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
    ASSERT_TRUE(Put("A", "missing", nullptr)); // nothing to delete is no error
    ASSERT_TRUE(Put("Missing", nullptr, nullptr));
    EXPECT_EQ(TempFolder::Read(ini), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST_F(Profile, WriterCreatesTheFileAndLeavesNoTemporaries) {
    ASSERT_TRUE(Put("Option", "Root", "/x"));
    EXPECT_EQ(TempFolder::Read(ini), "[Option]\r\nRoot=/x\r\n");
    WIN32_FIND_DATAA data;
    // No name made of settings.ini plus six more characters may be left beside the file.
    HANDLE search = FindFirstFileA(temp.File("settings.ini.??????").c_str(), &data);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", temp.File("no/such/folder.ini").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Profile, ConcurrentWritersLoseNothing) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                // Eighty keys are written from four threads at once; a write that dropped another
                // thread's key would make it read back as -1 cast to UINT.
                WritePrivateProfileStringA("S", key.c_str(), std::to_string(i).c_str(), ini.c_str());
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 20; ++i) {
            const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_EQ(GetPrivateProfileIntA("S", key.c_str(), -1, ini.c_str()), static_cast<UINT>(i)) << key;
        }
    }
}

// A name that is no file reads as a missing file with the error that names it, and a write never
// replaces it; no read waits on it or grows without end, nor is a file too large for settings read.
TEST_F(Profile, NamesThatAreNoFileAreNeitherWaitedOnNorReplaced) {
    ASSERT_TRUE(FifoRelease::Make(ini));
    {
        const FifoRelease guard({ini});
        EXPECT_EQ(Get("OPTION", "ROOT_FOLDER"), "dflt");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NAME_IS_PIPE));
        EXPECT_EQ(GetPrivateProfileIntA("DbGain", "0", 10, ini.c_str()), 10u);
        EXPECT_FALSE(Put("OPTION", "ROOT_FOLDER", "/data"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NAME_IS_PIPE));
        // Released() stays false only if no call was still blocked in open() when the guard's
        // 30-second bound ran out.
        EXPECT_FALSE(guard.Released()) << "a read or write waited for the other end of the FIFO";
    }
    // The refused write left the FIFO in place instead of replacing it.
    EXPECT_TRUE(FifoRelease::IsFifo(ini));

    ini = "/dev/zero"; // a device that never ends a line
    EXPECT_TRUE(HoldsInBoundedMemory(
        [this] { return Get("OPTION", "ROOT_FOLDER") == "dflt" && GetLastError() == ERROR_NAME_IS_DEVICE; }));

    ini = temp.File("huge.ini");
    // About 2 MiB of filler after a valid setting: the value near the start is still not returned,
    // and the refused write leaves the file byte for byte as it was.
    const std::string huge = "[OPTION]\nROOT_FOLDER=/data\n" + std::string(std::size_t{2} << 20, 'x');
    TempFolder::Write(ini, huge);
    EXPECT_EQ(Get("OPTION", "ROOT_FOLDER"), "dflt");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    EXPECT_FALSE(Put("OPTION", "ROOT_FOLDER", "/other"));
    EXPECT_EQ(TempFolder::Read(ini), huge);
}
