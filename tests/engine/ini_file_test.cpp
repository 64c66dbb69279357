/*
 * Checks the line reader CPZIniFile on plain files, scrambled files and files in a packed archive.
 * A test opens a file, steps through it with ReadLine, ReadKey or ReadKeys, and looks at the
 * fields the last read left in the object, which the getters work on too. Messages are checked in
 * two places: errors on captured stderr, and range or end-of-file information in a log file that
 * must be stopped before it is read. The tables kLines and kLinesFixture belong together and serve
 * both the disk and the archive test.
 */
#include "engine/ini_file.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/text_utils.h"
#include "platform/pkio.h"
#include "tests/support/test_env.h"

namespace {

// The archive test packs a copy of this file, so a change to its lines needs the same change in
// kLines for both tests.
const std::string kLinesFixture = std::string(VTX_SOURCE_DIR) + "/tests/fixtures/ini/lines.txt";

// One expected read. A null key means that the line holds no key, and then CheckLine compares the
// result and the kind alone.
struct Expect {
    // The number of the line just read, counted from 1, or 0 at the end of the file.
    int result;
    // 0 for a line without a key, 1 for "key = value", 2 for a "[key = value]" header and 3 for a
    // "<key = value>" header.
    int kind;
    const char* key;
    const char* suffix;
    // The suffix as a number: "2" gives 2 and a word such as "Fire" gives 0. Without a suffix it
    // is -1, the same as for the suffix "-1", so keySuffix is needed to tell these two apart.
    int index;
    const char* value;
};

// What ReadLine gives for each line of the lines fixture.
const Expect kLines[] = {
    {1, 1, "a", "", -1, "b = c"},
    {2, 1, "Sound ", "Fire", 0, "3"},
    {3, 1, "explosion", "2", 2, "big"},
    {4, 1, "part_sound", "-1", -1, "0"},
    {5, 2, "Tile", "", -1, "5"},
    {6, 2, " Tile", "", -1, "5"},
    {7, 3, "stream", "", -1, "0"},
    {8, 0, nullptr, nullptr, 0, nullptr},
    {9, 0, nullptr, nullptr, 0, nullptr},
    {10, 0, nullptr, nullptr, 0, nullptr},
    {11, 1, "// bitmap", "", -1, "still a key"},
    {12, 1, "bitmap", "", -1, "DATA\\GFX\\x.bmp"},
    {13, 1, "sound", "FIRE", 0, "3"},
    {14, 1, "frames", "", -1, "1, 2,, 3"},
    {15, 2, "Empty", "", -1, ""},
    {16, 3, "slot", "", -1, "2"},
    {17, 1, "Name", "", -1, "Mixed Case Value"},
    {18, 1, "crlf", "", -1, "yes"},
    {19, 2, "Behavior", "", -1, "B1"},
    {20, 0, nullptr, nullptr, 0, nullptr},
    {21, 1, "last", "", -1, "no newline"},
    {0, 0, nullptr, nullptr, 0, nullptr},
};

// Takes the reader by reference, so that it sees the fields filled by the read whose result is
// passed along with it.
void CheckLine(const CPZIniFile& ini, int result, const Expect& e) {
    SCOPED_TRACE("line " + std::to_string(e.result) + ": " + ini.line);
    EXPECT_EQ(result, e.result);
    EXPECT_EQ(ini.lineKind, e.kind);
    if (!e.key)
        return;
    EXPECT_STREQ(ini.key, e.key);
    EXPECT_STREQ(ini.keySuffix, e.suffix);
    EXPECT_EQ(ini.keyIndex, e.index);
    EXPECT_STREQ(ini.value, e.value);
}

// Reads path line by line and checks every line against kLines.
void CheckLinesFile(const std::string& path) {
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "LinesTest"), 0);
    for (const Expect& e : kLines)
        CheckLine(ini, ini.ReadLine(false), e);
    // Reading on after the end keeps giving 0.
    EXPECT_EQ(ini.ReadLine(false), 0);
}

// ReadKey stops only at lines with a key.
void CheckKeysFile(const std::string& path) {
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "LinesTest"), 0);
    for (const Expect& e : kLines) {
        if (e.result != 0 && e.kind == 0)
            continue;
        CheckLine(ini, ini.ReadKey(false), e);
    }
}

