/*
 * Builds game instance data byte by byte, loads it through a record, and checks both what the
 * record keeps and which outside services it called. The data has a fixed order: a counted id
 * list, a counted list of child entries, then tagged chunks such as PHYS, POLY and RSD, the last
 * holding text lines that name the game type. Service calls land in res_stand_ins.calls in the
 * order they happen, so tests clear that shared list after set-up whose calls would disturb the
 * check. The type from both_type is loaded before the records whose text refers to it.
 */
#include "resources/GameInstanceResource.h"

#include "resources/GameTypeResource.h"
#include "resources/ResourceStatistics.h"
#include "tests/fixtures/instance_data_writer.h"
#include "tests/resources/TypeTestEngine.h"

#include <string>

namespace {

// The upper half is the package and the lower half the number inside it, so "gametype 64" in
// record 0x00010001 reaches this id.
constexpr uint32_t kTypeId = 0x00010040; // "test.rpk", relative id 64

using GameInstance = TypeTest;

std::string as_text(const InstanceDataWriter& w) {
    return std::string(w.bytes.begin(), w.bytes.end());
}

GameInstanceData& data_of(Resource* record) {
    return static_cast<GameInstanceResource*>(record)->data;
}

std::string class_chunk() {
    // The length is passed because the text holds NUL bytes: four of tag, four for the
    // little-endian length 2, and two of body make 10.
    return std::string("KCLA\x02\0\0\0ab", 10);
}

// A loaded game type with both halves, a native one or a script one.
Resource* both_type(uint32_t id = kTypeId) {
    Resource* type = TypeTest::make(UC_TGAME, id, nullptr, 0, 0);
    // The native line supplies the native half and the KCLA chunk the script half. The line end
    // keeps the chunk tag from being read as part of the line.
    std::string data = "native object\r\n" + class_chunk();
    // load gets only a pointer, so the record must know the byte count before the call.
    type->dataLength = static_cast<uint32_t>(data.size());
    type->load(data.data(), 1.0f);
    return type;
}

// The empty id list and the child count 0 are needed even when unused, because the text can be
// reached only by reading past both. An empty string gives a record without a game type.
InstanceDataWriter typed_data(const std::string& lines) {
    InstanceDataWriter w;
    w.uses({});
    w.u32(0);
    w.rsd(lines);
    return w;
}

TEST_F(GameInstance, DataWithoutListsOrChunksLoadsFully) {
    InstanceDataWriter w;
    w.uses({});
    w.u32(0);
    int before = res_statistics.liveGameInstances;
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(w), nullptr, 1.0f, RIF_INSTANCE);
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(data_of(record).resourceCount, 0u);
    EXPECT_EQ(data_of(record).pointCount, 0u);
    EXPECT_EQ(res_statistics.liveGameInstances, before + 1);
    // unload answers 0 when the record was unloaded and 1 when it stays; its argument 1 forces the
    // unload.
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_EQ(res_statistics.liveGameInstances, before);
}

