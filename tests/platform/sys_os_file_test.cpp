/*
 * Runs the file back end on real files in a work folder: whole-file save, load, copy, move and
 * delete, the tables of open files and searches, and the time stamps. Names are given with either
 * separator and in differing case, to be resolved to what is on disk. A failure is judged by its
 * return value and by error.log, since some failures must leave one line there and others none.
 * Opens and searches hand out table indices that stay taken until they are closed, so the tests
 * that fill a table also empty it again.
 */
#include "platform/sys_os_file.h"

#include "tests/support/FileText.h"
#include "tests/support/WorkFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool is_folder(const char* name) {
    struct stat info;
    return stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

// Sets access and modification time alike, in whole seconds. ASSERT_EQ leaves only this helper, so
// after a failure here the calling test still runs on.
void set_mtime(const char* name, long long seconds) {
    timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
}

// GoogleTest builds a new object for each test, so the work folder is set up before the test body
// and torn down after it.
class SysOsFileTest : public testing::Test {
protected:
    // What the back end logged: the lines of "error.log".
    std::string log() const { return read_text("error.log"); }
    WorkFolder folder;
};

} // namespace

TEST_F(SysOsFileTest, SaveCreatesMissingFoldersForEitherSeparator) {
    for (const char* name : {"a/b/c.txt", "a\\b\\c.txt"}) {
        // Cleared for each name; otherwise the second spelling would find the folders that the
        // first one made.
        std::filesystem::remove_all("a");
        EXPECT_EQ(sys_os_file_save(name, "hello", 5), 5) << name;
        EXPECT_TRUE(is_folder("a") && is_folder("a/b")) << name;
        EXPECT_EQ(read_text("a/b/c.txt"), "hello") << name;
    }
    // A new file goes below the folders that resolve without regard to case.
    EXPECT_EQ(sys_os_file_save("A\\B\\New.txt", "new", 3), 3);
    // "A\\B" resolves to the existing a/b, while the new file keeps its own capitals. No second
    // folder "A" may appear beside "a".
    EXPECT_EQ(read_text("a/b/New.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists("A"));
    // More than one write piece, and a save truncates what was there.
    std::vector<char> big(100000);
    for (size_t i = 0; i < big.size(); ++i) {
        // As 7 is odd, the pattern runs through all 256 byte values, so a stop at a zero byte or a
        // text conversion would show.
        big[i] = static_cast<char>(i * 7);
    }
    EXPECT_EQ(sys_os_file_save("a/b/c.txt", big.data(), static_cast<int>(big.size())), 100000);
    EXPECT_EQ(read_text("a/b/c.txt"), std::string(big.begin(), big.end()));
    // With length 0 the null pointer is accepted, and the file is emptied rather than left alone.
    EXPECT_EQ(sys_os_file_save("a/b/c.txt", nullptr, 0), 0);
    EXPECT_EQ(read_text("a/b/c.txt"), "");
    EXPECT_EQ(log(), "");
}

TEST_F(SysOsFileTest, CopyOverwritesButNeverEmptiesItsOwnSource) {
    write_text("source.bin", "new content");
    write_text("target.bin", "old content that is longer");
    EXPECT_EQ(sys_os_file_copy("source.bin", "target.bin"), 0);
    EXPECT_EQ(read_text("target.bin"), "new content");
    EXPECT_EQ(read_text("source.bin"), "new content");
    EXPECT_EQ(sys_os_file_copy("source.bin", "deep\\er\\copy.bin"), 0);
    EXPECT_EQ(read_text("deep/er/copy.bin"), "new content");
    EXPECT_EQ(log(), "");

    // One file under two names: truncating the target would empty the source.
    EXPECT_EQ(sys_os_file_copy("source.bin", "SOURCE.BIN"), -1);
    EXPECT_EQ(read_text("source.bin"), "new content");
    // The names differ as text, so comparing strings would not reveal that both lead to one file.
    // The log quotes them as passed, followed by the system's message and a CR LF.
    EXPECT_EQ(log(), "Copy (source.bin to SOURCE.BIN): Invalid argument\r\n");
}

TEST_F(SysOsFileTest, MoveNeverReplacesAnExistingTarget) {
    write_text("from.txt", "from");
    write_text("to.txt", "to");
    // A plain POSIX rename would replace to.txt without an error, so the move itself has to refuse
    // an existing target.
    EXPECT_EQ(sys_os_file_move("from.txt", "to.txt"), -1);
    EXPECT_EQ(read_text("from.txt"), "from");
    EXPECT_EQ(read_text("to.txt"), "to");
    EXPECT_EQ(log(), "Move (from.txt to to.txt): File exists\r\n");

    EXPECT_EQ(sys_os_file_move("from.txt", "new/folder/moved.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists("from.txt"));
    EXPECT_EQ(read_text("new/folder/moved.txt"), "from");
}

// The shared-memory file system is another device than the working folder, so
// rename fails there and the move copies and deletes.
TEST_F(SysOsFileTest, MoveWorksAcrossFileSystems) {
    // The process id keeps test processes that run at the same time apart; the removal clears what
    // an earlier process with the same id may have left.
    std::string other = "/dev/shm/varnok-move-" + std::to_string(getpid());
    std::filesystem::remove_all(other);
    struct stat here;
    struct stat there;
    ASSERT_EQ(mkdir(other.c_str(), 0777), 0);
    ASSERT_EQ(stat(".", &here), 0);
    ASSERT_EQ(stat(other.c_str(), &there), 0);
    // On a single device rename would succeed and the copying path would go untested, so the test
    // ends here instead of passing for nothing.
    ASSERT_NE(here.st_dev, there.st_dev);

    write_text("away.bin", "travelling bytes");
    std::string target = other + "/sub/away.bin";
    // The folder "sub" does not exist yet, so the move must create it on the other device too.
    EXPECT_EQ(sys_os_file_move("away.bin", target.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists("away.bin"));
    EXPECT_EQ(read_text(target), "travelling bytes");

    // And back, onto an existing file: refused, both kept.
    write_text("away.bin", "stays");
    // The copying path must keep the rule as well, although sys_os_file_copy on its own does
    // overwrite its target.
    EXPECT_EQ(sys_os_file_move(target.c_str(), "away.bin"), -1);
    EXPECT_EQ(read_text("away.bin"), "stays");
    EXPECT_EQ(read_text(target), "travelling bytes");
    std::filesystem::remove_all(other);
}

// A failed open for reading and the delete of a missing file are silent.
TEST_F(SysOsFileTest, MissingFilesAreQuietFailures) {
    EXPECT_EQ(sys_os_file_delete("missing.txt"), -1);
    EXPECT_EQ(sys_os_file_delete("missing/deeper.txt"), -1);
    EXPECT_EQ(sys_os_open_read("missing.txt"), -1);
    EXPECT_EQ(sys_os_file_size("missing.txt"), -1);
    // A null destination will do, as a missing file has nothing to store.
    EXPECT_EQ(sys_os_file_load("missing.txt", nullptr), -1);
    EXPECT_EQ(sys_os_file_exists("missing.txt"), 0);
    // Zero cannot be mistaken for a real stamp: the earliest one, for 1980-01-01, is 1081344.
    EXPECT_EQ(sys_os_file_stamp("missing.txt"), 0U);
    EXPECT_EQ(log(), "");
    write_text("present.txt", "x");
    EXPECT_EQ(sys_os_file_delete("Present.TXT"), 0);
    EXPECT_FALSE(std::filesystem::exists("present.txt"));
}

// One failing call and the line it must log, without the line end. run is a plain function
// pointer, so the lambdas in the table can capture nothing.
struct ReportRow {
    const char* what;
    int (*run)();
    const char* line;
};

// Each failure is one line with the system's message text, and the caller goes on.
TEST_F(SysOsFileTest, ReportsEachSystemFailureAsOneLogLine) {
    static const ReportRow rows[] = {
        {"open a folder for writing", [] { return sys_os_open_write("folder"); },
         "OpenWrite (folder): Is a directory"},
        {"save onto a folder", [] { return sys_os_file_save("folder", "x", 1); },
         "Save (folder): Is a directory"},
        {"save below a file", [] { return sys_os_file_save("plain.txt/x", "x", 1); },
         "Save (plain.txt/x): Not a directory"},
        {"copy a missing file", [] { return sys_os_file_copy("missing", "copy"); },
         "Copy (missing to copy): No such file or directory"},
        {"copy a folder", [] { return sys_os_file_copy("folder", "copy"); },
         "Copy (folder to copy): Is a directory"},
        {"move a missing file", [] { return sys_os_file_move("missing", "moved"); },
         "Move (missing to moved): No such file or directory"},
        {"delete a folder", [] { return sys_os_file_delete("folder"); },
         "Delete (folder): Is a directory"},
        {"write to a read entry",
         [] {
             // The result is kept until the entry is closed, so the row leaves no slot taken. An
             // index carries no name here, which is why the logged line shows none.
             int index = sys_os_open_read("plain.txt");
             int result = sys_os_write(index, "x", 1);
             sys_os_close(index);
             return result;
         },
         "Write: Bad file descriptor"},
    };
    // The table above only stores the calls; the folder and the file they rely on must exist
    // before the loop runs them.
    ASSERT_EQ(mkdir("folder", 0777), 0);
    write_text("plain.txt", "plain");
    for (const ReportRow& row : rows) {
        // With the log removed before each row, the comparison covers exactly the one line of that
        // row.
        std::filesystem::remove("error.log");
        EXPECT_EQ(row.run(), -1) << row.what;
        EXPECT_EQ(log(), std::string(row.line) + "\r\n") << row.what;
    }
    EXPECT_FALSE(std::filesystem::exists("moved"));
    EXPECT_FALSE(std::filesystem::exists("copy"));
}

TEST_F(SysOsFileTest, RefusesLongNamesAndWhatIsNotARegularFile) {
    // One character more than the 255 that Linux allows in a name. The same name fails quietly
    // when opened for reading but is logged when opened for writing.
    std::string tooLong(256, 'n');
    EXPECT_EQ(sys_os_open_read(tooLong.c_str()), -1);
    EXPECT_EQ(sys_os_file_exists(tooLong.c_str()), 0);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(sys_os_open_write(tooLong.c_str()), -1);
    EXPECT_EQ(log(), "OpenWrite (" + tooLong + "): File name too long\r\n");

    // A pipe without a writer would block an open for reading.
    ASSERT_EQ(mkfifo("pipe", 0666), 0);
    ASSERT_EQ(mkdir("folder", 0777), 0);
    for (const char* name : {"pipe", "folder"}) {
        // The system would open a folder for reading without complaint, so this refusal depends on
        // a check of the file type.
        EXPECT_EQ(sys_os_open_read(name), -1) << name;
        EXPECT_EQ(sys_os_file_exists(name), 0) << name;
        EXPECT_EQ(sys_os_file_size(name), -1) << name;
    }
}

TEST_F(SysOsFileTest, TableOfOpenFilesHoldsThirtyTwo) {
    write_text("shared.txt", "0123456789");
    std::vector<int> open;
    for (int i = 0; i < SYS_OS_FILES; ++i) {
        // Opening one file again and again takes a new entry each time; entries are not shared by
        // name.
        open.push_back(sys_os_open_read("shared.txt"));
        ASSERT_GE(open.back(), 0);
    }
    EXPECT_EQ(sys_os_open_read("shared.txt"), -1);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(sys_os_open_write("other.txt"), -1);
    EXPECT_EQ(log(), "OpenWrite (other.txt): too many files open\r\n");
    // The full table is noticed before the file is created, so the refused open leaves nothing on
    // disk.
    EXPECT_FALSE(std::filesystem::exists("other.txt"));
    sys_os_close(open.back());
    EXPECT_EQ(sys_os_size(open.back()), -1);
    // The entry just closed is the only free one, so the next open must get the same index.
    EXPECT_EQ(sys_os_open_read("shared.txt"), open.back());
    for (int index : open) {
        sys_os_close(index);
    }
}

// The size is the one taken at the open; seek answers the previous position.
TEST_F(SysOsFileTest, EntriesKeepTheirSizeFromTheOpen) {
    int index = sys_os_open_write("grow.bin");
    ASSERT_GE(index, 0);
    EXPECT_EQ(sys_os_size(index), 0);
    EXPECT_EQ(sys_os_write(index, "0123456789", 10), 10);
    EXPECT_EQ(sys_os_size(index), 0);
    EXPECT_EQ(sys_os_tell(index), 10);
    // Answers 10, where the write ended, and moves to 4. The read then gets 10 - 4 = 6 of the 8
    // bytes asked for, and the zeroed rest of the buffer ends the string.
    EXPECT_EQ(sys_os_seek(index, 4), 10);
    char bytes[8] = {};
    EXPECT_EQ(sys_os_read(index, bytes, 8), 6);
    EXPECT_STREQ(bytes, "456789");
    EXPECT_EQ(sys_os_seek(index, -1), -1);
    sys_os_close(index);
    index = sys_os_open_write("grow.bin");
    // Opening for writing keeps the old content, unlike a save: the size taken at this open is 10,
    // not 0.
    EXPECT_EQ(sys_os_size(index), 10);
    sys_os_close(index);
    EXPECT_EQ(sys_os_file_size("grow.bin"), 10);
    char loaded[10];
    EXPECT_EQ(sys_os_file_load("GROW.BIN", loaded), 10);
    // Loading adds no terminator and the buffer has no room for one, so the length is given.
    EXPECT_EQ(std::string(loaded, 10), "0123456789");
}

struct StampRow {
    long long seconds;
    unsigned stamp;
};

TEST(SysOsStamp, LaysTimesOutAsDosDateAndTime) {
    // A stamp is the DOS date and time as one 32-bit number, halved. For 2000-06-15 12:34:56 the
    // date is 20*512 + 6*32 + 15 = 10447 and the time 12*2048 + 34*32 + 28 = 25692; (10447*65536 +
    // 25692) / 2 = 342340142. DOS counts two-second steps, so halving makes windows of four
    // seconds, and :59 still falls into the one of :56.
    static const StampRow rows[] = {
        {315532800LL, 1081344U},     // 1980-01-01 00:00:00, the first stamp
        {0, 1081344U},               // before 1980: clamped
        {961072496LL, 342340142U},   // 2000-06-15 12:34:56
        {961072499LL, 342340142U},   // three seconds later, the same window
        {4354819198LL, 2144329662U}, // 2107-12-31 23:59:58, the last stamp
        {7258118400LL, 2144329662U}, // 2200: clamped
    };
    for (const StampRow& row : rows) {
        EXPECT_EQ(sys_os_stamp_of_time(row.seconds), row.stamp) << row.seconds;
    }
    // A later time never gives a smaller stamp; four seconds always a larger one.
    for (long long t = 961072400LL; t < 961072400LL + 200000; t += 997) {
        // The odd step of 997 seconds reaches all four positions within a window, and the 200000
        // seconds cross midnight more than once.
        EXPECT_LE(sys_os_stamp_of_time(t), sys_os_stamp_of_time(t + 1)) << t;
        EXPECT_LT(sys_os_stamp_of_time(t), sys_os_stamp_of_time(t + 4)) << t;
    }
}

TEST_F(SysOsFileTest, StampsFollowTheModificationTime) {
    write_text("stamped.txt", "x");
    set_mtime("stamped.txt", 961072496LL);
    unsigned first = sys_os_file_stamp("stamped.txt");
    EXPECT_EQ(first, 342340142U);
    set_mtime("stamped.txt", 961072499LL);
    EXPECT_EQ(sys_os_file_stamp("stamped.txt"), first);
    // 12:35:00, one second past the window of the two times before, so the stamp has to grow.
    set_mtime("stamped.txt", 961072500LL);
    EXPECT_GT(sys_os_file_stamp("stamped.txt"), first);
}

TEST_F(SysOsFileTest, SearchesDeliverMatchesAndEndWithMinusThree) {
    write_text("one.txt", "1");
    write_text("TWO.TXT", "2");
    write_text("three.bin", "3");
    ASSERT_EQ(mkdir("sub.txt", 0777), 0);
    char name[256];
    int isDirectory = -1;
    // The first match is delivered together with the slot, so the loop below stores it before
    // asking for the next.
    int slot = sys_os_find_first("*.txt", name, &isDirectory);
    ASSERT_GE(slot, 0);
    std::map<std::string, int> found;
    do {
        // The map makes the check independent of the order in which the folder lists its entries.
        // "TWO.TXT" matches the lower-case pattern but keeps its own spelling.
        found[name] = isDirectory;
    } while (sys_os_find_next(slot, name, &isDirectory) == 0);
    EXPECT_EQ(sys_os_find_next(slot, name, &isDirectory), -3);
    EXPECT_EQ((found),
              (std::map<std::string, int>{{"one.txt", 0}, {"TWO.TXT", 0}, {"sub.txt", 1}}));
    EXPECT_EQ(sys_os_find_close(slot), 0);
    // -2 stands for a slot within the table that is not in use, -1 for a number outside it.
    EXPECT_EQ(sys_os_find_close(slot), -2);
    EXPECT_EQ(sys_os_find_next(slot, name, &isDirectory), -2);
    EXPECT_EQ(sys_os_find_next(SYS_OS_SEARCHES, name, &isDirectory), -1);
    EXPECT_EQ(sys_os_find_close(-1), -1);
    EXPECT_EQ(sys_os_find_first("*.none", name, &isDirectory), -2);
    EXPECT_EQ(sys_os_find_first("nofolder/*.*", name, &isDirectory), -2);

    std::vector<int> slots;
    // Every slot can still be taken, which shows that the two failed searches above kept none.
    for (int i = 0; i < SYS_OS_SEARCHES; ++i) {
        slots.push_back(sys_os_find_first("SUB.TXT", name, &isDirectory));
        ASSERT_GE(slots.back(), 0);
    }
    // -1 for a full table, as against -2 when nothing matches.
    EXPECT_EQ(sys_os_find_first("*.*", name, &isDirectory), -1);
    for (int s : slots) {
        sys_os_find_close(s);
    }
}