class IniFileTest : public testing::Test {
protected:
    void SetUp() override { dir_ = vtxtest::MakeTempDir("ini"); }
    void TearDown() override { vtxtest::RemoveTree(dir_); }
    std::string Write(const std::string& name, const std::string& data) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(vtxtest::WriteFile(path, data));
        return path;
    }
    std::string dir_;
};

TEST_F(IniFileTest, EveryKindOfLine) {
    CheckLinesFile(kLinesFixture);
    CheckKeysFile(kLinesFixture);
}

// ReadKeys hands take() every line with a key in file order, skipping blank
// and comment lines; a negative answer ends the read at that line, a missing
// file ends it before any line.
TEST_F(IniFileTest, ReadKeysVisitsEveryKeyLineUntilTakeRefuses) {
    const std::string path =
        Write("keys.txt", "[Weapon = GUN]\n// a comment\n\nspeed = 3\n<slot = 1>\nx = 2\n");
    struct Case {
        const char* what;
        std::string path;
        int refuseAt; // the line whose take() answers PZ_FAIL, 0 none
        int result;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"whole file", path, 0, 0, {"2:Weapon", "1:speed", "3:slot", "1:x"}},
        {"refused at the key line", path, 4, PZ_FAIL, {"2:Weapon", "1:speed"}},
        {"refused at the last line", path, 6, PZ_FAIL, {"2:Weapon", "1:speed", "3:slot", "1:x"}},
        {"missing file", dir_ + "/none.txt", 0, PZ_FAIL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPZIniFile ini;
        std::vector<std::string> seen;
        // The missing file writes an error; it is captured and dropped here because another test
        // checks the wording.
        testing::internal::CaptureStderr();
        // The callback gets no arguments and reads the current line from ini itself. It notes the
        // key before it answers, so a refused line is still part of seen.
        const int result = ini.ReadKeys(c.path.c_str(), "Keys", [&] {
            seen.push_back(std::to_string(ini.lineKind) + ":" + ini.key);
            // Lines count from 1, so refuseAt 0 matches none and the file is read to its end.
            return ini.lineNumber == c.refuseAt ? PZ_FAIL : 1;
        });
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(seen, c.seen);
    }
}