TEST_F(GameInstance, IdsChildrenAndTablesAreReadFromTheData) {
    InstanceDataWriter w;
    // The upper half of a stored id selects the package. With 0 it is the record's own, so 5
    // becomes 0x00010005; 0x00010007 points to a first dependency, and a stored 0 stays empty.
    w.uses({5, 0x00010007, 0x0000});
    w.u32(2);
    // The six numbers are the centre followed by the extent, so centre z is 3 and extent x is 4.
    // The child is only registered by its parent, not loaded with it.
    w.entry(0, 9, UC_IGAME, RIF_INSTANCE, "", {1, 2, 3, 4, 5, 6});
    w.entry(0, 10, UC_TGAME, 0, "named");
    w.phys({{3, {0, 1, 2}, {0, 1, 0}}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    InstanceDataWriter poly;
    poly.u32(0xAB); // word
    poly.u32(2);    // v
    poly.u32(1);    // w
    for (int i = 0; i < 28; ++i) {
        poly.u32(i); // two 56-byte vertices
    }
    // One index triple for w = 1, each index below v = 2. With 3 leading words and 28 vertex words
    // the body has 34 words, so polygonBytes must be 136.
    poly.u32(0);
    poly.u32(1);
    poly.u32(1);
    w.tag("POLY");
    w.u32(0); // length not read
    w.u32(0);
    w.u32(1);
    w.bytes.insert(w.bytes.end(), poly.bytes.begin(), poly.bytes.end());
    // POLY states a length of 0, so its end has to follow from its own counts; otherwise these
    // bytes could slip into polygonBytes. The tag here is one that the loader passes over.
    w.chunk("ZZZZ", {1, 2, 3});
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(w), nullptr, 1.0f, RIF_INSTANCE);
    GameInstanceData& data = data_of(record);
    ASSERT_EQ(data.resourceCount, 3u);
    EXPECT_EQ(data.resources[0].id(), 0x00010005u);
    EXPECT_EQ(data.resources[1].id(), 0u); // into a dependency this package does not know
    EXPECT_EQ(data.resources[2].id(), 0u);
    Resource* child = record->firstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->id, 0x00010009u);
    EXPECT_EQ(child->flags, RIF_INSTANCE | RIF_REGISTEREDBYPARENT);
    EXPECT_FALSE(child->isLoaded());
    const Bound& bound = static_cast<InstanceResource*>(child)->bound;
    EXPECT_EQ(bound.mode, BOUND_AABB);
    EXPECT_EQ(bound.center.z, 3.0f);
    EXPECT_EQ(bound.extent.x, 4.0f);
    Resource* second = child->nextSibling();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->alias, "named");
    ASSERT_EQ(data.triangleCount, 1u);
    EXPECT_EQ(data.triangles[0].surface, 3u);
    EXPECT_EQ(data.triangles[0].corners[2], 2u);
    EXPECT_EQ(data.triangles[0].normal.y, 1.0f);
    EXPECT_EQ(data.triangles[0].cacheEntry, nullptr);
    ASSERT_EQ(data.pointCount, 3u);
    EXPECT_EQ(data.points[2].z, 1.0f);
    ASSERT_EQ(data.polygonCount, 1u);
    ASSERT_EQ(data.polygonBytes, poly.bytes.size());
    EXPECT_EQ(std::string(data.polygons, data.polygons + data.polygonBytes),
              std::string(poly.bytes.begin(), poly.bytes.end()));
}

TEST_F(GameInstance, PhysWithoutTrianglesHasNoPointTable) {
    InstanceDataWriter w;
    w.uses({});
    w.u32(0);
    w.phys({}, {}, 99); // the length is not read
    w.rsd("params tail\r\n");
    Resource* type = both_type();
    (void)type;
    // "params tail" and "gametype 64" are both 11 characters plus the line end, so swapping them
    // leaves the chunk length right. Finding the type then proves that reading resumed directly
    // after PHYS, in spite of its stated 99.
    w.bytes.resize(w.bytes.size() - 13);
    w.text("gametype 64\r\n");
    // "RSD" length stays 13, so the type line is the text now.
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(w), nullptr, 1.0f, RIF_INSTANCE);
    EXPECT_EQ(data_of(record).pointCount, 0u);
    EXPECT_EQ(data_of(record).triangleCount, 0u);
    EXPECT_EQ(data_of(record).gameType.target(), type);
}

TEST_F(GameInstance, AnEmptyTagZeroChunkStartsTextTwelveBytesOn) {
    Resource* type = both_type();
    InstanceDataWriter w;
    w.uses({});
    w.u32(0);
    // The zero tag and zero length take eight bytes and the four X complete the twelve; the text
    // then has no length of its own and runs to the end of the data.
    w.u32(0);
    w.u32(0);
    w.text("XXXX"); // skipped
    // The params line stands before the type line here, and the parameters still reach
    // createInstance, so the instance is made only after the text has been read. The number may
    // also be hexadecimal: 0x40 is 64.
    w.text("params w\r\ngametype 0x40\r\n");
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(w), nullptr, 1.0f, RIF_INSTANCE);
    EXPECT_EQ(data_of(record).gameType.target(), type);
    ASSERT_NE(res_stand_ins.last("createInstance"), nullptr);
    EXPECT_EQ(res_stand_ins.last("createInstance")->text, "w");
}

