#include "resources/ResourceEngine.h"

#include "platform/sys_file.h"
#include "resources/Resource.h"
#include "tests/resources/PackageFixture.h"
#include "tests/resources/ResourceTestEngine.h"
#include "tests/support/WorkFolder.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_text(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return "<none>";
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using BanLogTest = ResourceTest;

TEST_F(BanLogTest, NoFailedLookupWritesNoFile) {
    WorkFolder folder;
    make(UC_MESH, 0x00010001);
    res_engine.find(0x00010001, 0);
    res_engine.deinit();
    EXPECT_EQ(read_text("res_ban.log"), "<none>");
}

TEST_F(BanLogTest, EveryFailedLookupIsOneLineInOrder) {
    WorkFolder folder;
    std::ofstream("sound.rpk").flush();
    ASSERT_EQ(res_engine.registerPackage("sound.rpk"), 0u);
    res_engine.find(0xFFFF0080, 0);
    res_engine.find(0x00070012, 0); // index 7 is not registered
    res_engine.find(0x0000ABCD, 0); // a registered package
    res_engine.find(0xFFFF0080, 0); // as often as it was looked up
    ResourceRef kept;
    kept.setId(0x00050001);
    kept.getResource();
    res_engine.deinit();
    EXPECT_EQ(read_text("res_ban.log"), "\t\t\t0x00000080\n"
                                        "\t\t\t0x00000012\n"
                                        "sound.rpk\t\t\t0x0000abcd\n"
                                        "\t\t\t0x00000080\n"
                                        "\t\t\t0x00000001\n");
}

} // namespace

// A failed lookup of an id of a package file is listed under the file's name;
// one of a registered package that can no longer be opened is left out.
TEST_F(PackageFileTest, FailedLookupsNameTheirPackageFile) {
    uint32_t id = res_engine.idInPackage("frontend.rpk", 65);
    ASSERT_EQ(id, 0x00000041u);
    EXPECT_EQ(res_engine.getById(id, UC_MESH), nullptr);
    ASSERT_EQ(res_engine.registerPackage("extra.rpk"), 2u);
    sys_file_delete("extra.rpk");
    EXPECT_EQ(res_engine.find(0x00020001, 0), nullptr);
    EXPECT_EQ(res_engine.getById(0x00010009, 0), nullptr); // shared.rpk has no 9
    res_engine.deinit();
    EXPECT_EQ(read_text("res_ban.log"), "frontend.rpk\t\t\t0x00000041\n"
                                        "SHARED.RPK\t\t\t0x00000009\n");
}