// A plain line longer than 255 characters that holds an '=' is one line
// error naming the file and line: nothing of it (its tail included) is read
// as a key, and ReadKey ends there with -1. One without an '=' (a comment, a
// blank line) holds no key in any piece: ReadKey passes over it, counting
// each piece of 255 characters as a line. Lines that fit, up to 255
// characters with or without their end, read whole.
TEST_F(IniFileTest, OverLongPlainLinesAreOneLineErrorAndNoKey) {
    // With the three characters of "// " in front this fills exactly 255, so the "speed = 77"
    // behind it begins a new piece and would pass for a key if the tail were read on its own.
    const std::string x252(252, 'x');
    struct Case {
        const char* what;
        std::string text;  // the file
        bool overflow;     // line 2 is the over-long one, an error
        int pieces;        // lines that an over-long line without '=' counts as; 0 otherwise
        std::string value; // of line 2's key when it fits
    };
    // "k = " takes 4 characters, so 251 more reach the limit of 255 and 252 pass it. A CR counts
    // as part of the line end just before LF. A comment of 300 makes pieces of 255 and 45; one of
    // 510 makes three, because its line end is left over for the last piece. A NUL is an error
    // even in a comment.
    const Case cases[] = {
        {"254 characters", "k = " + std::string(250, 'v') + "\n", false, 0, std::string(250, 'v')},
        {"255 characters", "k = " + std::string(251, 'v') + "\n", false, 0, std::string(251, 'v')},
        {"255 characters with CR LF", "k = " + std::string(251, 'v') + "\r\n", false, 0,
         std::string(251, 'v')},
        {"255 characters at the end of the file", "k = " + std::string(251, 'v'), false, 0,
         std::string(251, 'v')},
        {"256 characters", "k = " + std::string(252, 'v') + "\n", true, 0, ""},
        {"255 characters, CR and more", "k = " + std::string(251, 'v') + "\rw\n", true, 0, ""},
        {"a long comment whose tail looks like a key", "// " + x252 + "speed = 77\n", true, 0, ""},
        {"a long record header", "[path = " + x252 + "]\n", true, 0, ""},
        {"600 characters at the end of the file", "k = " + std::string(596, 'v'), true, 0, ""},
        {"a comment of 300 characters", "// " + std::string(297, 'c') + "\n", false, 2, ""},
        {"a blank line of 300 characters", std::string(299, ' ') + "\t\n", false, 2, ""},
        {"a comment of 510 characters", std::string(510, '/') + "\n", false, 3, ""},
        {"a comment of 600 characters at the end of the file", std::string(600, '/'), false, 3, ""},
        {"a comment of 300 characters with a NUL", "// " + std::string(290, 'c') + '\0' + "cc\n",
         true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case without its line end is the last line of the file.
        const bool last = c.text.back() != '\n';
        const std::string path =
            Write("long.txt", "first = 1\n" + c.text + (last ? "" : "next = 2\n"));
        CPZIniFile ini;
        ASSERT_EQ(ini.Open(path.c_str(), "Long"), 0);
        testing::internal::CaptureStderr();
        std::vector<std::string> keys;
        std::vector<int> lines;
        int read;
        while ((read = ini.ReadKey(false)) > 0) {
            keys.push_back(std::string(ini.key) + "=" + ini.value);
            lines.push_back(ini.lineNumber);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const int line2 = c.pieces > 0 ? c.pieces : 1; // the lines the second line counts as
        std::vector<std::string> want = {"first=1"};
        std::vector<int> wantLines = {1};
        if (!c.overflow) {
            if (c.pieces == 0) {
                want.push_back("k=" + c.value);
                wantLines.push_back(2);
            }
            if (!last) {
                want.push_back("next=2");
                wantLines.push_back(2 + line2);
            }
        }
        EXPECT_EQ(keys, want);
        EXPECT_EQ(lines, wantLines);
        // The loop ends on 0 at the end of the file and on -1 at a line error, so the last result
        // tells the two apart.
        EXPECT_EQ(read, c.overflow ? -1 : 0);
        // After an error the count stays at the bad line. Otherwise it stands at the last line
        // read: 1 + 3 = 4 for the comment of 600 characters that ends the file.
        EXPECT_EQ(ini.lineNumber, c.overflow ? 2 : last ? 1 + line2 : 2 + line2);
        const bool nul = c.text.find('\0') != std::string::npos;
        EXPECT_EQ(err, c.overflow
                           ? std::string("! Long: ") +
                                 (nul ? "Unreadable byte (NUL) in line" : "Line length overflow") +
                                 " at line 2 in file '" + path + "' !\n"
                           : "");
    }
    // ReadLine, which the map data and the level records read with, still
    // takes an over-long line without '=' for a line error.
    const std::string path = Write("long.txt", std::string(300, '1') + "\n");
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "Long"), 0);
    testing::internal::CaptureStderr();
    // ReadLine still returns the line number for a bad line, so a caller has to look at badLines
    // to notice the error. ReadKey answers -1 instead.
    EXPECT_EQ(ini.ReadLine(false), 1);
    EXPECT_EQ(ini.badLines, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Line length overflow at line 1"),
              std::string::npos);
}

