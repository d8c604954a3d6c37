/*
 * Checks the wildcard search of the Win32 layer against a fixed folder: SetUp writes six five-byte
 * files and one folder, FindAll walks a pattern with FindFirstFileA and FindNextFileA into a
 * sorted set, and each test compares names, entry details or error codes.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "platform/win32/win32.h"
#include "temp_folder.h"

namespace {

// Every name a search finds, in a sorted set (the file system decides the order).
std::set<std::string> FindAll(const std::string& pattern, DWORD* firstError = nullptr) {
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    // Read straight after FindFirstFileA so that NothingFound can tell a missing file from a
    // missing folder.
    if (firstError) {
        *firstError = GetLastError();
    }
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.insert(data.cFileName);
    } while (FindNextFileA(search, &data));
    // The walk must end because the entries ran out, not on some other failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
}

class FindFiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"run00000001.bmp", "run00000002.bmp", "run00000010.bmp", "run.txt", "other.bmp", "noext"}) {
            TempFolder::Write(temp.File(name), "12345");
        }
        CreateDirectoryA(temp.File("folder.bmp").c_str(), nullptr);
    }
    TempFolder temp;
};

} // namespace

TEST_F(FindFiles, StarAndQuestionMark) {
    using Names = std::set<std::string>;
    EXPECT_EQ(FindAll(temp.File("run*.bmp")),
              (Names{"run00000001.bmp", "run00000002.bmp", "run00000010.bmp"}));
    // '?' is exactly one character: run00000010.bmp fails because its seventh digit is 1 where the
    // pattern has 0.
    EXPECT_EQ(FindAll(temp.File("run0000000?.bmp")), (Names{"run00000001.bmp", "run00000002.bmp"}));
    EXPECT_EQ(FindAll(temp.File("*.bmp")),
              (Names{"run00000001.bmp", "run00000002.bmp", "run00000010.bmp", "other.bmp", "folder.bmp"}));
    // Neither the numbered files nor folder.bmp contain a t.
    EXPECT_EQ(FindAll(temp.File("*t*")), (Names{"run.txt", "other.bmp", "noext"}));
    // "*.*" takes names without an extension too, and the folder's own entries.
    const Names all = FindAll(temp.File("*.*"));
    EXPECT_TRUE(all.count("noext"));
    EXPECT_TRUE(all.count("."));
    // Nine is the six files, the folder, and the . and .. entries.
    EXPECT_EQ(all.size(), 9u);
}

TEST_F(FindFiles, ExactNameAndEntryDetails) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(temp.File("run.txt").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "run.txt");
    // Five bytes, the length of "12345" written by SetUp.
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    // An exact name matches one entry only.
    EXPECT_FALSE(FindNextFileA(search, &data));
    FindClose(search);

    // A folder is found by its name too.
    search = FindFirstFileA(temp.File("folder.bmp").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(search);
}

TEST_F(FindFiles, NothingFound) {
    DWORD error = 0;
    EXPECT_TRUE(FindAll(temp.File("*.avi"), &error).empty());
    // An existing folder with no match gives ERROR_FILE_NOT_FOUND, while a folder that does not
    // exist gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(FindAll(temp.File("missing/*.bmp"), &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}
