/*
 * Opens, reads, writes and closes real files in a temporary work folder and checks what CDiskFile
 * answers at each step. Lookup goes through g_modFolder, so tests that need a mod set that global
 * before opening. An error stays on the object and blocks later reads and writes until ClearError,
 * and a closed file reports an error just as a failed open does. ReadAll is the shared helper that
 * fetches a whole file after an open.
 */
#include "core/DiskFile.h"

#include "WorkFolder.h"
#include "core/ModFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads from the current position but sizes the buffer by the whole file, so call it right after
// the open. An empty file skips Read.
std::string ReadAll(CDiskFile& file) {
    std::string text(static_cast<size_t>(file.GetSize()), '\0');
    if (!text.empty()) {
        EXPECT_TRUE(file.Read(text.data(), text.size()));
    }
    return text;
}

TEST(DiskFileTest, OpensUnderTheModFolderFirstAndKeepsThePathTried) {
    struct Case {
        const char* mod;
        bool inMod;
        bool plain;
        bool opens;
        const char* content;
        const char* path;
    };
    // When neither copy exists, GetPath gives the plain path, because that is the one tried last.
    // An empty mod name goes straight to the plain path even if a mod copy exists.
    const Case cases[] = {
        {"MyMod", true, true, true, "mod", "MyMod\\db\\a.bin"},
        {"MyMod", false, true, true, "plain", "db\\a.bin"},
        {"MyMod", true, false, true, "mod", "MyMod\\db\\a.bin"},
        {"", true, true, true, "plain", "db\\a.bin"},
        {"MyMod", false, false, false, "", "db\\a.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mod) + (c.inMod ? " mod" : "") + (c.plain ? " plain" : ""));
        CWorkFolder folder;
        if (c.inMod) folder.Write("MyMod/db/a.bin", "mod");
        if (c.plain) folder.Write("db/a.bin", "plain");
        g_modFolder = c.mod;
        CDiskFile file;
        EXPECT_EQ(file.OpenRead("db\\a.bin"), c.opens);
        EXPECT_EQ(file.HasError(), !c.opens);
        EXPECT_EQ(file.GetPath(), c.path);
        EXPECT_EQ(file.GetSize(), static_cast<int32_t>(std::string(c.content).size()));
        if (c.opens) {
            EXPECT_EQ(ReadAll(file), c.content);
        }
        // FileExists must follow the same lookup: it is true in the third case, where only the mod
        // copy exists.
        EXPECT_EQ(FileExists("db\\a.bin"), c.opens);
    }
}

TEST(DiskFileTest, ShortReadSetsAStickyErrorWithThePath) {
    CWorkFolder folder;
    folder.Write("db/a.bin", "abc");
    CDiskFile file;
    ASSERT_TRUE(file.OpenRead("DB\\A.BIN"));
    char buffer[8] = {};
    EXPECT_TRUE(file.Read(buffer, 2));
    EXPECT_EQ(file.Tell(), 2);
    // Two of the three bytes are consumed, so one is left and a request for five fails.
    EXPECT_FALSE(file.Read(buffer, 5));
    EXPECT_TRUE(file.HasError());
    EXPECT_EQ(file.GetLastError(), " Error reading file DB\\A.BIN!\n");
    EXPECT_FALSE(file.Read(buffer, 1));  // sticky: nothing is read
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_TRUE(file.ClearError());
    EXPECT_FALSE(file.ClearError());
    // Reporting returns false, so a caller can return its result directly. The new message
    // replaces the read error instead of being added to it.
    EXPECT_FALSE(file.ReportSeekError());
    EXPECT_EQ(file.GetLastError(), " Error seeking in file DB\\A.BIN!\n");
}

TEST(DiskFileTest, ReadLineEndsAtEachOfCrLfAndTheEnd) {
    CWorkFolder folder;
    folder.Write("a.txt", "ab\r\ncd");
    CDiskFile file;
    ASSERT_TRUE(file.OpenRead("a.txt"));
    struct Step {
        int answer;
        const char* text;
        bool error;
    };
    // The answer is the text length plus one: "ab" gives 3. CR ends the first line and LF then
    // ends an empty one, so a CR LF pair yields two lines. Reaching the end of the file sets the
    // error, though "cd" is still delivered.
    const Step steps[] = {{3, "ab", false}, {1, "", false}, {3, "cd", true}, {1, "", true}, {1, "", true}};
    for (const Step& s : steps) {
        char line[16] = "garbage";
        EXPECT_EQ(file.ReadLine(line), s.answer);
        EXPECT_STREQ(line, s.text);
        EXPECT_EQ(file.HasError(), s.error);
    }
}

TEST(DiskFileTest, ReadLineCutsALongLineAndStillConsumesIt) {
    CWorkFolder folder;
    // The NUL is added as a char because a string literal converted to std::string would stop at
    // it.
    folder.Write("a.txt", std::string("abcdefgh\nxy") + '\0' + "z\n");
    CDiskFile file;
    ASSERT_TRUE(file.OpenRead("a.txt"));
    char line[4];
    // Four bytes hold "abc" and the terminator. The rest up to the line feed is consumed, so the
    // next read starts at "xy", which the NUL byte ends.
    EXPECT_EQ(file.ReadLine(line), 4);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(file.ReadLine(line), 3);
    EXPECT_STREQ(line, "xy");
    EXPECT_EQ(file.ReadLine(line), 2);
    EXPECT_STREQ(line, "z");
    EXPECT_FALSE(file.HasError());
}

TEST(DiskFileTest, LongPathsAreKeptWhole) {
    CWorkFolder folder;
    const std::string longFolder(120, 'f');
    folder.Write("MyMod/" + longFolder + "/data.bin", "deep");
    g_modFolder = "MyMod";
    const std::string path = longFolder + "\\data.bin";
    CDiskFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    EXPECT_EQ(file.GetPath(), "MyMod\\" + path);
    EXPECT_EQ(ReadAll(file), "deep");

    // A cut path would name another file; the whole path must be tried and miss.
    folder.Write(std::string(99, 'g'), "wrong file");
    // The name asked for has 100 characters. Cut to 99 it would match the file just written, and
    // the open would succeed.
    CDiskFile missing;
    EXPECT_FALSE(missing.OpenRead((std::string(99, 'g') + "h").c_str()));
}

TEST(DiskFileTest, WritesAndMeasures) {
    CWorkFolder folder;
    {
        CDiskFile file;
        ASSERT_TRUE(file.Open("out.bin", "wb"));
        const int values[3] = {1, 2, 3};
        EXPECT_TRUE(file.WriteItems(values, sizeof values[0], 3));
        EXPECT_EQ(file.Tell(), 12);
        file.Close();
        file.Close();  // a second close does nothing
    }
    CDiskFile file;
    ASSERT_TRUE(file.OpenRead("out.bin"));
    EXPECT_EQ(file.GetSize(), 12);
    int values[3] = {};
    EXPECT_TRUE(file.ReadItems(values, sizeof values[0], 3));
    EXPECT_EQ(values[2], 3);

    // Closed, it is as before any open: no size, the error flag set, nothing to read.
    file.Close();
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_TRUE(file.HasError());
    EXPECT_EQ(file.Tell(), -1);
    // Filled beforehand, so the empty result shows that ReadLine writes a terminator even on a
    // closed file.
    char line[8] = "x";
    EXPECT_EQ(file.ReadLine(line), 1);
    EXPECT_STREQ(line, "");
}

// Kept outside the test because the lambda that counts captures nothing.
int g_pumped = 0;

TEST(DiskFileTest, CloseRunsTheMessagePumpOnce) {
    CWorkFolder folder;
    folder.Write("a.bin", "x");
    g_pumped = 0;
    SetDiskFileMessagePump([] { ++g_pumped; });
    {
        CDiskFile file;
        ASSERT_TRUE(file.OpenRead("a.bin"));
        file.Close();
        file.Close();
    }
    // Removed after the inner scope, so a pump run by the destructor of the already closed file
    // would be counted too.
    SetDiskFileMessagePump(nullptr);
    EXPECT_EQ(g_pumped, 1);
}

}  // namespace