// The end of a file without a line end, checked by ReadKeys: a last line
// that shows the cut (a record or sub-record header without its closing
// bracket) is the line error "File cut off inside the line" and fails the
// read; any other last line was read whole, and one information line names
// its line and file, unless the file's format has no final line end. A file
// ending with its line end says nothing.
TEST_F(IniFileTest, ALastLineWithoutItsLineEndIsReadWholeUnlessItShowsTheCut) {
    struct Case {
        const char* what;
        std::string tail; // after "[Path = A]\nnode = 1, 2\n"
        int keys;         // key lines read
        int result;       // of ReadKeys
        bool warned;      // the information line
    };
    // A header without its bracket is still handed to the callback, so keys is 3 in those cases
    // although the read fails afterwards. A CR alone is no line end.
    const Case cases[] = {
        {"every line ended", "node = 3, 4\n", 3, 0, false},
        {"a key line", "node = 3, 4", 3, 0, true},
        {"a key line with CR", "node = 3, 4\r", 3, 0, true},
        {"a comment", "// the end", 2, 0, true},
        {"a blank line", "   ", 2, 0, true},
        {"a long comment", std::string(300, '/'), 2, 0, true},
        {"a record header", "[Path = B]", 3, 0, true},
        {"a sub-record header", "<on_init = 0>", 3, 0, true},
        {"a record header without its bracket", "[Path = B", 3, PZ_FAIL, false},
        {"a sub-record header without its bracket", "<on_init = 0", 3, PZ_FAIL, false},
        {"a header cut after its '='", "[Path =", 3, PZ_FAIL, false},
    };
    const std::string logPath = dir_ + "/game.log";
    for (const Case& c : cases)
        for (bool format : {false, true}) {
            SCOPED_TRACE(std::string(c.what) +
                         (format ? ", a format without a final line end" : ""));
            const std::string path = Write("end.txt", "[Path = A]\nnode = 1, 2\n" + c.tail);
            // The information lines are looked for in the log file, since stderr stays empty for
            // them. The single-occurrence check below needs a log that starts anew for each run.
            ASSERT_EQ(StartLog(logPath.c_str(), 2), 1);
            testing::internal::CaptureStderr();
            CPZIniFile ini;
            ASSERT_EQ(ini.Open(path.c_str(), "End"), 0);
            // Set after Open and before the reading starts, as the end of the file is judged
            // during ReadKeys.
            ini.noFinalLineEnd = format;
            int keys = 0;
            // The growing count is never negative, so the callback itself never stops the read.
            const int result = ini.ReadKeys([&] { return ++keys; });
            const std::string err = testing::internal::GetCapturedStderr();
            // The log is stopped before it is read back, so that its text is complete on disk.
            StopLog();
            const std::string log = vtxtest::ReadFile(logPath);
            EXPECT_EQ(keys, c.keys);
            // The expected result is the same for both values of format: a format without a final
            // line end silences the information line but does not excuse a header that was cut
            // off.
            EXPECT_EQ(result, c.result);
            const int last = c.tail.size() > 255 ? 4 : 3;
            const std::string warning = "- End: no line end at the end of the file at line " +
                                        std::to_string(last) + " in file '" + path + "'.\n";
            const bool warned = c.warned && !format;
            EXPECT_EQ(log.find(warning) != std::string::npos, warned) << log;
            // The first and the last occurrence are at the same place if there is one line, and
            // both are npos if there is none.
            EXPECT_EQ(log.find("no line end"), log.rfind("no line end")) << "one line: " << log;
            EXPECT_EQ(log.find("no line end") != std::string::npos, warned) << log;
            EXPECT_EQ(err, c.result == 0
                               ? ""
                               : "! End: File cut off inside the line at line 3 in file '" + path +
                                     "' !\n");
        }
}

// The -1 shows a field that no row has stored yet.
struct Record {
    int speed = -1;
    int count = -1;
    std::vector<int> seen; // what the list row's reader was handed
};

// A reader for a key row: it gets the range from the row and passes it on to LimitedList, together
// with the required count of 2.
int ReadPair(CPZIniFile& ini, Record& r, int lo, int hi) {
    CPZIList list;
    // Returns before touching seen, so a wrong count keeps the values of an earlier good line. In
    // the test below "pair = 1" leaves {0, 50} in place.
    if (ini.LimitedList(&list, 2, lo, hi) < 0)
        return PZ_FAIL;
    r.seen.assign(list.data, list.data + list.count);
    return 0;
}

