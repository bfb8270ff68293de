/*
 * Tests the file layer, which hands out small handle numbers and keeps closed read files open in
 * its cache for the next open of the same name. Much of what is checked follows from that cache: a
 * reused handle starts at the beginning, a busy one is not shared, and an operation that changes a
 * file must drop the idle copy. Contents are often written and read back outside the layer, so the
 * disk is compared with what a handle delivers.
 */
#include "platform/sys_file.h"

#include "platform/sys_memory.h"
#include "platform/sys_os_file.h"
#include "tests/support/FileText.h"
#include "tests/support/WorkFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::string read_handle(int handle, int length) {
    // Shrunk to the bytes actually read, so a short read gives a shorter text and a failed one
    // gives an empty text.
    std::string text(static_cast<size_t>(length), '\0');
    int got = sys_file_read(handle, text.data(), length);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// Every test starts with an empty cache in its own folder.
class SysFileTest : public testing::Test {
protected:
    void SetUp() override { sys_file_layer_init(); }
    void TearDown() override { sys_file_layer_shutdown(); }
    WorkFolder folder;
};

} // namespace

TEST_F(SysFileTest, ReopeningAReadFileReusesItsHandleFromTheStart) {
    write_text("pack.rpk", "0123456789");
    int handle = sys_file_open_read("pack.rpk");
    ASSERT_GE(handle, 1);
    EXPECT_EQ(read_handle(handle, 4), "0123");
    sys_file_close(handle);
    EXPECT_EQ(sys_file_read(handle, nullptr, 0), -1); // an idle handle is not open
    // The same slot comes back, rewound: the four bytes read before the close are read again.
    EXPECT_EQ(sys_file_open_read("pack.rpk"), handle);
    EXPECT_EQ(read_handle(handle, 4), "0123");
    // A busy slot is never shared: the same name open twice takes two slots.
    int second = sys_file_open_read("pack.rpk");
    EXPECT_NE(second, handle);
    EXPECT_GE(second, 1);
    sys_file_close(second);
    sys_file_close(handle);
}

TEST_F(SysFileTest, FifteenHandlesThenTheLeastRecentlyUsedIdleSlot) {
    std::vector<int> handles;
    for (int i = 0; i < 16; ++i) {
        write_text("file" + std::to_string(i), "content " + std::to_string(i));
    }
    for (int i = 0; i < SYS_FILE_HANDLES; ++i) {
        handles.push_back(sys_file_open_read(("file" + std::to_string(i)).c_str()));
        ASSERT_GE(handles.back(), 1);
    }
    // The sixteenth file finds 15 busy slots and is refused with 0, which is not a valid handle.
    EXPECT_EQ(sys_file_open_read("file15"), 0);
    // Two become idle; the one opened earlier is the least recently used.
    sys_file_close(handles[7]);
    // Closed in the opposite order to the opens, so the expected slot shows that use is dated by
    // the open and not by the close.
    sys_file_close(handles[3]);
    EXPECT_EQ(sys_file_open_read("file15"), handles[3]);
    EXPECT_EQ(read_handle(handles[3], 20), "content 15");
    // file7 stayed cached idle: reopening it finds its slot.
    EXPECT_EQ(sys_file_open_read("file7"), handles[7]);
    for (int handle : handles) {
        sys_file_close(handle);
    }
}

TEST_F(SysFileTest, OpeningForWritingTruncatesAndDropsTheIdleReadCopy) {
    write_text("save.bin", "old save data");
    int reader = sys_file_open_read("save.bin");
    ASSERT_GE(reader, 1);
    sys_file_close(reader);
    int writer = sys_file_open_write("save.bin");
    ASSERT_GE(writer, 1);
    // The file is already empty after the open, before anything is written.
    EXPECT_EQ(read_text("save.bin"), "");
    EXPECT_EQ(sys_file_write(writer, "new", 3), 3);
    sys_file_close(writer);
    EXPECT_EQ(read_text("save.bin"), "new");
    // An idle copy left from the first read could still stand for the old file; this open must
    // deliver the new content.
    int again = sys_file_open_read("save.bin");
    EXPECT_EQ(read_handle(again, 20), "new");
    sys_file_close(again);
    // Writing creates missing folders, below the folders that resolve.
    int nested = sys_file_open_write("Saves\\Slot1\\Game.sav");
    ASSERT_GE(nested, 1);
    sys_file_close(nested);
    EXPECT_TRUE(std::filesystem::is_regular_file("Saves/Slot1/Game.sav"));
}

