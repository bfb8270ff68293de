// The File natives: the save-file format as written and read, package and
// run-time references, the whole-file operations and damaged saves.
#include "bindings/FileState.h"
#include "platform/sys_token.h"
#include "resources/ResourcePackage.h"
#include "tests/bindings/FileBindingsTest.h"

#include <cstring>

namespace {

using FileNatives = FileBindingsTest;

const std::vector<std::uint8_t> kExample = {
    0x53, 0x44, 0x41, 0x54, 0x00, 0x01, 0x02, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x05, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00,
    0x00, 0x00, 'c',  'a',  'r',  's',  '.',  'r',  'p',  'k',  0x00, 0x19, 0x00, 0x00, 0x00,
};

// int 42 and cars.rpk's resource 5, the first package the save names: the
// format's own 45 bytes, which savewrite writes too and savedump.py reads.
TEST_F(FileNatives, TheFormatsOwnExample) {
    ASSERT_EQ(open("example.sav", 1), 1);
    EXPECT_EQ(step("writeInt", {intValue(42)}), 4);
    EXPECT_EQ(step("writeId", {intValue(static_cast<int>(idIn("cars.rpk", 5)))}), 4);
    step("close");
    EXPECT_EQ(step("ptr"), 0);
    EXPECT_EQ(bytesOf("example.sav"), kExample);

    ASSERT_TRUE(saveWrite("int 42\nresid 0x00010005\npackage 1 cars.rpk\n", "written.sav"));
    EXPECT_EQ(bytesOf("written.sav"), kExample);
    const std::string dump =
        std::string("python3 ") + VARNOK_SAVEDUMP + " example.sav ir > example.txt";
    ASSERT_EQ(std::system(dump.c_str()), 0);
    std::ifstream in("example.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "header 53 44 41 54 00 01 02 00 version 2\n"
                    "body offset 8 length 8\n"
                    "package 1 'cars.rpk'\n"
                    "trailer offset 16 length 25\n"
                    "value 8 int 42\n"
                    "value 12 id 0x00010005\n"
                    "end\n");
}

// Values go out as their bytes and come back in order; a read past the body
// gives 0 or null. A null String is the empty text; a null ResourceRef, one
// without a handle and one with a stale or forged "ptr" are id 0.
TEST_F(FileNatives, ValuesWriteAndReadBackInOrder) {
    ResourceRef gone;
    const int stale = sys_token_of(&gone, TOKEN_RESOURCE);
    sys_token_drop(&gone);
    ASSERT_EQ(open("values.sav", 1), 1);
    EXPECT_EQ(step("writeInt", {intValue(-7)}), 4);
    EXPECT_EQ(step("writeFloat", {floatValue(2.5f)}), 4);
    EXPECT_EQ(step("writeText", {stringValue("abc")}), 4);
    EXPECT_EQ(step("writeText", {stringValue(nullptr)}), 1);
    EXPECT_EQ(step("writeNullRef"), 4);
    EXPECT_EQ(step("writeId", {intValue(0)}), 4);
    EXPECT_EQ(step("writeForgedRef", {intValue(stale)}), 4);
    EXPECT_EQ(step("writeForgedRef", {intValue(12345)}), 4);
    step("close");
    const std::vector<std::uint8_t> bytes = bytesOf("values.sav");
    const std::vector<std::uint8_t> body = {
        0xF9, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x20, 0x40, 0x04, 0x00, 0x00, 0x00, 'a',
        'b',  'c',  0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    ASSERT_GE(bytes.size(), 8 + body.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + body.size()), body);
    // The trailer of a save without run-time resources or packages.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8 + body.size(), bytes.end()),
              std::vector<std::uint8_t>({0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0}));