// A row's key takes its line (no regard to case): a member row stores the
// number held to the row's range, a reader row gets the range with the
// line; another key is no row's; a reader's failure is the row's. ReadKeys
// over the open file stops at the first line error with PZ_FAIL.
TEST_F(IniFileTest, KeyRowsStoreHoldAndReadTheirKeys) {
    // A row names either a member or a reader and leaves the other null.
    const KeyRow<Record> rows[] = {
        {"speed", &Record::speed, -5, 9, nullptr},
        {"pair", nullptr, 0, 100, ReadPair},
    };
    const std::string logPath = dir_ + "/game.log";
    const std::string path = Write("rows.txt", "SPEED = 12\nother = 3\npair = -1, 50\n"
                                               "pair = 1\nspeed = 4\n" +
                                                   std::string("x = \0", 5) + "\nspeed = 7\n");
    ASSERT_EQ(StartLog(logPath.c_str(), 2), 1);
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "Rows"), 0);
    Record r;
    std::vector<int> results;
    const int read = ini.ReadKeys([&] {
        results.push_back(ini.ApplyKeyRows(rows, r));
        return 0;
    });
    StopLog();
    EXPECT_EQ(read, PZ_FAIL);
    EXPECT_EQ(results, (std::vector<int>{1, 0, 1, PZ_FAIL, 1}));
    EXPECT_EQ(r.speed, 4) << "the line after the NUL is not read";
    EXPECT_EQ(r.seen, (std::vector<int>{0, 50}));
    const std::string log = vtxtest::ReadFile(logPath);
    for (const std::string& line : {
             "- Rows: Key SPEED = 12 is out of range (-5 - 9), 9 is used at line 1 in file '" +
                 path + "'",
             "- Rows: Key pair = -1 is out of range (0 - 100), 0 is used at line 3 in file '" +
                 path + "'",
             "! Rows: Wrong param count in key 'pair' (1 <> 2) at line 4 in file '" + path + "'",
             "! Rows: Unreadable byte (NUL) in line at line 6 in file '" + path + "'",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    int limited = 0;
    for (size_t at = log.find("out of range"); at != std::string::npos;
         at = log.find("out of range", at + 1))
        ++limited;
    EXPECT_EQ(limited, 2) << log;
}

// Numbers limited where they are read: at, below and above the range, and
// numbers past int (20 digits) held at the range's end, each value outside
// one information line naming the key, the line and the file.
TEST_F(IniFileTest, NumbersAreLimitedToTheirRangeAsTheyAreRead) {
    struct Case {
        const char* text;
        int want;
        long long logged; // the number the line names, 0 for no line
    };
    // The range is -5 to 9, both ends included. The log names the number as read in 64 bits, so 20
    // digits show up as the largest or smallest long long while the stored value is 9 or -5.
    const Case cases[] = {
        {"-5", -5, 0},
        {"9", 9, 0},
        {"-6", -5, -6},
        {"10", 9, 10},
        {"2147483647", 9, 2147483647LL},
        {"-2147483648", -5, -2147483648LL},
        {"99999999999999999999", 9, 9223372036854775807LL},
        {"-99999999999999999999", -5, -9223372036854775807LL - 1},
    };
    const std::string logPath = dir_ + "/game.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = Write("n.txt", std::string("\nspeed = ") + c.text + "\n");
        ASSERT_EQ(StartLog(logPath.c_str(), 2), 1);
        CPZIniFile ini;
        ASSERT_EQ(ini.Open(path.c_str(), "Limits"), 0);
        ASSERT_EQ(ini.ReadKey(), 2);
        // A value outside the range, so that the call for another key is seen to leave v alone and
        // not even limit it.
        int v = 1234;
        EXPECT_EQ(ini.GetIntInRange("other", &v, -5, 9), 0);
        EXPECT_EQ(v, 1234);
        EXPECT_EQ(ini.GetIntInRange("speed", &v, -5, 9), 1);
        StopLog();
        EXPECT_EQ(v, c.want);
        const std::string log = vtxtest::ReadFile(logPath);
        const std::string line = "- Limits: Key speed = " + std::to_string(c.logged) +
                                 " is out of range (-5 - 9), " + std::to_string(c.want) +
                                 " is used at line 2 in file '" + path + "'";
        EXPECT_EQ(log.find(line) != std::string::npos, c.logged != 0) << log;
        // Catches a message with any other wording or number, which the search for the exact line
        // would miss.
        EXPECT_EQ(log.find("out of range") == std::string::npos, c.logged == 0) << log;
    }

    // A list: every value limited, one line for the key; 20 digits are not wrapped.
    const std::string path =
        Write("list.txt", "hp_factor = 50, 99999999999, -2147483648, 7, -99999999999\n");
    ASSERT_EQ(StartLog(logPath.c_str(), 2), 1);
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "Limits"), 0);
    ASSERT_EQ(ini.ReadKey(), 1);
    CPZIList list;
    // A count of 0 accepts a list of any length. Values past int are held at its ends on reading,
    // so 99999999999 becomes 2147483647 and does not wrap.
    ASSERT_EQ(ini.GetIntList("hp_factor", &list, 0), 5);
    EXPECT_EQ(std::vector<int>(list.data, list.data + list.count),
              (std::vector<int>{50, 2147483647, -2147483647 - 1, 7, -2147483647 - 1}));
    // Three of the five values are outside 0 to 100, but one message covers the key. It names the
    // first of them as it stands in the list, 2147483647, not the digits in the file.
    ini.LimitList(&list, 0, 100);
    StopLog();
    EXPECT_EQ(std::vector<int>(list.data, list.data + list.count),
              (std::vector<int>{50, 100, 0, 7, 0}));
    const std::string log = vtxtest::ReadFile(logPath);
    EXPECT_NE(log.find("- Limits: Key hp_factor = 2147483647 is out of range (0 - 100), 100 is "
                       "used at line 1 in file '" +
                       path + "'"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("out of range"), log.rfind("out of range")) << log;
}