// Both names resolve to one file, yet they are two cache entries.
TEST_F(SysFileTest, CacheNamesAreComparedWithRegardToCase) {
    std::filesystem::create_directory("Data");
    write_text("Data/Save.bin", "saved");
    int exact = sys_file_open_read("Data/Save.bin");
    ASSERT_GE(exact, 1);
    sys_file_close(exact);
    int other = sys_file_open_read("data/save.bin");
    ASSERT_GE(other, 1);
    EXPECT_NE(other, exact);
    EXPECT_EQ(read_handle(other, 10), "saved");
    sys_file_close(other);
    // '\' is '/' for the cache as well.
    EXPECT_EQ(sys_file_open_read("Data\\Save.bin"), exact);
    sys_file_close(exact);
}

TEST_F(SysFileTest, SeekFromCountsTheEndFromTheSizeAtTheOpen) {
    int handle = sys_file_open_write("seek.bin");
    ASSERT_GE(handle, 1);
    EXPECT_EQ(sys_file_write(handle, "0123456789", 10), 10);
    // The size is the one recorded at the open, so the ten bytes just written do not count.
    EXPECT_EQ(sys_file_size(handle), 0);
    // A seek returns the position it leaves, not the one it reaches. Origin 0 counts from the
    // start, 1 from the end and 2 from the current position.
    EXPECT_EQ(sys_file_seek_from(handle, 1, 0), 10); // to the size at open, 0
    EXPECT_EQ(sys_file_seek_from(handle, 2, 3), 0);
    // Leaves 3, which the relative seek before it had reached from 0.
    EXPECT_EQ(sys_file_seek_from(handle, 0, 7), 3);
    EXPECT_EQ(sys_file_seek(handle, 2), 7);
    // A handle opened for writing can be read as well; the position is now 5.
    EXPECT_EQ(read_handle(handle, 3), "234");
    for (int origin : {-1, 3, 4}) {
        EXPECT_EQ(sys_file_seek_from(handle, origin, 0), -1) << origin;
    }
    // 5 - 100 would lie before the start, so the seek is refused.
    EXPECT_EQ(sys_file_seek_from(handle, 2, -100), -1);
    sys_file_close(handle);
    handle = sys_file_open_read("seek.bin");
    // Opened again, the file has its size of 10, and 10 - 2 = 8 is where "89" begins.
    EXPECT_EQ(sys_file_seek_from(handle, 1, -2), 0);
    EXPECT_EQ(read_handle(handle, 5), "89");
    sys_file_close(handle);
}

TEST_F(SysFileTest, HandlesOutsideTheCacheAreRefused) {
    // Valid handles run from 1 to 15, so 0 and 16 are the nearest wrong ones.
    for (int handle : {-1, 0, 16, 1000}) {
        EXPECT_EQ(sys_file_size(handle), -1) << handle;
        EXPECT_EQ(sys_file_seek(handle, 0), -1) << handle;
        EXPECT_EQ(sys_file_seek_from(handle, 0, 0), -1) << handle;
        EXPECT_EQ(sys_file_read(handle, nullptr, 0), -1) << handle;
        EXPECT_EQ(sys_file_write(handle, "x", 1), -1) << handle;
        // Closing gives no result; it must simply accept a bad handle.
        sys_file_close(handle);
    }
    EXPECT_EQ(sys_file_size(3), -1); // in range, never opened
}

// Deleted, moved or overwritten, a name must never be served from the file
// the cache still held open.
TEST_F(SysFileTest, ChangingAFileClosesItsIdleCachedCopy) {
    write_text("level.dat", "first");
    int handle = sys_file_open_read("level.dat");
    sys_file_close(handle);
    EXPECT_EQ(sys_file_delete("level.dat"), 0);
    write_text("level.dat", "second");
    handle = sys_file_open_read("level.dat");
    EXPECT_EQ(read_handle(handle, 10), "second");
    sys_file_close(handle);

    // The target folder does not exist yet, so the move has to create it.
    EXPECT_EQ(sys_file_move("level.dat", "old/level.dat"), 0);
    write_text("level.dat", "third");
    handle = sys_file_open_read("level.dat");
    EXPECT_EQ(read_handle(handle, 10), "third");
    sys_file_close(handle);
    // Opening and closing the moved file leaves an idle copy under its new name, which the copy
    // below must drop.
    handle = sys_file_open_read("old/level.dat");
    EXPECT_EQ(read_handle(handle, 10), "second");
    sys_file_close(handle);

    write_text("other.dat", "fourth");
    EXPECT_EQ(sys_file_copy("other.dat", "old/level.dat"), 0);
    handle = sys_file_open_read("old/level.dat");
    EXPECT_EQ(read_handle(handle, 10), "fourth");
    sys_file_close(handle);

    // Saving over a name drops its idle copy too, and returns the number of bytes written.
    EXPECT_EQ(sys_file_save("old/level.dat", "fifth", 5), 5);
    handle = sys_file_open_read("old/level.dat");
    EXPECT_EQ(read_handle(handle, 10), "fifth");
    sys_file_close(handle);
}

