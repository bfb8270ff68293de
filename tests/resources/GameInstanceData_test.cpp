#include "resources/GameInstanceData.h"

#include "resources/GameInstanceResource.h"
#include "resources/ResourcePackage.h"
#include "tests/fixtures/instance_data_writer.h"
#include "tests/resources/FixtureFiles.h"
#include "tests/resources/TypeTestEngine.h"

#include <filesystem>
#include <fstream>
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

// A package file of game objects laid out by hand: no dependencies, a
// directory (part 0) and data blocks (parts 1 and up) that the entries, the
// directory's and the child entries inside the blocks, address by their
// offsets in the file.
struct TreePackage {
    std::vector<InstanceDataWriter> parts = std::vector<InstanceDataWriter>(1);

    // A new data block holding an empty resource list and count children.
    int block(uint32_t count) {
        parts.emplace_back();
        parts.back().uses({});
        parts.back().u32(count);
        return static_cast<int>(parts.size()) - 1;
    }
    // An entry in part in whose data is block data (0: none).
    void entry(int in, int data, uint32_t parent, uint32_t id, uint8_t type, uint8_t flags) {
        links.push_back({in, parts[in].bytes.size(), data});
        parts[in].entry(parent, id, type, flags, "", {0, 0, 0, 1, 1, 1});
    }
    void write(const char* name) {
        std::vector<uint32_t> offsets(parts.size());
        uint32_t at = 32;
        for (size_t i = 0; i < parts.size(); ++i) {
            offsets[i] = at;
            at += static_cast<uint32_t>(parts[i].bytes.size());
        }
        for (const Link& link : links) {
            if (link.data != 0) {
                put(parts[link.in].bytes, link.at + 14, offsets[link.data]);
                put(parts[link.in].bytes, link.at + 18,
                    static_cast<uint32_t>(parts[link.data].bytes.size()));
            }
        }
        InstanceDataWriter file;
        file.text(std::string("RPAK\0\2\0\0", 8));
        file.u32(0); // no dependencies of either kind
        file.u32(0);
        file.u32(static_cast<uint32_t>(parts[0].bytes.size()));
        file.u32(1);
        file.u32(0);
        file.u32(0);
        for (const InstanceDataWriter& part : parts) {
            file.bytes.insert(file.bytes.end(), part.bytes.begin(), part.bytes.end());
        }
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()),
                   static_cast<std::streamsize>(file.bytes.size()));
    }

private:
    struct Link {
        int in;
        size_t at;
        int data;
    };
    static void put(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }
    std::vector<Link> links;
};

// Object 1 holds object 2 and a sound mixer (4); object 2 holds object 3.
void write_tree(const char* name) {
    TreePackage tree;
    int top = tree.block(2);
    int middle = tree.block(1);
    int bottom = tree.block(0);
    tree.parts.emplace_back();
    tree.parts.back().text("mixer\r\n");
    int mixer = static_cast<int>(tree.parts.size()) - 1;
    tree.entry(0, top, 0, 1, UC_IGAME, RIF_INSTANCE);
    tree.entry(top, middle, 0, 2, UC_IGAME, RIF_INSTANCE);
    tree.entry(top, mixer, 0, 4, UC_SOUNDMIXER, 0);
    tree.entry(middle, bottom, 0, 3, UC_IGAME, RIF_INSTANCE);
    tree.write(name);
}

using RecursiveLoad = TypeTest;

TEST_F(RecursiveLoad, LoadsTheWholeTreeInsideOneLoad) {
    write_tree("tree.rpk");
    ASSERT_EQ(res_engine.registerPackage("tree.rpk"), 2u);
    ResourceRef top;
    ASSERT_NE(top.set(2u << 16 | 1), nullptr);
    Resource* record = top.getResource();
    record->flags |= RIF_LOADRECURSIVE;
    ASSERT_NE(top.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    Resource* middle = record->firstChild();
    ASSERT_NE(middle, nullptr);
    Resource* mixer = middle->nextSibling();
    ASSERT_NE(mixer, nullptr);
    Resource* bottom = middle->firstChild();
    ASSERT_NE(bottom, nullptr);
    struct Row {
        Resource* record;
        uint32_t id;
        uint32_t type;
    };
    const Row rows[] = {
        {middle, 2u << 16 | 2, UC_IGAME},
        {bottom, 2u << 16 | 3, UC_IGAME},
        {mixer, 2u << 16 | 4, UC_SOUNDMIXER},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.record->id, row.id);
        EXPECT_EQ(row.record->type, row.type);
        EXPECT_TRUE(row.record->isLoaded()) << std::hex << row.id;
        EXPECT_EQ(row.record->detail, 1.0f) << std::hex << row.id;
        EXPECT_NE(row.record->flags & RIF_LOADRECURSIVE, 0u) << std::hex << row.id;
        EXPECT_NE(row.record->flags & RIF_REGISTEREDBYPARENT, 0u) << std::hex << row.id;
    }
    // The child that is not a game object was asked for all of its detail.
    EXPECT_EQ(mixer->requestedDetail, 1.0f);
    EXPECT_EQ(bottom->firstChild(), nullptr);
}

TEST_F(RecursiveLoad, WithoutTheFlagOnlyTheFirstLevelIsMade) {
    write_tree("tree.rpk");
    ASSERT_EQ(res_engine.registerPackage("tree.rpk"), 2u);
    ResourceRef top;
    ASSERT_NE(top.set(2u << 16 | 1), nullptr);
    ASSERT_NE(top.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    Resource* middle = top.getResource()->firstChild();
    ASSERT_NE(middle, nullptr);
    EXPECT_FALSE(middle->isLoaded());
    EXPECT_FALSE(middle->nextSibling()->isLoaded());
    EXPECT_EQ(middle->firstChild(), nullptr);
}

} // namespace