TEST_F(IniFileTest, Getters) {
    // Each line serves one step of the test. "12abc" reads as 12 and "abc" as 0, and both count as
    // found.
    std::string path = Write("get.txt", "n = 12abc\nm = abc\nk = -7\nlist = 1, 2\nlist = 4 5\t6\n");
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "Getters"), 0);

    struct Case {
        const char* name;
        int getInt;
        int out;
        bool hasString;
    };
    // The outer entries follow the first three lines of the file. The getters look at the current
    // line alone, so asking for "n" while "m" is current finds nothing.
    const std::vector<std::vector<Case>> perLine = {
        {{"n", 1, 12, true}, {"N", 1, 12, true}, {"m", 0, 99, false}},
        {{"m", 1, 0, true}, {"n", 0, 99, false}},
        {{"K", 1, -7, true}, {"", 0, 99, false}},
    };
    for (const auto& cases : perLine) {
        ASSERT_GT(ini.ReadKey(false), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ini.key) + " as " + c.name);
            // 99 stands in none of the lines, so an untouched out is easy to tell from a stored 0.
            int out = 99;
            EXPECT_EQ(ini.GetInt(c.name, &out), c.getInt);
            EXPECT_EQ(out, c.out);
            EXPECT_EQ(ini.GetString(c.name) != nullptr, c.hasString);
            if (c.hasString) {
                EXPECT_STREQ(ini.GetString(c.name), ini.value);
            }
        }
        int out = 99;
        // A null name is an error and not a missing key, and out keeps its value here too.
        EXPECT_EQ(ini.GetInt(nullptr, &out), PZ_FAIL);
        EXPECT_EQ(out, 99);
    }

    CPZIList list;
    ASSERT_EQ(ini.ReadKey(false), 4);
    EXPECT_EQ(ini.GetIntList("other", &list, 2), 0);
    EXPECT_EQ(ini.GetIntList(nullptr, &list, 2), -1);
    EXPECT_EQ(ini.GetIntList("LIST", &list, 2), 2);
    EXPECT_EQ(ini.GetIntList("list", &list, 0), 2);
    int errors = GetLogErrorCount();
    testing::internal::CaptureStderr();
    // A wrong count answers -2 and logs the error itself, so a caller need not report it again.
    // The values read so far stay in the list, as the checks below show.
    EXPECT_EQ(ini.GetIntList("list", &list, 3), -2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "! Getters: Wrong param count in key 'list' (2 <> 3) at line 4 in file '" + path +
                  "' !\n");
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.data[1], 2);
    ASSERT_EQ(ini.ReadKey(false), 5);
    // Blanks and tabs part the values just as commas do: "4 5\t6" gives three.
    EXPECT_EQ(ini.GetIntList("list", &list, 3), 3);
    EXPECT_EQ(list.data[2], 6);
}

