/*
 * Tests the life of a single record and its place in the engine: construction from a descriptor,
 * detail requests, deletion with everything below it, the loaded and unloaded lists, a change of
 * id, and the one-line dump. Most records are made through the engine, so its tree, lookup and
 * lists can be compared before and after. The construction and dump tests build records directly,
 * because they look only at the record's own fields. Live-record counts are compared as
 * differences, since the engine may hold records of its own.
 */
#include "resources/Resource.h"

#include "platform/sys_memory.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceStatistics.h"
#include "tests/resources/ResourceTestEngine.h"

#include <string>

namespace {

using ResourceRecordTest = ResourceTest;

TEST_F(ResourceRecordTest, ConstructionCopiesTheDescriptorAndKeeps31AliasCharacters) {
    std::string forty(40, 'a');
    for (int i = 0; i < 40; ++i) {
        // The letters run A to Z and start over, so a shifted or badly cut copy would differ. The
        // 31 kept characters end with index 30, which is 30 % 26 = 4, an E.
        forty[i] = static_cast<char>('A' + i % 26);
    }
    ResourceDescriptor descriptor;
    descriptor.type = UC_TGAME;
    descriptor.id = 0x00010001;
    descriptor.flags = RIF_OBJECT;
    descriptor.dataOffset = 0x400;
    descriptor.dataLength = 12;
    descriptor.unused = 77;
    descriptor.alias = forty.c_str();
    int live = res_statistics.liveRecords;
    auto* record = new ProbeResource(descriptor);
    EXPECT_EQ(res_statistics.liveRecords, live + 1);
    EXPECT_EQ(std::string(record->alias), forty.substr(0, 31));
    EXPECT_EQ(record->type, UC_TGAME);
    EXPECT_EQ(record->flags, RIF_OBJECT);
    EXPECT_EQ(record->dataOffset, 0x400u);
    EXPECT_EQ(record->dataLength, 12u);
    EXPECT_EQ(record->detailFactor, 1.0f);
    EXPECT_EQ(record->state, 0u);
    EXPECT_EQ(record->requestFrame, 0u);
    delete record;
    EXPECT_EQ(res_statistics.liveRecords, live);

    // A null descriptor is allowed: the id is 0 and there is no alias. The buffer below starts as
    // "x" to show that getText really writes an empty string.
    Resource bare(nullptr);
    EXPECT_EQ(bare.id, 0u);
    EXPECT_EQ(bare.alias, nullptr);
    char text[8] = "x";
    bare.getText(text);
    EXPECT_STREQ(text, "");
}

TEST_F(ResourceRecordTest, TheHighestRequestOfAFrameCountsAndANewFrameStartsAgain) {
    struct Row {
        float first, second, sameFrame, nextFrame;
    };
    // The second row asks for 0.8 and then 0.3 in one frame and stays at 0.8; one frame later 0.2
    // replaces it although it is lower.
    static const Row rows[] = {
        {0.3f, 0.8f, 0.8f, 0.2f}, {0.8f, 0.3f, 0.8f, 0.2f}, {0.5f, 0.5f, 0.5f, 0.9f}};
    for (const Row& row : rows) {
        Resource* record = make(UC_TEXTURE, res_engine.allocRuntimeId());
        // Set again for each row, because the previous row left the counter at 41.
        world_frame_counter = 40;
        record->requestDetail(row.first);
        record->requestDetail(row.second);
        EXPECT_EQ(record->requestedDetail, row.sameFrame);
        EXPECT_EQ(record->requestFrame, 40u);
        world_frame_counter = 41;
        record->requestDetail(row.nextFrame);
        EXPECT_EQ(record->requestedDetail, row.nextFrame);
        delete record;
    }
}

TEST_F(ResourceRecordTest, DestroyingARecordDeletesItsSubtreeAndEmptiesEveryHandle) {
    Resource* top = make(UC_TGAME, 0x00010001);
    Resource* child = make(UC_IGAME, 0x00010002, top);
    Resource* grandChild = make(UC_IRENDER, 0x00010003, child);
    Resource* sibling = make(UC_MESH, 0x00010004, top);
    Resource* survivor = make(UC_TGAME, 0x00010005);
    ResourceRef refs[4];
    refs[0].bind(top);
    refs[1].bind(child);
    refs[2].bind(grandChild);
    // This handle finds its record by id instead of being given a pointer; deletion must empty
    // both kinds.
    refs[3].set(0x00010004);
    int live = res_statistics.liveRecords;
    delete top;
    // The four are top, child, grandChild and sibling. survivor stands beside top and must not be
    // touched.
    EXPECT_EQ(probe_counts.destroyed, 4);
    EXPECT_EQ(res_statistics.liveRecords, live - 4);
    for (ResourceRef& ref : refs) {
        EXPECT_EQ(ref.id(), 0u);
        EXPECT_EQ(ref.target(), nullptr);
    }
    // The root's child list closes over the gap, so survivor is now both first and last in it.
    EXPECT_EQ(res_engine.root()->firstChild(), survivor);
    EXPECT_EQ(survivor->nextSibling(), nullptr);
    (void)sibling;
    // No list still points at the dead records.
    EXPECT_EQ(res_engine.firstInList(UC_MESH, RES_LIST_UNLOADED), nullptr);
    EXPECT_EQ(res_engine.firstInList(UC_TGAME, RES_LIST_UNLOADED), survivor);
    EXPECT_EQ(res_engine.find(0x00010004, 0), nullptr);
}

TEST_F(ResourceRecordTest, DeathReturnsTheRuntimeIdAndFreesOwnedBytes) {
    uint32_t id = res_engine.allocRuntimeId();
    ResourceDescriptor descriptor;
    descriptor.type = UC_MESH;
    descriptor.id = id;
    // Ownership passes to the record with the descriptor, so the test must not free these bytes
    // itself.
    descriptor.dataOffset = reinterpret_cast<uintptr_t>(sys_alloc(64)); // owned by the record
    descriptor.dataLength = 64;
    Resource* record = res_engine.createResource(id, 0, descriptor, nullptr, 0);
    ASSERT_NE(record, nullptr);
    delete record;
    // The next allocation hands out the same id, which shows that deletion gave it back.
    EXPECT_EQ(res_engine.allocRuntimeId(), id);
}

TEST_F(ResourceRecordTest, SetLoadedAppendsToTheLoadedOrUnloadedList) {
    Resource* a = make(UC_SOUND, 0x00010001);
    Resource* b = make(UC_SOUND, 0x00010002);
    // Both records start unloaded in the order they were made, so a comes first.
    EXPECT_EQ(res_engine.firstInList(UC_SOUND, RES_LIST_UNLOADED), a);
    a->setLoaded(1);
    a->detail = 0.7f;
    b->setLoaded(1);
    EXPECT_TRUE(a->isLoaded());
    EXPECT_EQ(res_engine.firstInList(UC_SOUND, RES_LIST_UNLOADED), nullptr);
    EXPECT_EQ(res_engine.firstInList(UC_SOUND, RES_LIST_LOADED), a);
    // Loading order decides the list order: a was loaded before b.
    EXPECT_EQ(ResourceEngine::nextInTypeList(a), b);
    a->setLoaded(0);
    EXPECT_FALSE(a->isLoaded());
    // Unloading also clears the detail, so the 0.7 set above is gone.
    EXPECT_EQ(a->detail, 0.0f);
    EXPECT_EQ(res_engine.firstInList(UC_SOUND, RES_LIST_LOADED), b);
    EXPECT_EQ(ResourceEngine::nextInTypeList(b), nullptr);
    EXPECT_EQ(res_engine.firstInList(UC_SOUND, RES_LIST_UNLOADED), a);
}

TEST_F(ResourceRecordTest, ReassignIdDropsThePackageDataAndMarksTheRecordUnreproducable) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_IGAME;
    descriptor.id = 0x00010001;
    descriptor.dataOffset = 0x1234;
    descriptor.dataLength = 99;
    Resource* record = res_engine.createResource(descriptor.id, 0, descriptor, nullptr, 0);
    // An id of 0 leaves the record as it is: same id, same data length, no added flag.
    record->reassignId(0);
    EXPECT_EQ(record->id, 0x00010001u);
    EXPECT_EQ(record->dataLength, 99u);
    EXPECT_EQ(record->flags & RIF_UNREPRODUCABLE, 0u);

