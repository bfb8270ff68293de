#include "resources/GameInstanceData.h"

#include "resources/GameInstanceResource.h"
#include "resources/ResourcePackage.h"
#include "tests/fixtures/instance_data_writer.h"
#include "tests/resources/FixtureFiles.h"
#include "tests/resources/TypeTestEngine.h"

#include <filesystem>
#include <string>

namespace {

// The typed engine with built packages beside it: "objects.rpk" at index 2,
// opened, naming shared.rpk (1), missing.rpk (2, no file) and extra.rpk (3),
// which its own directory leaves closed.
class InstanceDataOnPackages : public TypeTest {
public:
    void SetUp() override {
        TypeTest::SetUp();
        for (const char* name : {"objects.rpk", "shared.rpk", "extra.rpk"}) {
            std::filesystem::copy_file(fixture_path(std::string("packages/") + name), name);
        }
        ASSERT_EQ(res_engine.registerPackage("objects.rpk"), 2u);
        objects = res_engine.packageOf(2u << 16);
        ASSERT_NE(objects, nullptr);
        ASSERT_GE(objects->dependencyCount(), 3);
    }

    static uint32_t indexOf(uint32_t h) { return objects->dependency(h)->engineIndex; }
    static ResourcePackage* packageOfDependency(uint32_t h) {
        return res_engine.packageAt(indexOf(h));
    }

    // Reads the block as the data of a game object of objects.rpk.
    static GameInstanceResource* read(const InstanceDataWriter& w, uint32_t id = 2u << 16 | 0x100) {
        auto* record = static_cast<GameInstanceResource*>(
            make(UC_IGAME, id, nullptr, RIF_INSTANCE, static_cast<uint32_t>(w.bytes.size())));
        char params[RES_PARAMS_SIZE] = {};
        record->data.read(record, params, w.bytes.data(), static_cast<uint32_t>(w.bytes.size()));
        return record;
    }

    static ResourcePackage* objects;
};

ResourcePackage* InstanceDataOnPackages::objects = nullptr;

TEST_F(InstanceDataOnPackages, ResourceIdsTranslateThroughTheDependencyTable) {
    struct Row {
        uint32_t relative;
        uint32_t h; // the package the id must land in; 0: no id
    };
    static const Row rows[] = {
        {0x00000005, 99}, // this package
        {0x00010002, 1},  // shared.rpk
        {0x00030001, 3},  // extra.rpk
        {0x00020001, 0},  // missing.rpk has no file
        {0x00090001, 0},  // beyond the table
        {0x00010000, 0},  // low bits 0
    };
    std::vector<uint32_t> ids;
    for (const Row& row : rows) {
        ids.push_back(row.relative);
    }
    InstanceDataWriter w;
    w.uses(ids);
    w.u32(0);
    GameInstanceResource* record = read(w);
    ASSERT_EQ(record->data.resourceCount, std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        uint32_t index = row.h == 99 ? 2 : row.h != 0 ? indexOf(row.h) : 0;
        uint32_t expected = row.h == 0 ? 0 : (index << 16 | (row.relative & 0xFFFF));
        EXPECT_EQ(record->data.resources[i].id(), expected) << "row " << i;
    }
}

TEST_F(InstanceDataOnPackages, ExtpOpensTheNamedDependencies) {
    ASSERT_EQ(packageOfDependency(1)->state, ResourcePackage::CLOSED);
    ASSERT_EQ(packageOfDependency(3)->state, ResourcePackage::CLOSED);
    InstanceDataWriter w;
    w.uses({});
    w.u32(0);
    InstanceDataWriter body;
    body.u32(3);
    body.u32(2); // no file: nothing to open
    body.u32(7); // beyond the table
    w.chunk("EXTP", body.bytes);
    GameInstanceResource* record = read(w);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(packageOfDependency(1)->state, ResourcePackage::CLOSED);
    EXPECT_EQ(packageOfDependency(3)->state, ResourcePackage::OPEN);
    // extra.rpk's records exist now.
    EXPECT_NE(res_engine.find(indexOf(3) << 16 | 1, UC_TGAME), nullptr);
}

TEST_F(InstanceDataOnPackages, ChildrenAndTheGameTypeTakeDependencyIds) {
    InstanceDataWriter w;
    w.uses({});
    w.u32(2);
    w.entry(0, 0x00000009, UC_IGAME, RIF_INSTANCE, "", {1, 2, 3, 4, 5, 6});
    w.entry(0, 0x00020004, UC_IGAME, RIF_INSTANCE); // missing.rpk: no record
    w.rsd("gametype 196609\r\n");                   // 3:1, the TGAME of extra.rpk
    GameInstanceResource* record = read(w);
    Resource* child = record->firstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->id, 2u << 16 | 9);
    EXPECT_NE(child->flags & RIF_REGISTEREDBYPARENT, 0u);
    EXPECT_EQ(child->nextSibling(), nullptr);
    EXPECT_EQ(record->data.gameType.id(), indexOf(3) << 16 | 1);
    // "Extra" is a class without either half; unbound, the object unloads
    // quietly at teardown.
    record->data.gameType.release();
}

TEST_F(InstanceDataOnPackages, ARunTimeObjectsDataMakesNoRunTimeChild) {
    uint32_t id = res_engine.allocRuntimeId();
    InstanceDataWriter w;
    w.uses({});
    w.u32(2);
    w.entry(0, res_engine.allocRuntimeId(), UC_IGAME, RIF_INSTANCE);
    w.entry(0, 2u << 16 | 0x21, UC_IGAME, RIF_INSTANCE);
    GameInstanceResource* record = read(w, id);
    ASSERT_TRUE(record->isLoaded());
    Resource* child = record->firstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->id, 2u << 16 | 0x21);
    EXPECT_EQ(child->nextSibling(), nullptr);
}

} // namespace