TEST_F(IniFileTest, ErrorMessagesNameCallerLineAndFile) {
    // The value holds printf marks, and so does the caller name below. They must come out
    // unchanged, which shows that neither is used as a format.
    std::string path = Write("errors.txt", "\nfirst = 1\nsecond = %s%n\n");
    std::string missing = dir_ + "/missing.txt";
    struct Case {
        const char* name;
        std::string want;
    };
    std::vector<Case> cases;
    std::vector<std::string> got;
    int errors = GetLogErrorCount();

    CPZIniFile ini;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ini.Open(missing.c_str(), "Load%s%n"), PZ_FAIL);
    got.push_back(testing::internal::GetCapturedStderr());
    cases.push_back({"missing file", "! Load%s%n: Unable to open file '" + missing + "' !\n"});

    // The object can be opened after a failed Open. The caller name is cut to 30 characters.
    EXPECT_EQ(ini.Open(path.c_str(), "Loader with a very long name indeed"), 0);
    EXPECT_STREQ(ini.callerName, "Loader with a very long name i");
    ASSERT_EQ(ini.ReadKey(false), 2);
    testing::internal::CaptureStderr();
    // The second Open is refused and leaves the file, its position and the current key alone, yet
    // it takes over the new caller name. The later messages therefore begin with "Again".
    EXPECT_EQ(ini.Open(path.c_str(), "Again"), PZ_FAIL);
    got.push_back(testing::internal::GetCapturedStderr());
    cases.push_back({"second open", "! Again: CPZIniFile is already opened !\n"});
    EXPECT_STREQ(ini.key, "first"); // the open file is untouched

    ASSERT_EQ(ini.ReadKey(false), 3);
    testing::internal::CaptureStderr();
    ini.Error("Unknown key '%s' = '%s'", ini.key, ini.value);
    got.push_back(testing::internal::GetCapturedStderr());
    cases.push_back({"line error", "! Again: Unknown key 'second' = '%s%n' at line 3 in file '" +
                                       path + "' !\n"});

    testing::internal::CaptureStderr();
    // Names the file without a line, for errors that belong to no single line.
    ini.FileError("No %s defined", "tiles");
    got.push_back(testing::internal::GetCapturedStderr());
    cases.push_back({"file error", "! Again: No tiles defined in file '" + path + "' !\n"});

    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].want) << cases[i].name;
    EXPECT_EQ(GetLogErrorCount(), errors + static_cast<int>(cases.size()));

    // Reading without a file behaves like the end of a file: 0, not an error.
    CPZIniFile unopened;
    EXPECT_STREQ(unopened.callerName, "CPZIniFile (unknown)");
    EXPECT_EQ(unopened.keyIndex, -1);
    EXPECT_EQ(unopened.ReadKey(false), 0);
    EXPECT_EQ(unopened.ReadKey(true), 0);
}

TEST_F(IniFileTest, ScrambledFileWrittenAndReadBack) {
    // Every printable ASCII character, '=' and brackets included, so the reader must split at the
    // first '=' alone. It begins with a blank, which is dropped from the value, hence substr(1)
    // below.
    std::string printable;
    for (int b = 0x20; b <= 0x7E; ++b)
        printable.push_back(static_cast<char>(b));
    // These bytes are negative where char is signed, so they show whether scrambling and reading
    // back keep the upper half of the byte range.
    std::string cyrillic = "\xA8\xB8";
    for (int b = 0xC0; b <= 0xFF; ++b)
        cyrillic.push_back(static_cast<char>(b));
    const std::vector<std::string> texts = {
        "[Profile = " + cyrillic.substr(0, 40) + "]",
        "name = " + cyrillic,
        "all = " + printable,
        "<item = 4>",
        "cash.3 = 1200",
        "max = " + std::string(249, 'z'), // 255 characters, the longest line
    };
    std::string path = dir_ + "/save_1.sav";
    // Binary mode, so that no scrambled byte is changed on its way to disk.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (const std::string& t : texts)
        ASSERT_TRUE(WriteScrambledLine((t + "\n").c_str(), f));
    fclose(f);

    std::string raw = vtxtest::ReadFile(path);
    // The line end is stored as another byte too, so the raw file has no lines a plain reader
    // could split.
    EXPECT_EQ(raw.find('\n'), std::string::npos);
    EXPECT_EQ(raw.find("name"), std::string::npos);

    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "LoadProfile"), 0);
    struct Want {
        int kind;
        std::string key;
        std::string value;
    };
    const std::vector<Want> wants = {
        {2, "Profile", cyrillic.substr(0, 40)},
        {1, "name", cyrillic},
        {1, "all", printable.substr(1)},
        {3, "item", "4"},
        {1, "cash", "1200"},
        {1, "max", std::string(249, 'z')},
    };
    for (size_t i = 0; i < wants.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ini.ReadKey(true), static_cast<int>(i) + 1);
        EXPECT_EQ(ini.lineKind, wants[i].kind);
        EXPECT_EQ(std::string(ini.key), wants[i].key);
        EXPECT_EQ(std::string(ini.value), wants[i].value);
        // The whole line comes back as it was written, with the blank that the value has lost and
        // the ".3" that was split from its key.
        EXPECT_EQ(std::string(ini.line), texts[i]);
    }
    // The last line read, "max", has no suffix; the 3 of "cash.3" before it must not stay behind.
    EXPECT_EQ(ini.keyIndex, -1);
    EXPECT_EQ(ini.ReadKey(true), 0);
}

