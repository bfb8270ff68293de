/*
 * Checks the tree side of ResourceRef against records in a running engine: walking to relatives,
 * changing flags, moving, destroying, duplicating and refitting bounds. A test makes records with
 * make(), points a handle at one with bound() and compares both the returned number and the handle
 * that was filled in. Work that belongs to the world leaves through entries of res_services, which
 * are replaced here by functions that append to a log. The entries and the logs are shared state,
 * so they are set or emptied before use and reset afterwards.
 */
#include "resources/InstanceResource.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceServices.h"
#include "tests/resources/ResourceTestEngine.h"

#include <vector>

namespace {

// Records made by id; the world's entries are stand-ins that log their calls.
class ResourceRefTree : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        calls.clear();
        // The lambdas capture nothing, so they can reach the log only because it is static. The 1
        // returned here is the result the game object case of setParent expects.
        res_services.setObjectParent = [](ResourceRef& object, ResourceRef& parent) {
            calls.push_back({object.id(), parent.id()});
            return 1;
        };
        res_services.queueDestroy = [](ResourceRef& object) {
            // A destroy has no parent, so 0 fills the second field: destroying 0x00010001 is
            // logged as {0x00010001, 0}.
            calls.push_back({object.id(), 0});
            return 1;
        };
    }
    void TearDown() override {
        // Cleared before the base class takes the engine down, so its records are torn down
        // without the logging entries and no later test inherits them.
        res_services.setObjectParent = nullptr;
        res_services.queueDestroy = nullptr;
        ResourceTest::TearDown();
    }

    // The second number is a parent id for a move, 0 for a destroy, and the step number 1 or 2 in
    // the bounds test.
    struct Call {
        uint32_t object;
        uint32_t parent;
        bool operator==(const Call&) const = default;
    };
    static inline std::vector<Call> calls;
};

// Binding again replaces the earlier target, so one handle serves many checks in a row. A call
// that takes an object and a parent needs two handles, since both must hold at once.
ResourceRef& bound(ResourceRef& handle, Resource* record) {
    handle.bind(record);
    return handle;
}

TEST_F(ResourceRefTree, TheTreeWalksBindTheirOutHandlesOrLeaveThem) {
    Resource* top = make(UC_IGAME, 0x00010001);
    Resource* first = make(UC_IPHYSICS, 0x00010002, top);
    Resource* second = make(UC_IRENDER, 0x00010003, top);
    ResourceRef handle;
    ResourceRef out;
    EXPECT_EQ(bound(handle, first).getParent(&out), 0x00010001u);
    EXPECT_EQ(out.target(), top);
    EXPECT_EQ(bound(handle, top).getParent(&out), 0u); // the engine's root, id 0
    EXPECT_EQ(out.target(), top->parentRecord());
    EXPECT_EQ(bound(handle, top).getFirstChild(out), 0x00010002u);
    EXPECT_EQ(out.target(), first);
    EXPECT_EQ(bound(handle, first).getNextChild(out), 0x00010003u);
    EXPECT_EQ(out.target(), second);
    // Without a child or a next sibling out stays as it was.
    EXPECT_EQ(bound(handle, second).getNextChild(out), 0x00010003u);
    // The result is the id out still holds, not 0: out was bound to second two steps earlier,
    // hence 0x00010003.
    EXPECT_EQ(bound(handle, second).getFirstChild(out), 0x00010003u);
    EXPECT_EQ(out.target(), second);
    EXPECT_EQ(bound(handle, second).getWorldTreeRoot(&out), 0x00010001u);
    EXPECT_EQ(out.target(), top);

    ResourceRef unresolved;
    unresolved.setId(0xFFFF1234u);
    // No record has this id. getParent reports that with 0, while getFirstChild below answers with
    // the id left in out, that of top.
    EXPECT_EQ(unresolved.getParent(&out), 0u);
    EXPECT_EQ(out.target(), top);
    EXPECT_EQ(unresolved.getFirstChild(out), 0x00010001u);
}

TEST_F(ResourceRefTree, FlagsAndRequestedDetail) {
    Resource* record = make(UC_MESH, 0x00010001, nullptr, RIF_OBJECT);
    record->requestedDetail = 0.75f;
    ResourceRef handle;
    bound(handle, record);
    // Both calls return the whole flags word after the change, not just the bits passed in.
    EXPECT_EQ(handle.setFlags(RIF_UNREPRODUCABLE), RIF_OBJECT | RIF_UNREPRODUCABLE);
    EXPECT_EQ(handle.clearFlags(RIF_OBJECT), static_cast<uint32_t>(RIF_UNREPRODUCABLE));
    EXPECT_EQ(handle.getRequestedDetail(), 0.75f);
    ResourceRef empty;
    EXPECT_EQ(empty.setFlags(RIF_OBJECT), 0u);
    EXPECT_EQ(empty.clearFlags(RIF_OBJECT), 0u);
    EXPECT_EQ(empty.getRequestedDetail(), 0.0f);
    // The calls on the empty handle changed nothing in the record used before.
    EXPECT_EQ(record->flags, static_cast<uint32_t>(RIF_UNREPRODUCABLE));
}

