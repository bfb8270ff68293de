/*
 * Reads byte images made by SurfaceFileWriter into a SurfaceFile and checks its record count and
 * which indices count as telek. The writer's helpers damage one property of a good image at a
 * time, such as its length, a header field or the last terminator. A refused image must make read
 * return false and leave no surfaces to ask about. The last test goes to the other side of that
 * limit, with the shortest images that still have to read.
 */
#include "world/types/SurfaceFile.h"

#include "tests/fixtures/surface_file_writer.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kNames = {"asphalt", "TELEK", "grass"};

TEST(SurfaceFile, TheNamesOfTheRecordsSayWhichSurfacesAreTelek) {
    SurfaceFileWriter file(kNames, 16);
    SurfaceFile surfaces;
    ASSERT_TRUE(surfaces.read(file.bytes.data(), file.bytes.size()));
    EXPECT_EQ(surfaces.count, 3u);
    EXPECT_FALSE(surfaces.isTelek(0));
    EXPECT_TRUE(surfaces.isTelek(1));
    EXPECT_FALSE(surfaces.isTelek(2));
    // Index 3 is one past the last record; it must answer false and not look beyond the table.
    EXPECT_FALSE(surfaces.isTelek(3));

    // Records of 4 bytes or fewer hold no name that is read.
    SurfaceFileWriter short_records(kNames, 4);
    // The same object reads a second file, so surface 1, telek a moment ago, must now answer
    // false: a new read replaces the old answers.
    ASSERT_TRUE(surfaces.read(short_records.bytes.data(), short_records.bytes.size()));
    EXPECT_EQ(surfaces.count, 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(surfaces.isTelek(i));
    }
}

struct RefusedRow {
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST(SurfaceFile, FilesThatDoNotHoldWhatTheySayAreRefused) {
    // With record size 0 even a count of 0x80000000 times the size is 0, so a check of that
    // product against the file's length would let it through. The count needs a limit of its own.
    const RefusedRow rows[] = {
        {"empty", {}},
        {"header only, cut", SurfaceFileWriter(kNames, 16).cut(37).bytes},
        {"last record cut", SurfaceFileWriter(kNames, 16).cut(1).bytes},
        {"zero count", SurfaceFileWriter(kNames, 16).countField(0).bytes},
        {"huge count", SurfaceFileWriter(kNames, 16).countField(0xFFFFFFFFu).bytes},
        {"huge count, record size 0", SurfaceFileWriter(kNames, 0).countField(0x80000000u).bytes},
        {"huge record size", SurfaceFileWriter(kNames, 16).recordSizeField(0xFFFFFFF0u).bytes},
        {"last name unterminated", SurfaceFileWriter(kNames, 16).unterminated().bytes},
    };
    for (const RefusedRow& row : rows) {
        SCOPED_TRACE(row.what);
        SurfaceFile surfaces;
        EXPECT_FALSE(surfaces.read(row.bytes.data(), row.bytes.size()));
        EXPECT_EQ(surfaces.count, 0u);
        EXPECT_FALSE(surfaces.isTelek(0));
    }
}

// A file just long enough for its records reads; a name may run on into the
// next record as long as its NUL lies inside the file.
TEST(SurfaceFile, TheShortestFileForItsCountReads) {
    // The image is cut to 15 bytes, and its last byte, at index 14, is the NUL that ends the
    // names. One byte less would leave them unterminated.
    SurfaceFileWriter zero(kNames, 0);
    zero.bytes.resize(12 + 3);
    zero.bytes[12] = 'x';
    zero.bytes[14] = 0;
    SurfaceFile surfaces;
    EXPECT_TRUE(surfaces.read(zero.bytes.data(), zero.bytes.size()));
    // The five-letter names lie five bytes apart with no room for a NUL between them, so the first
    // runs on through the second and only the second ends as "telek". That it matches in lower
    // case, like "TELEK" above, shows that case is ignored.
    SurfaceFileWriter overlapping({"telek", "telek"}, 5);
    overlapping.bytes.push_back(0);
    EXPECT_TRUE(surfaces.read(overlapping.bytes.data(), overlapping.bytes.size()));
    EXPECT_EQ(surfaces.count, 2u);
    EXPECT_FALSE(surfaces.isTelek(0)); // "telektelek"
    EXPECT_TRUE(surfaces.isTelek(1));
}

} // namespace