    ASSERT_EQ(open("values.sav", 0), 1);
    EXPECT_EQ(step("readInt"), -7);
    EXPECT_EQ(callOn("Files", "readFloat").real, 2.5f);
    EXPECT_STREQ(callOn("Files", "readString").text, "abc");
    EXPECT_STREQ(callOn("Files", "readString").text, "");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(step("readResID"), 0);
    }
    EXPECT_EQ(step("readInt"), 0);
    EXPECT_EQ(callOn("Files", "readFloat").real, 0.0f);
    EXPECT_EQ(callOn("Files", "readString").object, nullptr);
    EXPECT_EQ(step("readResID"), 0);
    // A file being read takes no writes.
    EXPECT_EQ(step("writeInt", {intValue(1)}), 0);
    step("close");
}

// Without a FileState (none made, a stale or a forged "ptr") writes answer 0
// and reads 0 or null; open of a missing file answers 0 and leaves "ptr" 0.
TEST_F(FileNatives, WithoutAnOpenFileNothingIsReadOrWritten) {
    EXPECT_EQ(open("missing.sav", 0), 0);
    EXPECT_EQ(step("ptr"), 0);
    FileState gone;
    const int stale = sys_token_of(&gone, TOKEN_FILE);
    sys_token_drop(&gone);
    const int ptrs[] = {0, stale, 777, sys_token_of(kExample.data(), TOKEN_RESOURCE)};
    for (int ptr : ptrs) {
        SCOPED_TRACE(ptr);
        step("setPtr", {intValue(ptr)});
        EXPECT_EQ(step("writeInt", {intValue(1)}), 0);
        EXPECT_EQ(step("writeFloat", {floatValue(1.0f)}), 0);
        EXPECT_EQ(step("writeText", {stringValue("x")}), 0);
        EXPECT_EQ(step("writeId", {intValue(0)}), 0);
        EXPECT_EQ(step("readInt"), 0);
        EXPECT_EQ(callOn("Files", "readFloat").real, 0.0f);
        EXPECT_EQ(callOn("Files", "readString").object, nullptr);
        EXPECT_EQ(step("readResID"), 0);
        step("close");
    }
    sys_token_drop(kExample.data());
    EXPECT_FALSE(sys_file_exists("missing.sav"));
}

// Names that are too long or leave the data folder open nothing.
TEST_F(FileNatives, NamesStayInsideTheDataFolder) {
    const std::string longName = std::string(252, 'n') + ".sav";
    const char* const kNames[] = {longName.c_str(),
                                  "/tmp/outside.sav",
                                  "\\outside.sav",
                                  "../outside.sav",
                                  "save\\..\\..\\outside.sav",
                                  "C:outside.sav",
                                  ""};
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(open(name, 1), 0);
        EXPECT_EQ(step("ptr"), 0);
    }
    EXPECT_EQ(open(nullptr, 1), 0);
    EXPECT_EQ(open(std::string(255, 'n').c_str(), 1), 1);
    step("close");
    EXPECT_FALSE(sys_file_exists("../outside.sav"));
    EXPECT_EQ(callOn("Files", "exists", {stringValue("../bindings")}).integer, 0);
    EXPECT_EQ(callOn("Files", "copy", {stringValue("cars.rpk"), stringValue("/tmp/x.rpk")}).integer,
              -1);
    EXPECT_EQ(callOn("Files", "delete", {stringValue("../cars.rpk")}).integer, -1);
}

// Modes other than 0 and 1 end the program.
TEST_F(FileNatives, AnInvalidModeIsFatal) {
    std::remove("error.log");
    EXPECT_EXIT(open("mode.sav", 2), testing::ExitedWithCode(255),
                "!vm_file_open: invalid file open mode");
}