TEST_F(GameInstance, LoadMakesBothHalvesAndRegistersOnce) {
    Resource* type = both_type();
    // Loading the type makes service calls of its own, which would shift the indices checked
    // below.
    res_stand_ins.calls.clear();
    Resource* record =
        loaded(UC_IGAME, 0x00010001, as_text(typed_data("gametype 64\r\nparams w\r\n")), nullptr,
               1.0f, RIF_INSTANCE);
    GameInstanceData& data = data_of(record);
    // The script object is held before it is registered. Comparing the whole list also shows that
    // nothing is called twice.
    const char* expected[] = {"createInstance", "newObject", "setHeld", "registerObject"};
    // This must stop the test on a mismatch, because the loop and the checks after it index calls
    // directly.
    ASSERT_EQ(res_stand_ins.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(res_stand_ins.calls[i].name, expected[i]);
    }
    const StandInCall& create = res_stand_ins.calls[0];
    EXPECT_EQ(create.id, record->id);
    EXPECT_EQ(create.text, "w");
    EXPECT_EQ(create.what, static_cast<GameTypeResource*>(type)->data.nativeType);
    EXPECT_EQ(res_stand_ins.calls[1].id, record->id);
    EXPECT_EQ(res_stand_ins.calls[1].what, static_cast<GameTypeResource*>(type)->data.scriptClass);
    // 1 takes hold of the script object; the unload tests look for the matching 0.
    EXPECT_EQ(res_stand_ins.calls[2].number, 1);
    EXPECT_EQ(res_stand_ins.calls[2].what, data.scriptObject);
    EXPECT_EQ(res_stand_ins.calls[3].what, record);
    EXPECT_NE(data.nativeInstance, nullptr);
    EXPECT_NE(data.scriptObject, nullptr);
    EXPECT_EQ(record->detail, 1.0f);
}

TEST_F(GameInstance, AnEmptyOwnerIsTakenOnlyFromAParentGameInstance) {
    Resource* holder = make(UC_IGAME, 0x00010002, nullptr, RIF_INSTANCE);
    holder->load(nullptr, 1.0f);
    // No data sets an owner here, so it is bound by hand. Binding the holder to itself gives the
    // child a value that it can have only by inheriting it.
    data_of(holder).owner.bind(holder);
    Resource* child =
        loaded(UC_IGAME, 0x00010003, as_text(typed_data("")), holder, 1.0f, RIF_INSTANCE);
    EXPECT_EQ(data_of(child).owner.target(), holder);
    // A parent of another instance type has no owner to pass on, so the record below it keeps an
    // empty one.
    Resource* other = make(UC_IPHYSICS, 0x00010004, nullptr, RIF_INSTANCE);
    Resource* orphan =
        loaded(UC_IGAME, 0x00010005, as_text(typed_data("")), other, 1.0f, RIF_INSTANCE);
    EXPECT_EQ(data_of(orphan).owner.id(), 0u);
}

TEST_F(GameInstance, ATypeWithNeitherHalfCannotConstruct) {
    Resource* type = make(UC_TGAME, kTypeId, nullptr, 0, 0);
    // A description alone leaves the type loaded but with no native type and no script class.
    std::string text = "description nothing\r\n";
    type->dataLength = static_cast<uint32_t>(text.size());
    type->load(text.data(), 1.0f);
    std::string data = as_text(typed_data("gametype 64\r\n"));
    // The failure ends the process, so the load runs in a child process and the test itself goes
    // on. The log file outlives that process and can be read here.
    EXPECT_EXIT(loaded(UC_IGAME, 0x00010001, data, nullptr, 1.0f, RIF_INSTANCE),
                testing::ExitedWithCode(255), "load: Undefined GameType Constructor!");
    EXPECT_EQ(read_text("error.log"), "load: Undefined GameType Constructor!\r\n");
}

struct BrokenRow {
    const char* what;
    InstanceDataWriter data;
};

