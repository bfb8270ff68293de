/*
 * Checks how a handle gets attached to a record, by id or by pointer, and when it lets go. A bound
 * handle is linked into its record's reference list, so rebinding moves it between lists and
 * deleting the record empties it. A handle can also hold just an id, which getResource and acquire
 * look up on use; if that fails, a package id is kept for another try and a run-time id is
 * dropped. The engine's count of failed lookups, compared before and after, shows whether one took
 * place.
 */
#include "resources/ResourceRef.h"

#include "tests/resources/ResourceTestEngine.h"

namespace {

using ResourceRefTest = ResourceTest;

// The record's reference list in order, without the lookup cache's own handles.
std::vector<ResourceRef*> list_of(Resource* record) {
    std::vector<ResourceRef*> refs;
    for (ResourceRef* ref = record->references.first(); ref != nullptr; ref = ref->next()) {
        // The cache's handles share the list with the test's own and would upset the exact
        // comparisons below.
        if (!res_engine.lookupCache().owns(ref)) {
            refs.push_back(ref);
        }
    }
    return refs;
}

// Checks the neighbours as well as id and target, since a leftover link would mean that the handle
// was still chained to others.
void expect_empty(const ResourceRef& ref) {
    EXPECT_EQ(ref.id(), 0u);
    EXPECT_EQ(ref.target(), nullptr);
    EXPECT_EQ(ref.previous(), nullptr);
    EXPECT_EQ(ref.next(), nullptr);
}

TEST_F(ResourceRefTest, SetLinksFoundRecordsAndZeroLeavesTheHandleEmpty) {
    Resource* mesh = make(UC_MESH, 0x00010005);
    ResourceRef a, b;
    EXPECT_EQ(a.set(0x00010005), mesh);
    EXPECT_EQ(b.set(0x00010005), mesh);
    EXPECT_EQ(list_of(mesh), (std::vector<ResourceRef*>{&b, &a})); // pushed at the front
    EXPECT_EQ(b.next(), &a);
    EXPECT_EQ(a.previous(), &b);

    // b is the head of the list, so removing it must make a the new head, with no previous handle.
    EXPECT_EQ(b.set(0), nullptr);
    expect_empty(b);
    EXPECT_EQ(list_of(mesh), (std::vector<ResourceRef*>{&a}));
    EXPECT_EQ(a.previous(), nullptr);

    // Not found: even a package id is dropped by set.
    EXPECT_EQ(b.set(0x00010099), nullptr);
    expect_empty(b);
}

TEST_F(ResourceRefTest, SetOfTypeLooksUpUnderTheTypeFilter) {
    make(UC_TEXTURE, 0x00010007);
    ResourceRef ref;
    // The id exists, but as a texture. The filter turns that into a miss, and the handle does not
    // keep the id.
    EXPECT_EQ(ref.setOfType(0x00010007, UC_MESH), nullptr);
    expect_empty(ref);
    EXPECT_NE(ref.setOfType(0x00010007, UC_TEXTURE), nullptr);
}

TEST_F(ResourceRefTest, BindToTheCurrentTargetKeepsTheListOrder) {
    Resource* a = make(UC_MESH, 0x00010001);
    Resource* other = make(UC_MESH, 0x00010002);
    ResourceRef first, second, third;
    first.bind(a);
    second.bind(a);
    third.bind(a);
    std::vector<ResourceRef*> before = list_of(a);
    ASSERT_EQ(before, (std::vector<ResourceRef*>{&third, &second, &first}));
    // Unlinking and pushing again would move the handle to the front and give second, third,
    // first.
    second.bind(a);
    first.bind(a);
    EXPECT_EQ(list_of(a), before);

    // second sits in the middle, so its two neighbours must be joined to each other when it
    // leaves.
    second.bind(other);
    EXPECT_EQ(list_of(a), (std::vector<ResourceRef*>{&third, &first}));
    EXPECT_EQ(second.id(), 0x00010002u);
    EXPECT_EQ(second.target(), other);
    second.bind(nullptr);
    expect_empty(second);
    EXPECT_TRUE(list_of(other).empty());
}

TEST_F(ResourceRefTest, AssignFollowsWhatTheOtherHandleDesignates) {
    Resource* a = make(UC_MESH, 0x00010001);
    Resource* b = make(UC_MESH, 0x00010002);
    ResourceRef bound, unresolved, empty, target;
    bound.bind(a);

    target.assign(bound);
    EXPECT_EQ(target.target(), a);
    EXPECT_EQ(target.id(), 0x00010001u);

    // From an unresolved handle: this one looks the id up, the other stays as it was.
    unresolved.setId(0x00010002);
    target.assign(unresolved);
    EXPECT_EQ(target.target(), b);
    EXPECT_EQ(unresolved.target(), nullptr);
    EXPECT_EQ(unresolved.id(), 0x00010002u);
    EXPECT_EQ(list_of(a), (std::vector<ResourceRef*>{&bound}));

    // An unresolved id that does not exist: looked up once, in vain.
    unresolved.setId(0x00010077);
    // Taken just before the call, so that the difference counts only the lookups made by assign.
    int misses = res_engine.notFoundCount();
    target.assign(unresolved);
    expect_empty(target);
    EXPECT_EQ(res_engine.notFoundCount(), misses + 1);

    target.bind(b);
    target.assign(empty);
    expect_empty(target);
    EXPECT_TRUE(list_of(b).empty());

    // Self-assignment starts from a bound handle, where letting go of the target before reading it
    // would lose it.
    target.bind(a);
    target.assign(target); // itself: nothing changes
    EXPECT_EQ(target.target(), a);
}

TEST_F(ResourceRefTest, DeathOfTheTargetEmptiesHandlesWhichCanBeUsedAgainAtOnce) {
    Resource* doomed = make(UC_TGAME, 0x00010001);
    Resource* child = make(UC_MESH, 0x00010002, doomed);
    Resource* other = make(UC_TGAME, 0x00010003);
    ResourceRef toDoomed[2], toChild;
    toDoomed[0].bind(doomed);
    toDoomed[1].set(0x00010001);
    toChild.bind(child);
    // Deleting the parent takes the child with it, so handles to both must come out empty.
    delete doomed;
    for (ResourceRef& ref : toDoomed) {
        expect_empty(ref);
        EXPECT_EQ(ref.getResource(), nullptr);
    }
    expect_empty(toChild);
    // No reset is needed before the emptied handles are bound again.
    toDoomed[0].bind(other);
    EXPECT_EQ(toDoomed[0].getResource(), other);
    EXPECT_EQ(toChild.set(0x00010003), other);
    EXPECT_EQ(list_of(other), (std::vector<ResourceRef*>{&toChild, &toDoomed[0]}));
}

TEST_F(ResourceRefTest, RuntimeIdsOfDeadRecordsAreDroppedPackageIdsKeptAndRetried) {
    Resource* dynamicRecord = make(UC_MESH, res_engine.allocRuntimeId());
    uint32_t runtimeId = dynamicRecord->id;
    delete dynamicRecord;
    int misses = res_engine.notFoundCount();

    ResourceRef runtime;
    // setId only stores the id; the lookup waits for the first getResource.
    runtime.setId(runtimeId);
    EXPECT_EQ(runtime.getResource(), nullptr);
    EXPECT_EQ(runtime.id(), 0u);
    EXPECT_EQ(runtime.getResource(), nullptr); // now empty: no second lookup
    EXPECT_EQ(res_engine.notFoundCount(), misses + 1);

    ResourceRef package;
    package.setId(0x00020009);
    // Each use looks the id up again and logs another miss. The run-time id above took log index
    // misses, so use 1 is found at misses + 1 and brings the count to misses + 2.
    for (int use = 1; use <= 3; ++use) {
        EXPECT_EQ(package.getResource(), nullptr);
        EXPECT_EQ(package.id(), 0x00020009u);
        EXPECT_EQ(package.target(), nullptr);
        EXPECT_EQ(res_engine.notFoundCount(), misses + 1 + use);
        EXPECT_EQ(res_engine.notFoundAt(misses + use), 0x00020009u);
    }
    // The record appears (its package was opened): the next use binds.
    Resource* late = make(UC_MESH, 0x00020009);
    EXPECT_EQ(package.getResource(), late);
    EXPECT_EQ(package.target(), late);
}

TEST_F(ResourceRefTest, StaleHandlesMoveToTheRecordNowCarryingTheirId) {
    Resource* first = make(UC_MESH, 0x00010001);
    ResourceRef ref;
    ref.bind(first);
    // A record that changes its id without renumbering its handles leaves them stale.
    first->id = 0x00010002;
    Resource* second = make(UC_MESH, 0x00010001);
    // The handle holds 0x00010001 while its target now says 0x00010002. That mismatch triggers a
    // new lookup, which moves the handle to second's list.
    EXPECT_EQ(ref.getResource(), second);
    EXPECT_EQ(ref.id(), 0x00010001u);
    EXPECT_TRUE(list_of(first).empty());
    EXPECT_EQ(list_of(second), (std::vector<ResourceRef*>{&ref}));

    // Stale, not found: a package id leaves the handle exactly as it was...
    second->id = 0x00010003;
    EXPECT_EQ(ref.getResource(), nullptr);
    // target() still gives the old record although getResource() gave null, so target() alone does
    // not reveal a stale handle.
    EXPECT_EQ(ref.target(), second);
    EXPECT_EQ(ref.id(), 0x00010001u);
    // ...a run-time id empties it.
    uint32_t runtimeId = res_engine.allocRuntimeId();
    Resource* dynamicRecord = make(UC_MESH, runtimeId);
    ResourceRef runtime;
    runtime.bind(dynamicRecord);
    dynamicRecord->id = 0x00010004;
    EXPECT_EQ(runtime.getResource(), nullptr);
    expect_empty(runtime);
    EXPECT_TRUE(list_of(dynamicRecord).empty());
}

TEST_F(ResourceRefTest, ReassignedRecordsKeepTheirHandlesFresh) {
    Resource* record = make(UC_IGAME, 0x00010001);
    ResourceRef a, b;
    a.bind(record);
    b.set(0x00010001);
    uint32_t newId = res_engine.allocRuntimeId();
    // Unlike a direct write to id, reassignId also renumbers the handles bound to the record, so
    // they do not go stale.
    record->reassignId(newId);
    int misses = res_engine.notFoundCount();
    for (ResourceRef* ref : {&a, &b}) {
        EXPECT_EQ(ref->id(), newId);
        EXPECT_EQ(ref->getResource(), record);
    }
    EXPECT_EQ(res_engine.notFoundCount(), misses);
}

TEST_F(ResourceRefTest, AcquireLoadsItsTargetEvenWithFlagsZero) {
    ResourceRef empty;
    EXPECT_EQ(empty.acquire(0, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(res_engine.notFoundCount(), 0); // no lookup

    // The cast relies on make building ProbeResource objects, whose data and detail show what a
    // load did.
    auto* probe = static_cast<ProbeResource*>(make(UC_MESH, 0x00010001));
    ResourceRef ref;
    ref.setId(0x00010001);
    EXPECT_EQ(ref.acquire(ACQ_NOLOAD, 1.0f, 0.0f, 0.0f), nullptr); // not loaded
    EXPECT_EQ(ref.target(), probe);                                // but resolved
    // ACQ_SELF is added, so the record itself (without data) is loaded.
    EXPECT_EQ(ref.acquire(0, 1.0f, 0.0f, 0.0f), &probe->data);
    EXPECT_TRUE(probe->isLoaded());
    // The first float passed to acquire reaches the record as its detail.
    EXPECT_EQ(probe->detail, 1.0f);

    ResourceRef missing;
    missing.setId(0x00030001);
    // A failed lookup gives null here too, and leaves the id for a later try.
    EXPECT_EQ(missing.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f), nullptr);
    EXPECT_EQ(missing.id(), 0x00030001u); // a package id stays
}

} // namespace
