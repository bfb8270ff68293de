/*
 * Checks how the engine makes records and where it puts them. createResource finds the parent by
 * id, createChild is handed the parent itself, and both add the new record to the unloaded list of
 * its type; construct only makes, links and attaches it. A parent that cannot be found is replaced
 * by the root record. A type without a class, or a factory that returns null, gives null and
 * leaves no record behind.
 */
#include "resources/ResourceEngine.h"

#include "resources/Resource.h"
#include "tests/resources/ResourceTestEngine.h"

namespace {

using ConstructTest = ResourceTest;

// The descriptor carries the same id as the call, and no bound is given.
Resource* create(uint32_t type, uint32_t id, uint32_t parentId) {
    ResourceDescriptor descriptor;
    descriptor.type = type;
    descriptor.id = id;
    return res_engine.createResource(id, parentId, descriptor, nullptr, 0);
}

// Siblings are linked in the order they were added, so the last one is reached by walking them
// all. The result is null when there are no children.
Resource* last_child(Resource* parent) {
    Resource* last = nullptr;
    for (Resource* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
        last = child;
    }
    return last;
}

TEST_F(ConstructTest, TheParentIdIsLookedUpUnderTheNewRecordsOwnType) {
    Resource* gameType = create(UC_TGAME, 0x00010001, 0);
    Resource* instance = create(UC_IGAME, 0x00010002, 0);
    Resource* first = create(UC_TGAME, 0x00010003, 0x00010001);
    Resource* second = create(UC_TGAME, 0x00010004, 0x00010001);
    EXPECT_EQ(first->parentRecord(), gameType);
    EXPECT_EQ(last_child(gameType), second); // the parent's last child
    // An IGAME parent of a TGAME record is not found under the TGAME filter:
    // the record goes under the root record.
    Resource* lost = create(UC_TGAME, 0x00010005, 0x00010002);
    EXPECT_EQ(lost->parentRecord(), res_engine.root());
    EXPECT_EQ(last_child(res_engine.root()), lost);
    // A parent id nobody has: the root record too.
    Resource* orphan = create(UC_MESH, 0x00010006, 0x00090009);
    EXPECT_EQ(orphan->parentRecord(), res_engine.root());
    // Unless the parent is in the lookup cache.
    ASSERT_EQ(res_engine.find(0x00010002, 0), instance);
    Resource* cached = create(UC_TGAME, 0x00010007, 0x00010002);
    EXPECT_EQ(cached->parentRecord(), instance);
}

TEST_F(ConstructTest, CreatedRecordsAreAttachedAndInTheirTypesUnloadedList) {
    Resource* parent = create(UC_IGAME, 0x00010001, 0);
    ResourceDescriptor descriptor;
    descriptor.type = UC_IRENDER;
    descriptor.id = 0x00010002;
    Bound given = {BOUND_SPHERE, {1, 2, 3}, {4, 0, 0}};
    Resource* child = res_engine.createChild(0x00010002, 0, descriptor, &given, 7, parent);
    ASSERT_NE(child, nullptr);
    auto* instance = static_cast<InstanceResource*>(child);
    EXPECT_EQ(instance->worldTreeRoot.target(), parent); // attached (slot 8)
    EXPECT_EQ(instance->bound.mode, BOUND_SPHERE);
    EXPECT_EQ(instance->bound.extent.x, 4.0f);
    EXPECT_FALSE(child->isLoaded());
    EXPECT_EQ(res_engine.firstInList(UC_IRENDER, RES_LIST_UNLOADED), child);

    // construct alone links and attaches, the list comes with the create forms.
    descriptor.id = 0x00010003;
    Resource* bare = res_engine.construct(0, descriptor, nullptr, 0, parent);
    EXPECT_EQ(bare->parentRecord(), parent);
    // The child is the head of the unloaded list and still has no successor, which shows that the
    // bare record was not added.
    EXPECT_EQ(ResourceEngine::nextInTypeList(child), nullptr);
}

TEST_F(ConstructTest, TypesWithoutAClassYieldNull) {
    // The last two values lie outside the range of types, so they must be refused before they are
    // used as an index.
    static const uint32_t classless[] = {UC_INVALID, UC_FORCEFX,   UC_TPHYSICSPARTICLE, UC_IRSPRITE,
                                         UC_IRTEXT,  UC_IRHORIZON, RES_TYPE_COUNT,      0xFFFFFFFF};
    for (uint32_t type : classless) {
        EXPECT_EQ(create(type, 0x00010001, 0), nullptr) << type;
        EXPECT_EQ(res_set_type_factory(type, probe_factory), -1) << type;
    }
    EXPECT_EQ(probe_counts.made, 0);
    // Nothing may be left under the root by a refused creation.
    EXPECT_EQ(res_engine.root()->firstChild(), nullptr);
}

Resource* failing_factory(const ResourceDescriptor&, const Bound*, uint32_t) {
    return nullptr;
}

TEST_F(ConstructTest, AFailedAllocationYieldsNull) {
    ResourceFactory previous = res_type_factory(UC_MESH);
    res_set_type_factory(UC_MESH, failing_factory);
    EXPECT_EQ(create(UC_MESH, 0x00010001, 0), nullptr);
    // The factories are shared by all tests, so the former one goes back. The checks before this
    // line do not end the test when they fail, so the line is still reached.
    res_set_type_factory(UC_MESH, previous);
    EXPECT_EQ(res_type_factory(UC_MESH), previous);
}

} // namespace