// copy overwrites, move never moves over an existing file, delete and exists
// say what they did.
TEST_F(FileNatives, CopyMoveDeleteAndExists) {
    writeText("a.txt", "first");
    writeText("b.txt", "second");
    const struct {
        const char* step;
        const char* first;
        const char* second;
        int result;
    } kSteps[] = {
        {"exists", "a.txt", nullptr, 1},  {"exists", "none.txt", nullptr, 0},
        {"copy", "a.txt", "c.txt", 0},    {"copy", "none.txt", "d.txt", -1},
        {"move", "c.txt", "b.txt", -1},   {"move", "c.txt", "e.txt", 0},
        {"exists", "c.txt", nullptr, 0},  {"delete", "e.txt", nullptr, 0},
        {"delete", "e.txt", nullptr, -1}, {"copy", "b.txt", "a.txt", 0},
    };
    for (const auto& row : kSteps) {
        SCOPED_TRACE(testing::Message() << row.step << " " << row.first);
        std::vector<Value> arguments = {stringValue(row.first)};
        if (row.second != nullptr) {
            arguments.push_back(stringValue(row.second));
        }
        EXPECT_EQ(step(row.step, arguments), row.result);
    }
    EXPECT_EQ(bytesOf("a.txt"), bytesOf("b.txt"));
}

// Two resources of one package share its saved index, the same resource
// twice adds no record, records follow saved-index order; read back after
// the packages were registered in either order, every id maps to its
// package's current index.
class PackageOrder : public FileBindingsTest,
                     public testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(PackageOrder, PackageReferencesMapToCurrentIndices) {
    for (const char* package : GetParam()) {
        res_engine.registerPackage(package);
    }
    const std::uint32_t ids[] = {idIn("trucks.rpk", 2), idIn("cars.rpk", 5), idIn("cars.rpk", 6),
                                 idIn("trucks.rpk", 2)};
    ASSERT_EQ(open("packages.sav", 1), 1);
    for (std::uint32_t id : ids) {
        ASSERT_NE(id, 0u);
        step("writeId", {intValue(static_cast<int>(id))});
    }
    step("close");
    const std::vector<std::uint8_t> bytes = bytesOf("packages.sav");
    // trucks saved as 1, cars as 2; one record each, in that order.
    const std::vector<std::uint8_t> body = {2, 0, 1, 0, 5, 0, 2, 0, 6, 0, 2, 0, 2, 0, 1, 0};
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 24), body);
    const std::string trailer(bytes.begin() + 24, bytes.end());
    const char kTrailer[] = "\0\0\0\0\2\0\0\0\1\0\0\0\13\0\0\0trucks.rpk\0"
                            "\2\0\0\0\11\0\0\0cars.rpk\0\54\0\0\0";
    EXPECT_EQ(trailer, std::string(kTrailer, sizeof(kTrailer) - 1));
    ASSERT_EQ(open("packages.sav", 0), 1);
    for (std::uint32_t id : ids) {
        EXPECT_EQ(static_cast<std::uint32_t>(step("readResID")), id);
    }
    step("close");
}

INSTANTIATE_TEST_SUITE_P(BothOrders, PackageOrder,
                         testing::Values(std::vector<const char*>{"cars.rpk", "trucks.rpk"},
                                         std::vector<const char*>{"trucks.rpk", "cars.rpk"}));

// A package whose file is gone reads as ids 0; so does a saved index
// without a record.
TEST_F(FileNatives, IdsOfMissingPackagesReadAsZero) {
    ASSERT_TRUE(saveWrite("resid 0x00010005\nresid 0x00020006\nresid 0x00030001\n"
                          "package 1 gone.rpk\npackage 2 cars.rpk\n",
                          "gone.sav"));
    ASSERT_EQ(open("gone.sav", 0), 1);
    EXPECT_EQ(step("readResID"), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(step("readResID")), idIn("cars.rpk", 6));
    EXPECT_EQ(step("readResID"), 0);
    step("close");
}

// A package name that would leave the data folder registers nothing.
TEST_F(FileNatives, PackageNamesOfASaveStayInsideTheDataFolder) {
    const int before = res_engine.packageCount();
    ASSERT_TRUE(saveWrite("resid 0x00010005\npackage 1 ../bindings/cars.rpk\n", "up.sav"));
    ASSERT_EQ(open("up.sav", 0), 1);
    EXPECT_EQ(step("readResID"), 0);
    step("close");
    EXPECT_EQ(res_engine.packageCount(), before);
}