TEST_F(ResourceRefTree, SetParentMovesInstancesAndHandsGameObjectsToTheirType) {
    Resource* a = make(UC_IGAME, 0x00010001);
    Resource* b = make(UC_IGAME, 0x00010002);
    Resource* render = make(UC_IRENDER, 0x00010003, a);
    Resource* child = make(UC_IPHYSICS, 0x00010004, render);
    Resource* sibling = make(UC_IPHYSICS, 0x00010005, b);
    Resource* mesh = make(UC_MESH, 0x00010006);
    ResourceRef handle;
    ResourceRef parent;
    ResourceRef empty;
    // An empty parent handle refuses the move; it does not mean the top level.
    EXPECT_EQ(bound(handle, render).setParent(empty), 0);
    EXPECT_EQ(bound(handle, render).setParent(bound(parent, a)), 1); // already there
    EXPECT_EQ(render->parentRecord(), a);
    // Under another world tree: appended after the children there, attached
    // with its whole subtree.
    EXPECT_EQ(bound(handle, render).setParent(bound(parent, b)), 1);
    EXPECT_EQ(render->parentRecord(), b);
    EXPECT_EQ(sibling->nextSibling(), render);
    EXPECT_EQ(static_cast<InstanceResource*>(render)->worldTreeRoot.target(), b);
    EXPECT_EQ(static_cast<InstanceResource*>(child)->worldTreeRoot.target(), b);
    // The record itself or a record below it is no parent: the tree keeps
    // no cycle.
    EXPECT_EQ(bound(handle, render).setParent(bound(parent, render)), 0);
    EXPECT_EQ(bound(handle, render).setParent(bound(parent, child)), 0);
    EXPECT_EQ(render->parentRecord(), b);
    EXPECT_EQ(child->parentRecord(), render);

    EXPECT_EQ(bound(handle, a).setParent(bound(parent, b)), 1);
    // The log holds exactly this one entry, so the moves of render above were done in the tree
    // itself and only the UC_IGAME record went through the service entry.
    EXPECT_EQ(calls, (std::vector<Call>{{0x00010001u, 0x00010002u}}));
    // A mesh is not an instance and cannot be moved. The checks after it show that an id without a
    // record is refused on either side.
    EXPECT_EQ(bound(handle, mesh).setParent(bound(parent, b)), 0);
    ResourceRef unresolved;
    unresolved.setId(0xFFFF1234u);
    EXPECT_EQ(unresolved.setParent(bound(parent, b)), 0);
    ResourceRef gone;
    gone.setId(0xFFFF1234u);
    EXPECT_EQ(bound(handle, render).setParent(gone), 0);
}

TEST_F(ResourceRefTree, DestroyQueuesTheObjectAndDuplicateOfASoundSharesIt) {
    Resource* object = make(UC_IGAME, 0x00010001);
    Resource* sound = make(UC_SOUND, 0x00010002);
    ResourceRef handle;
    EXPECT_EQ(bound(handle, object).destroy(), 1);
    EXPECT_EQ(calls, (std::vector<Call>{{0x00010001u, 0}}));
    ResourceRef empty;
    EXPECT_EQ(empty.destroy(), 0);
    EXPECT_EQ(calls.size(), 1u);

    ResourceRef source;
    ResourceRef copy;
    EXPECT_EQ(copy.duplicate(bound(source, sound)), 0);
    // The result is 0 for a sound and for an empty source alike, so only the target tells them
    // apart: the same record is shared, or the copy is emptied.
    EXPECT_EQ(copy.target(), sound);
    EXPECT_EQ(copy.duplicate(empty), 0);
    EXPECT_EQ(copy.target(), nullptr);
}

// The refit comes before the move, each with the target's record.
TEST_F(ResourceRefTree, UpdateBoundsRefitsThenRelocates) {
    // Static for the capture-free lambdas, and emptied because it outlives one run of the test.
    static std::vector<Call> bounds;
    bounds.clear();
    res_services.refitTreeBounds = [](Resource* record) { bounds.push_back({record->id, 1}); };
    res_services.relocateInTree = [](Resource* record) {
        bounds.push_back({record->id, 2});
        return 0;
    };
    Resource* object = make(UC_IGAME, 0x00010001);
    ResourceRef handle;
    bound(handle, object).updateBounds();
    ResourceRef empty;
    empty.updateBounds();
    // TearDown resets just the two entries set by the fixture, so these two are reset here.
    res_services.refitTreeBounds = nullptr;
    res_services.relocateInTree = nullptr;
    // Two entries in total: the empty handle reached neither service.
    EXPECT_EQ(bounds, (std::vector<Call>{{0x00010001u, 1}, {0x00010001u, 2}}));
}

} // namespace