TEST_F(SysFileTest, ReadAllGivesTheByteCountOrWhyNot) {
    write_text("whole.txt", "whole file");
    // A null buffer asks the layer to allocate one, which the caller then frees with sys_free.
    void* buffer = nullptr;
    EXPECT_EQ(sys_file_read_all("WHOLE.TXT", &buffer), 10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(buffer), 10), "whole file");
    sys_free(buffer);
    char own[16];
    // A buffer that is already set is filled in place and the pointer stays as it was.
    buffer = own;
    EXPECT_EQ(sys_file_read_all("whole.txt", &buffer), 10);
    EXPECT_EQ(buffer, own);

    buffer = nullptr;
    EXPECT_EQ(sys_file_read_all("missing.txt", &buffer), -1);
    write_text("empty.txt", "");
    // An empty file gives -2 when a buffer would have to be allocated, and leaves the pointer
    // null. With the caller's own buffer it is an ordinary read of 0 bytes.
    EXPECT_EQ(sys_file_read_all("empty.txt", &buffer), -2);
    EXPECT_EQ(buffer, nullptr);
    buffer = own;
    EXPECT_EQ(sys_file_read_all("empty.txt", &buffer), 0);
    EXPECT_EQ(sys_file_read_all("whole.txt", nullptr), -1);
}

TEST_F(SysFileTest, ExistsAndStampOfRegularFilesOnly) {
    write_text("file.txt", "x");
    std::filesystem::create_directory("folder");
    EXPECT_EQ(sys_file_exists("file.txt"), 1);
    EXPECT_EQ(sys_file_exists("FILE.TXT"), 1);
    EXPECT_EQ(sys_file_exists("folder"), 0);
    EXPECT_EQ(sys_file_exists("missing"), 0);
    // 0 stands for no stamp, here because the name is a folder.
    EXPECT_EQ(sys_file_stamp("folder"), 0U);
    // The times are set by hand, so the comparison needs no waiting between two writes.
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "file.txt", times, 0), 0);
    unsigned before = sys_file_stamp("file.txt");
    times[0].tv_sec = times[1].tv_sec = 1000000004;
    ASSERT_EQ(utimensat(AT_FDCWD, "file.txt", times, 0), 0);
    EXPECT_GT(sys_file_stamp("file.txt"), before);
}

// Names of 256 characters are legal paths here, yet the layer refuses them
// rather than cutting them down to another name.
TEST_F(SysFileTest, NamesOverTheLimitAreRefusedNotCut) {
    std::filesystem::create_directory("d");
    // 2 + 253 = 255 characters is the longest name accepted; the next one has 256. The folder is
    // needed because Linux limits a single path component to 255 bytes.
    std::string longest = "d/" + std::string(253, 'f');
    std::string tooLong = "d/" + std::string(254, 'g');
    write_text(longest, "fits");
    write_text(tooLong, "exists");
    int handle = sys_file_open_read(longest.c_str());
    EXPECT_GE(handle, 1);
    sys_file_close(handle);
    EXPECT_EQ(sys_file_open_read(tooLong.c_str()), 0);
    void* buffer = nullptr;
    EXPECT_EQ(sys_file_read_all(tooLong.c_str(), &buffer), -1);
    EXPECT_EQ(sys_file_exists(tooLong.c_str()), 0);
    EXPECT_EQ(sys_file_open_write(tooLong.c_str()), 0);
    // Its first 255 characters are the name that cutting would have produced, so no such file may
    // appear.
    EXPECT_FALSE(std::filesystem::exists(tooLong.substr(0, 255)));
    // The refused open for writing must not have emptied the existing file either.
    EXPECT_EQ(read_text(tooLong), "exists");
}