    uint32_t newId = res_engine.allocRuntimeId();
    record->reassignId(newId);
    EXPECT_EQ(record->id, newId);
    EXPECT_EQ(record->dataOffset, 0u);
    EXPECT_EQ(record->dataLength, 0u);
    EXPECT_NE(record->flags & RIF_UNREPRODUCABLE, 0u);
    // Lookup follows the change, so the engine finds the record under its new id.
    EXPECT_EQ(res_engine.find(newId, 0), record);
}

TEST_F(ResourceRecordTest, ReattachChildrenReachesTheWholeSubtree) {
    Resource* top = make(UC_IGAME, 0x00010001);
    Resource* mid = make(UC_IGAME, 0x00010002, top);
    Resource* leaf = make(UC_IRENDER, 0x00010003, mid);
    auto* topInstance = static_cast<InstanceResource*>(top);
    // The handle names the top of the world tree, not the direct parent, which is mid.
    EXPECT_EQ(static_cast<InstanceResource*>(leaf)->worldTreeRoot.target(), top);
    // top becomes part of another world tree: its root handle names another record.
    Resource* otherRoot = make(UC_IGAME, 0x00010004);
    topInstance->worldTreeRoot.bind(otherRoot);
    // Binding top's own handle does not reach the records below it. This call carries the new root
    // down through mid to leaf, two levels deep.
    top->reattachChildren();
    EXPECT_EQ(static_cast<InstanceResource*>(mid)->worldTreeRoot.target(), otherRoot);
    EXPECT_EQ(static_cast<InstanceResource*>(leaf)->worldTreeRoot.target(), otherRoot);
}