// Opening again closes the file as close does: a save being written gets its
// trailer, and the tables start empty.
TEST_F(FileNatives, OpeningAgainClosesWithTheTrailer) {
    ASSERT_EQ(open("again.sav", 1), 1);
    step("writeId", {intValue(static_cast<int>(idIn("trucks.rpk", 2)))});
    ASSERT_EQ(step("reopen", {intValue(0)}), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(step("readResID")), idIn("trucks.rpk", 2));
    ASSERT_EQ(step("reopen", {intValue(1)}), 1);
    step("writeId", {intValue(static_cast<int>(idIn("cars.rpk", 5)))});
    step("close");
    const std::vector<std::uint8_t> bytes = bytesOf("again.sav");
    // cars.rpk is saved index 1 of the new file.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
              std::vector<std::uint8_t>({5, 0, 1, 0}));
    EXPECT_EQ(bytes.size(), 8u + 4u + 4u + 4u + 8u + 9u + 4u);
}

// Version 1 saves read their package records; another version byte makes
// all after the header body; the magic is not looked at.
TEST_F(FileNatives, OlderAndUnknownVersionsRead) {
    ASSERT_TRUE(saveWrite("version 1\nint 3\nresid 0x00010006\npackage 1 cars.rpk\n", "v1.sav"));
    ASSERT_EQ(open("v1.sav", 0), 1);
    EXPECT_EQ(step("readInt"), 3);
    EXPECT_EQ(static_cast<std::uint32_t>(step("readResID")), idIn("cars.rpk", 6));
    EXPECT_EQ(step("readInt"), 0);
    step("close");
    ASSERT_TRUE(saveWrite("version 9\nint 3\nint 4\n", "v9.sav"));
    std::vector<std::uint8_t> bytes = bytesOf("v9.sav");
    bytes[0] = 'X';
    writeText("v9.sav", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(open("v9.sav", 0), 1);
    EXPECT_EQ(step("readInt"), 3);
    EXPECT_EQ(step("readInt"), 4);
    // The trailer savewrite wrote is body here.
    EXPECT_EQ(step("readInt"), 0);
    EXPECT_EQ(step("readInt"), 0);
    EXPECT_EQ(step("readInt"), 8);
    EXPECT_EQ(step("readInt"), 0);
    step("close");
}

// Damaged saves: open answers 0 with nothing recreated or registered, or the
// string read answers null; nothing is read outside the file or a buffer.
// Each file has a name of its own: the file layer keeps files it read open
// and would not see another program write the same name again.
TEST_F(FileNatives, DamagedSavesAreRefusedWhole) {
    const std::string sound =
        "int 1\nstring abc\nruntime 1 5\nruntime 2 7 text=sourcefile\\sx.tga\n"
        "package 1 cars.rpk\n";
    const struct {
        const char* what;
        std::string manifest;
        bool opens;
    } kRows[] = {
        {"T past the file", sound + "force T=200\n", false},
        {"T of 2^32 - 1", sound + "force T=0xFFFFFFFF\n", false},
        {"T short of its records", sound + "force T=30\n", false},
        {"R past the trailer", sound + "force R=9\n", false},
        {"R of 2^32 - 1", sound + "force R=0xFFFFFFFF\n", false},
        {"P past the trailer", sound + "force P=3\n", false},
        {"L past the trailer", "runtime 1 7 text=abc L=90\npackage 1 cars.rpk\n", false},
        {"name length past the trailer", "package 1 cars.rpk n=60\n", false},
        {"name of 257 bytes", "package 1 " + std::string(256, 'c') + "\n", false},
        {"name without its zero", "package 1 cars.rpk nozero n=8\n", false},
        {"name length 0", "package 1 cars.rpk n=0\n", false},
        {"v1 T past the file", "version 1\npackage 1 cars.rpk\nforce T=90\n", false},
        {"v1 P past the trailer", "version 1\npackage 1 cars.rpk\nforce P=2\n", false},
        {"header only", "version 2\ncut 8\n", false},
        {"string length past the body", "int 1\nstring abc n=40\n", true},
        {"string length 2^32 - 1", "int 1\nstring abc n=0xFFFFFFFF\n", true},
        {"string without its zero", "int 1\nstring abc nozero n=3\nint 5\n", true},
    };
    const int packages = res_engine.packageCount();
    int number = 0;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        const std::string name = "damaged" + std::to_string(++number) + ".sav";
        ASSERT_TRUE(saveWrite(row.manifest, name.c_str())) << row.manifest;
        const int textures = childCount(bind_statics->saveTextureParent);
        const int meshes = childCount(bind_statics->saveMeshParent);
        EXPECT_EQ(open(name.c_str(), 0), row.opens ? 1 : 0);
        if (row.opens) {
            callOn("Files", "readInt");
            const Answer text = callOn("Files", "readString");
            if (std::strstr(row.what, "without") != nullptr) {
                EXPECT_STREQ(text.text, "abc");
                EXPECT_EQ(step("readInt"), 5);
            } else {
                EXPECT_EQ(text.object, nullptr);
            }
            step("close");
        } else {
            EXPECT_EQ(step("ptr"), 0);
        }
        EXPECT_EQ(childCount(bind_statics->saveTextureParent), textures);
        EXPECT_EQ(childCount(bind_statics->saveMeshParent), meshes);
        EXPECT_EQ(res_engine.packageCount(), packages);
    }
}