// Each row carries one fault, named by its first member, so that a failure points to a single
// check in the reader.
std::vector<BrokenRow> broken_rows() {
    std::vector<BrokenRow> rows;
    auto add = [&](const char* what, auto build) {
        BrokenRow row{what, {}};
        build(row.data);
        rows.push_back(std::move(row));
    };
    add("id list past the end", [](InstanceDataWriter& w) {
        // The count promises three ids and only one follows.
        w.u32(3);
        w.u32(1);
    });
    add("no child count", [](InstanceDataWriter& w) { w.uses({1}); });
    add("child entry cut", [](InstanceDataWriter& w) {
        w.uses({});
        w.u32(1);
        w.entry(0, 9, UC_IGAME, RIF_INSTANCE);
        w.bytes.resize(w.bytes.size() - 1);
    });
    add("chunk header cut", [](InstanceDataWriter& w) {
        w.uses({});
        w.u32(0);
        w.tag("RSD");
    });
    add("chunk length past the end", [](InstanceDataWriter& w) {
        w.uses({});
        w.u32(0);
        w.chunk("ABCD", {1});
        // With a one-byte body the last five bytes are the length and that byte, so this changes
        // the low length byte from 1 to 2, one more than remains.
        w.bytes[w.bytes.size() - 5] = 2;
    });
    add("PHYS corner not below p", [](InstanceDataWriter& w) {
        w.uses({});
        w.u32(0);
        // Three points allow corners 0 to 2, so corner 3 is the first one out of range.
        w.phys({{0, {0, 1, 3}, {0, 1, 0}}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    });
    add("PHYS points cut", [](InstanceDataWriter& w) {
        w.uses({});
        w.u32(0);
        w.phys({{0, {0, 1, 2}, {0, 1, 0}}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
        // Takes the last coordinate off the last point while the counts still promise it.
        w.bytes.resize(w.bytes.size() - 4);
    });
    add("POLY vertex index not below v", [](InstanceDataWriter& w) {
        w.uses({});
        w.u32(0);
        w.tag("POLY");
        w.u32(0);
        w.u32(0);
        w.u32(1);
        w.u32(0);
        w.u32(1); // v
        w.u32(1); // w
        for (int i = 0; i < 14; ++i) {
            w.u32(0);
        }
        w.u32(0);
        w.u32(0);
        // With one vertex only index 0 is valid, so an index equal to v already has to be refused.
        w.u32(1);
    });
    add("POLY counts past the end", [](InstanceDataWriter& w) {
        w.uses({});
        w.u32(0);
        w.tag("POLY");
        w.u32(0);
        w.u32(0);
        // Multiplied by four in 32 bits this count wraps to 0, so a size check on such a product
        // would pass although no polygon follows.
        w.u32(0x40000000);
    });
    return rows;
}

TEST_F(GameInstance, DataThatDoesNotFitLoadsNothingAndFails) {
    both_type();
    uint32_t id = 0x00010001;
    for (BrokenRow& row : broken_rows()) {
        SCOPED_TRACE(row.what);
        // A type line and a child entry before the fault would be read first.
        InstanceDataWriter& w = row.data;
        // The separate validity check and the loader must agree on the same bytes, so both get
        // each row.
        EXPECT_EQ(res_instance_data_valid(w.bytes.data(), static_cast<uint32_t>(w.bytes.size())),
                  0);
        // A fresh id for each row keeps the failed records apart.
        Resource* record = loaded(UC_IGAME, id++, as_text(w), nullptr, 1.0f, RIF_INSTANCE);
        EXPECT_NE(record->state & RES_STATE_LOAD_FAILED, 0u);
        EXPECT_EQ(record->detail, 0.0f);
        EXPECT_EQ(record->firstChild(), nullptr);
        // Some rows have complete parts ahead of the fault: "no child count" has a whole id list
        // and "PHYS points cut" a whole triangle. Zero counts show that nothing read before the
        // fault is kept.
        EXPECT_EQ(data_of(record).resourceCount, 0u);
        EXPECT_EQ(data_of(record).triangleCount, 0u);
        EXPECT_EQ(data_of(record).polygonCount, 0u);
        EXPECT_EQ(data_of(record).gameType.id(), 0u);
    }
}

TEST_F(GameInstance, AnUnreproducableObjectStaysUnlessForced) {
    both_type();
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(typed_data("gametype 64\r\n")), nullptr,
                              1.0f, RIF_INSTANCE | RIF_UNREPRODUCABLE);
    EXPECT_EQ(record->unload(0), 1);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->unload(1), 0);
    EXPECT_FALSE(record->isLoaded());
}

TEST_F(GameInstance, AKeptObjectStaysAndItsParentAnswersOne) {
    both_type();
    std::string data = as_text(typed_data("gametype 64\r\n"));
    Resource* parent = loaded(UC_IGAME, 0x00010001, data, nullptr, 1.0f, RIF_INSTANCE);
    Resource* child = loaded(UC_IGAME, 0x00010002, data, parent, 1.0f, RIF_INSTANCE);
    // Makes destroyInstance refuse, which is how a native object says that it wants to stay.
    res_stand_ins.destroyAnswer = 0;
    res_stand_ins.calls.clear();
    // The parent unloads its children first. One that stays keeps the parent loaded too, since a
    // child cannot remain below an unloaded parent.
    EXPECT_EQ(parent->unload(0), 1);
    EXPECT_TRUE(child->isLoaded());
    EXPECT_TRUE(parent->isLoaded());
    // The number is 2 when the unload was asked of the parent; the next test unloads a record
    // directly and sees 0.
    EXPECT_EQ(res_stand_ins.last("destroyInstance")->number, 2);
    EXPECT_EQ(res_stand_ins.count("setHeld"), 0); // still held
    // A forced unload deletes the record anyway: the script object is let go.
    EXPECT_EQ(child->unload(1), 1);
    ASSERT_NE(res_stand_ins.last("setHeld"), nullptr);
    EXPECT_EQ(res_stand_ins.last("setHeld")->number, 0);
    EXPECT_EQ(data_of(child).scriptObject, nullptr);
}

TEST_F(GameInstance, UnloadDeletesChildrenReleasesCachesAndLetsTheObjectGo) {
    both_type();
    InstanceDataWriter w;
    w.uses({});
    w.u32(1);
    w.entry(0, 9, UC_IPHYSICS, RIF_INSTANCE);
    w.phys({{0, {0, 1, 2}, {0, 1, 0}}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    w.rsd("gametype 64\r\n");
    int before = res_statistics.liveGameInstances;
    // Taken after the type exists but before the record and its two children, so only the record
    // itself may remain on top of it after the unload.
    int records = res_statistics.liveRecords;
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(w), nullptr, 1.0f, RIF_INSTANCE);
    ResourceDescriptor runtime;
    runtime.type = UC_IPHYSICS;
    runtime.id = res_engine.allocRuntimeId();
    runtime.flags = RIF_INSTANCE;
    // This child is not named in the data. Unloading has to delete it along with the registered
    // one.
    res_engine.createChild(runtime.id, record->id, runtime, nullptr, 0, record);
    int cache = 0;
    // Only the address matters: it must come back unchanged in releaseTriangleCache.
    data_of(record).triangles[0].cacheEntry = &cache;
    // Saved now because unloading clears the field, and the setHeld call is compared with it
    // afterwards.
    Instance* object = data_of(record).scriptObject;
    res_stand_ins.calls.clear();
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_EQ(record->firstChild(), nullptr);
    EXPECT_EQ(res_statistics.liveRecords, records + 1);
    ASSERT_EQ(res_stand_ins.count("releaseTriangleCache"), 1);
    EXPECT_EQ(res_stand_ins.last("releaseTriangleCache")->what, &cache);
    ASSERT_NE(res_stand_ins.last("setHeld"), nullptr);
    EXPECT_EQ(res_stand_ins.last("setHeld")->what, object);
    EXPECT_EQ(res_stand_ins.last("setHeld")->number, 0);
    EXPECT_EQ(res_stand_ins.last("destroyInstance")->number, 0);
    GameInstanceData& data = data_of(record);
    EXPECT_EQ(data.gameType.id(), 0u);
    EXPECT_EQ(data.nativeInstance, nullptr);
    EXPECT_EQ(data.pointCount, 0u);
    EXPECT_EQ(res_statistics.liveGameInstances, before);
}

// The engine's shutdown deletes records in tree order: an object after its
// type would find the type's native half gone and could never be destroyed.
TEST_F(GameInstance, ShutdownDestroysEveryObjectBeforeItsTypeGoes) {
    both_type();
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(typed_data("gametype 64\r\n")), nullptr,
                              1.0f, RIF_INSTANCE);
    ASSERT_NE(data_of(record).nativeInstance, nullptr);
    res_stand_ins.calls.clear();
    // This deletes the record and its type, so from here on the test may read only the recorded
    // calls, not the record pointer.
    res_engine.deinit();
    // -1 means not found. The loop keeps the first index of each call, which is enough to compare
    // their order.
    int destroyed = -1;
    int deleted = -1;
    for (size_t i = 0; i < res_stand_ins.calls.size(); ++i) {
        const std::string& name = res_stand_ins.calls[i].name;
        if (name == "destroyInstance" && destroyed < 0) {
            destroyed = static_cast<int>(i);
        }
        if (name == "deleteNativeType" && deleted < 0) {
            deleted = static_cast<int>(i);
        }
    }
    ASSERT_GE(destroyed, 0);
    ASSERT_GE(deleted, 0);
    EXPECT_LT(destroyed, deleted);
    EXPECT_EQ(res_stand_ins.count("destroyInstance"), 1);
}

TEST_F(GameInstance, AnObjectWithoutTypeUnloadsAndUpdatesSilently) {
    int before = res_statistics.liveGameInstances;
    Resource* none = make(UC_IGAME, 0x00010001, nullptr, RIF_INSTANCE);
    // Without data there is no type to construct from: detail stays 0, and update and unload must
    // both succeed without reaching a service.
    none->load(nullptr, 1.0f);
    EXPECT_EQ(none->detail, 0.0f);
    EXPECT_EQ(none->update(1.0f, nullptr), 1);
    EXPECT_EQ(none->unload(0), 0);
    EXPECT_EQ(res_statistics.liveGameInstances, before);
    EXPECT_TRUE(res_stand_ins.calls.empty());
}

TEST_F(GameInstance, UpdateReachesTheNativeType) {
    both_type();
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(typed_data("gametype 64\r\n")), nullptr,
                              1.0f, RIF_INSTANCE);
    EXPECT_EQ(record->update(0.5f, nullptr), 1);
    ASSERT_NE(res_stand_ins.last("updateInstance"), nullptr);
    EXPECT_EQ(res_stand_ins.last("updateInstance")->what, data_of(record).nativeInstance);
    // The step of 0.5 is recorded in hundredths, as 50.
    EXPECT_EQ(res_stand_ins.last("updateInstance")->number, 50);
}

struct HalflessRow {
    const char* text;
    bool update;
};

TEST_F(GameInstance, ABoundTypeWithNeitherHalfIsFatalAtUnloadAndUpdate) {
    static const HalflessRow rows[] = {{"unload: Undefined GameType Destructor!", false},
                                       {"unload: Undefined GameType Update method!", true}};
    Resource* type = both_type();
    Resource* record = loaded(UC_IGAME, 0x00010001, as_text(typed_data("gametype 64\r\n")), nullptr,
                              1.0f, RIF_INSTANCE);
    GameTypeData& typeData = static_cast<GameTypeResource*>(type)->data;
    // load refuses a type with neither half, so the state is made by hand: the record is
    // constructed normally and its type is stripped afterwards.
    typeData.scriptClass = nullptr;
    res_services.deleteNativeType = nullptr;
    res_services.unloadNativeType = nullptr;
    typeData.nativeType = nullptr;
    for (const HalflessRow& row : rows) {
        // Each call dies in its own child process, so the record here stays loaded and serves both
        // rows.
        EXPECT_EXIT(row.update ? record->update(1.0f, nullptr) : record->unload(0),
                    testing::ExitedWithCode(255), row.text);
        EXPECT_EQ(read_text("error.log"), std::string(row.text) + "\r\n");
        // Without this the second row could find text left by the first.
        std::remove("error.log");
    }
}

} // namespace