TEST_F(IniFileTest, ScrambledLineOverflowAndUnendedLine) {
    std::string path = dir_ + "/bad.sav";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WriteScrambledLine("ok = 1\n", f));
    // "long = " takes 7 characters, so the line has 256, one more than fits. Writing it succeeds
    // and the reader is the one to refuse it.
    ASSERT_TRUE(WriteScrambledLine(("long = " + std::string(249, 'y') + "\n").c_str(), f));
    fclose(f);
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(path.c_str(), "LoadProfile"), 0);
    EXPECT_EQ(ini.ReadKey(true), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ini.ReadKey(true), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "! LoadProfile: Line length overflow at line 2 in file '" + path + "' !\n");

    // A last line without its end is dropped.
    std::string cut = dir_ + "/cut.sav";
    f = fopen(cut.c_str(), "wb");
    // One call may hold several lines. The second has no line end and is lost on reading, while a
    // plain file gives its unended last line whole.
    ASSERT_TRUE(WriteScrambledLine("a = 1\nb = 2", f));
    fclose(f);
    CPZIniFile tail;
    ASSERT_EQ(tail.Open(cut.c_str(), "LoadProfile"), 0);
    EXPECT_EQ(tail.ReadKey(true), 1);
    EXPECT_STREQ(tail.key, "a");
    EXPECT_EQ(tail.ReadKey(true), 0);
}

TEST_F(IniFileTest, SameLinesFromThePackedArchive) {
    // Entry names the disk does not hold, so that only the archive can serve them.
    std::string root = dir_ + "/content";
    std::string lines = vtxtest::ReadFile(kLinesFixture);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(system(("mkdir -p '" + root + "/data/defs' '" + root + "/data/saves'").c_str()), 0);
    ASSERT_TRUE(vtxtest::WriteFile(root + "/data/defs/ini_lines.txt", lines));
    FILE* save = fopen((root + "/data/saves/ini_save.sav").c_str(), "wb");
    ASSERT_NE(save, nullptr);
    const std::vector<std::string> texts = {"[Profile = \xC8\xE2\xE0\xED]", "cash = 1200",
                                            "<item = 4>"};
    for (const std::string& t : texts)
        ASSERT_TRUE(WriteScrambledLine((t + "\n").c_str(), save));
    fclose(save);

    std::string archive = dir_ + "/test.dat";
    // Packs the tree below root, so the entries are named from there, as in
    // "data/defs/ini_lines.txt".
    vtxtest::ProcessResult packed =
        vtxtest::RunProcess({std::string(VTX_BINARY_DIR) + "/vtxpack/vtxpack", root, archive});
    ASSERT_EQ(packed.status, 0) << packed.err;
    ASSERT_EQ(pkio_open_archive(archive.c_str(), -1), PKIO_OK);

    FILE* probe = pkio_fopen("data/defs/ini_lines.txt", "r");
    ASSERT_NE(probe, nullptr);
    // An archive entry is given out as a small handle number in place of a FILE pointer. A value
    // up to the limit therefore shows that the entry came from the archive and not from disk, and
    // it must be closed with pkio_fclose.
    EXPECT_LE(reinterpret_cast<uintptr_t>(probe), static_cast<uintptr_t>(PKIO_MAX_HANDLES));
    pkio_fclose(probe);

    // Backslashes and upper case directories must find the same entry as the forward slashes in
    // the next call.
    CheckLinesFile("DATA\\DEFS\\ini_lines.txt");
    CheckKeysFile("data/defs/ini_lines.txt");

    CPZIniFile ini;
    ASSERT_EQ(ini.Open("data/saves/ini_save.sav", "LoadProfile"), 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(ini.ReadKey(true), static_cast<int>(i) + 1);
        // Scrambled lines from the archive must match the same texts that were written to disk
        // before packing.
        EXPECT_EQ(std::string(ini.line), texts[i]);
    }
    EXPECT_EQ(ini.lineKind, 3);
    EXPECT_STREQ(ini.key, "item");
    EXPECT_EQ(ini.ReadKey(true), 0);

    EXPECT_TRUE(FileExists("data\\saves\\INI_SAVE.SAV"));
    pkio_close_all();
    // With the archive closed the name is gone, which confirms that the reads above did not find a
    // file on disk.
    EXPECT_FALSE(FileExists("data/saves/ini_save.sav"));
}

} // namespace