// Every cut of a sound save either fails to open or reads its values (a cut
// that leaves a readable trailer only shortens the body).
TEST_F(FileNatives, EveryCutOfASaveIsRefusedOrReadSafely) {
    const std::string sound = "int 1\nstring abcdef\nresid 0x00010005\nruntime 1 5\n"
                              "runtime 2 7 text=sourcefile\\sx.tga\npackage 1 trucks.rpk\n";
    ASSERT_TRUE(saveWrite(sound, "whole.sav"));
    const std::size_t size = bytesOf("whole.sav").size();
    const int meshes = childCount(bind_statics->saveMeshParent);
    for (std::size_t cut = 0; cut < size; ++cut) {
        SCOPED_TRACE(cut);
        const std::string name = "cut" + std::to_string(cut) + ".sav";
        ASSERT_TRUE(saveWrite(sound + "cut " + std::to_string(cut) + "\n", name.c_str()));
        if (open(name.c_str(), 0) == 1) {
            step("readInt");
            callOn("Files", "readString");
            step("readResID");
            step("close");
        } else {
            EXPECT_EQ(childCount(bind_statics->saveMeshParent), meshes);
        }
    }
}

// A package id whose package cannot be given (a handle may carry any id)
// cannot be saved.
TEST_F(FileNatives, APackageIdWithoutItsPackageIsUnsaveable) {
    ResourceRef handle;
    handle.setId(0x07770005u);
    FileState state;
    ResourceRef none;
    ASSERT_EQ(state.open("unsaveable.sav", FILE_STATE_WRITE, none, none), 1);
    EXPECT_EXIT(state.writeResource(&handle), testing::ExitedWithCode(255),
                "!ERROR! Unsaveable resource!");
}

// A run-time number without a record cannot be read.
TEST_F(FileNatives, ARunTimeNumberWithoutRecordIsFatal) {
    ASSERT_TRUE(saveWrite("resid 3\n", "unsaved.sav"));
    ASSERT_EQ(open("unsaved.sav", 0), 1);
    EXPECT_EXIT(step("readResID"), testing::ExitedWithCode(255), "!ERROR! Unsaved resource!");
}

} // namespace