// One dump case: the values given to a record and the exact line expected. loaded is written
// straight into the record's state, so nothing is loaded.
struct DumpRow {
    uint32_t type;
    uint32_t id;
    uint32_t flags;
    uintptr_t dataOffset;
    uint32_t dataLength;
    const char* alias;
    int loaded;
    float detail;
    float requested;
    const char* expected;
};

TEST_F(ResourceRecordTest, DumpWritesTheOneLineDescription) {
    // Ids, offsets and flags print as eight lower-case hex digits, lengths as decimals. Details
    // keep at least one decimal, as in 1.0 and 0.25, and a null alias leaves its field empty. In
    // the third row the word c0000200 has three bits set, yet two names follow.
    static const DumpRow rows[] = {
        {UC_TGAME, 0x00000001, RIF_PARENTCOMPATIBLE, 0x400, 12, "Object", 1, 1.0f, 0.0f,
         "00000001;typeof=TGAME;dataoffset=00000400;datalen=12;alias=Object;loaded=1;detail=1.0;"
         "reqdetail=0.0;flags=(00000002) ;RIF_PARENTCOMPATIBLE"},
        {UC_MESH, 0x0002000A, 0, 0, 0, nullptr, 0, 0.0f, 0.25f,
         "0002000a;typeof=MESH;dataoffset=00000000;datalen=0;alias=;loaded=0;detail=0.0;"
         "reqdetail=0.25;flags=(00000000) "},
        // Bit 31 is never listed; the flags word still shows it.
        {UC_SOUNDMIXER, 0xFFFF0080, RIF_DELETE | RIF_INFRUSTUM | RIF_UNREPRODUCABLE, 0, 3, "m", 0,
         0.0f, 0.0f,
         "ffff0080;typeof=SOUNDMIXER;dataoffset=00000000;datalen=3;alias=m;loaded=0;detail=0.0;"
         "reqdetail=0.0;flags=(c0000200) ;RIF_UNREPRODUCABLE;RIF_INFRUSTUM"},
        {UC_TEXTURE, 0x00010001, RIF_EXTERNALDATA | RIF_NOTMOVING, 0x12345678, 1, "tex", 1, 0.5f,
         1.0f,
         "00010001;typeof=TEXTURE;dataoffset=12345678;datalen=1;alias=tex;loaded=1;detail=0.5;"
         "reqdetail=1.0;flags=(00000084) ;RIF_EXTERNALDATA;RIF_NOTMOVING"},
    };
    for (const DumpRow& row : rows) {
        ResourceDescriptor descriptor;
        descriptor.type = row.type;
        descriptor.id = row.id;
        descriptor.flags = row.flags;
        descriptor.dataOffset = row.dataOffset;
        descriptor.dataLength = row.dataLength;
        descriptor.alias = row.alias;
        Resource record(&descriptor);
        record.state = row.loaded;
        record.detail = row.detail;
        record.requestedDetail = row.requested;
        char text[RES_DUMP_SIZE];
        record.dump(text);
        EXPECT_STREQ(text, row.expected);
        record.id = 0; // no run-time id goes back to the allocator
    }
}

TEST_F(ResourceRecordTest, DumpPrintsTheLow32BitsOfAPointerWideOffset) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_MESH;
    descriptor.dataOffset = static_cast<uintptr_t>(0x7F12ABCD0040ull);
    Resource record(&descriptor);
    EXPECT_EQ(record.dataOffset, static_cast<uintptr_t>(0x7F12ABCD0040ull)); // never truncated
    char text[RES_DUMP_SIZE];
    record.dump(text);
    // The field stays eight digits wide: 0x7F12ABCD0040 prints as abcd0040, while the record keeps
    // the full value.
    EXPECT_NE(std::string(text).find(";dataoffset=abcd0040;"), std::string::npos);
}

TEST_F(ResourceRecordTest, DumpHoldsEveryFlagName) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_TRMICROPHONE;
    descriptor.id = 0x00FF00FF;
    // A long case for the buffer: every flag is set, the alias is longer than the 31 characters
    // kept, and both details have many decimals.
    descriptor.flags = 0xFFFFFFFF;
    descriptor.alias = "0123456789012345678901234567890123456789";
    Resource record(&descriptor);
    record.detail = 0.12345678f;
    record.requestedDetail = 0.87654321f;
    char text[RES_DUMP_SIZE];
    record.dump(text);
    std::string dumped(text);
    for (int bit = 0; bit < 31; ++bit) {
        // The leading semicolon keeps a name from matching in the middle of another one. The loop
        // covers bits 0 to 30, and bit 31 is checked for absence below.
        EXPECT_NE(dumped.find(std::string(";") + res_flag_names[bit]), std::string::npos);
    }
    EXPECT_EQ(dumped.find("RIF_DELETE"), std::string::npos);
}

} // namespace
