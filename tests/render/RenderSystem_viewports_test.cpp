/*
 * Checks how rnd_system keeps its viewports in two lists, inactive and active. A viewport enters
 * the inactive list when it is added, moves to the active list, sorted by ascending order, when it
 * is activated, and goes back when it is deactivated. The handle's resource type decides whether a
 * call has an effect. Lookups and both directions of iteration are checked on the same lists, and
 * the last test follows a viewport from its resource's text to its unload.
 */
#include "render/RenderSystem.h"

#include "resources/ResourceFactory.h"
#include "resources/ViewportResource.h"
#include "tests/render/RenderSystemTestEngine.h"

namespace {

using RenderSystemViewportTest = RenderSystemTest;

TEST_F(RenderSystemViewportTest, ActivationKeepsOrdersAndPutsTheLaterOfEqualsFirst) {
    // An activation order of -1 means the stored order. Inserting one by one gives 1, then 2 1,
    // then 3 2 1, then 3 2 1 4; the fifth takes its stored 3 and goes ahead of the other two with
    // that order, which gives 3 5 2 1 4.
    static const struct {
        uint32_t id;
        int storedOrder;
        int activationOrder;
    } activations[] = {
        {0x10001, 0, 3}, {0x10002, 0, 3}, {0x10003, 0, 1}, {0x10004, 0, 5}, {0x10005, 3, -1},
    };
    ResourceRef handles[5];
    for (int n = 0; n < 5; ++n) {
        bind(handles[n], UC_VIEWPORT, activations[n].id);
        add(handles[n], activations[n].storedOrder, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    for (int n = 0; n < 5; ++n) {
        rnd_system.activateViewport(handles[n], activations[n].activationOrder);
    }
    std::vector<uint32_t> expected = {0x10003, 0x10005, 0x10002, 0x10001, 0x10004};
    EXPECT_EQ(ids(rnd_system.activeViewports()), expected);
    EXPECT_TRUE(rnd_system.inactiveViewports().isEmpty());
    EXPECT_EQ(rnd_system.findViewport(handles[4])->order, 3);
    EXPECT_EQ(rnd_system.findViewport(handles[4])->flags & RND_VIEWPORT_ACTIVE,
              RND_VIEWPORT_ACTIVE);

    // An active viewport stays where it is, with its order.
    rnd_system.activateViewport(handles[2], 9);
    EXPECT_EQ(ids(rnd_system.activeViewports()), expected);
    // The 9 is ignored; to change the order of an active viewport through this call, it has to be
    // deactivated first.
    EXPECT_EQ(rnd_system.findViewport(handles[2])->order, 1);
}

TEST_F(RenderSystemViewportTest, DeactivationByResourceType) {
    ResourceRef viewport;
    bind(viewport, UC_VIEWPORT, 0x10001);
    ResourceRef other;
    bind(other, UC_VIEWPORT, 0x10002);
    add(viewport, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    add(other, 2, 0.0f, 0.0f, 1.0f, 1.0f);
    rnd_system.activateViewport(viewport, -1);
    rnd_system.activateViewport(other, -1);

    // The result does not tell whether a viewport was deactivated. It is 1 for the camera,
    // microphone and sound mixer types and 0 for the rest here, the viewport itself included, so
    // the lists are what show the effect.
    static const struct {
        uint32_t type;
        int result;
    } others[] = {
        {UC_TRCAMERA, 1}, {UC_TRMICROPHONE, 1}, {UC_SOUNDMIXER, 1}, {UC_MESH, 0}, {UC_IGAME, 0},
    };
    // These ids start clear of the two viewports' ids, so no row can match one of them by
    // accident.
    uint32_t id = 0x10010;
    for (const auto& row : others) {
        ResourceRef handle;
        bind(handle, row.type, id++);
        EXPECT_EQ(rnd_system.deactivateViewport(handle), row.result) << res_type_name(row.type);
    }
    ResourceRef empty;
    // An empty handle is accepted and gives 0, like a type that is not dealt with.
    EXPECT_EQ(rnd_system.deactivateViewport(empty), 0);
    std::vector<uint32_t> both = {0x10001, 0x10002};
    EXPECT_EQ(ids(rnd_system.activeViewports()), both);

    EXPECT_EQ(rnd_system.deactivateViewport(viewport), 0);
    EXPECT_EQ(ids(rnd_system.activeViewports()), std::vector<uint32_t>{0x10002});
    EXPECT_EQ(ids(rnd_system.inactiveViewports()), std::vector<uint32_t>{0x10001});
    EXPECT_EQ(rnd_system.findViewport(viewport)->flags & RND_VIEWPORT_ACTIVE, 0u);
    // Deactivating again changes nothing.
    EXPECT_EQ(rnd_system.deactivateViewport(viewport), 0);
    EXPECT_EQ(ids(rnd_system.inactiveViewports()), std::vector<uint32_t>{0x10001});
}

TEST_F(RenderSystemViewportTest, OnlyViewportResourcesActivate) {
    ResourceRef camera;
    bind(camera, UC_TRCAMERA, 0x10001);
    // Adding with explicit parameters does not look at the type, so the camera gets an entry;
    // activation does look, and leaves it in the inactive list.
    add(camera, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    rnd_system.activateViewport(camera, 1);
    EXPECT_TRUE(rnd_system.activeViewports().isEmpty());
    EXPECT_EQ(ids(rnd_system.inactiveViewports()), std::vector<uint32_t>{0x10001});
}

TEST_F(RenderSystemViewportTest, IterationBothWays) {
    ResourceRef handles[3];
    for (int n = 0; n < 3; ++n) {
        bind(handles[n], UC_VIEWPORT, 0x10001 + n);
        add(handles[n], n, 0.0f, 0.0f, 1.0f, 1.0f);
        rnd_system.activateViewport(handles[n], -1);
    }
    std::vector<uint32_t> forward;
    // Null starts the walk and null ends it, with the last viewport returned passed back in to get
    // the next.
    for (RenderViewport* v = rnd_next_active_viewport(nullptr); v != nullptr;
         v = rnd_next_active_viewport(v)) {
        forward.push_back(v->viewport.id());
    }
    std::vector<uint32_t> topDown;
    // Same protocol from the other end: the highest order comes first, so 0x10003 with order 2
    // leads.
    for (RenderViewport* v = rnd_system.nextViewportTopDown(nullptr); v != nullptr;
         v = rnd_system.nextViewportTopDown(v)) {
        topDown.push_back(v->viewport.id());
    }
    EXPECT_EQ(forward, (std::vector<uint32_t>{0x10001, 0x10002, 0x10003}));
    EXPECT_EQ(topDown, (std::vector<uint32_t>{0x10003, 0x10002, 0x10001}));

    ResourceRef unknown;
    bind(unknown, UC_VIEWPORT, 0x10009);
    // A bound handle that was not added is not found; the lookup returns null and adds nothing.
    EXPECT_EQ(rnd_system.findViewport(unknown), nullptr);
    EXPECT_EQ(rnd_system.findViewport(handles[1])->viewport.id(), 0x10002u);
}

TEST_F(RenderSystemViewportTest, WithoutParametersOnlyAViewportsDataMakesOne) {
    ResourceRef empty;
    // Without parameters the values have to come from the resource, so an empty handle yields
    // null, as does the mesh below, and neither leaves an entry behind.
    EXPECT_EQ(rnd_system.addViewport(empty, nullptr), nullptr);
    ResourceRef mesh;
    bind(mesh, UC_MESH, 0x10002);
    EXPECT_EQ(rnd_system.addViewport(mesh, nullptr), nullptr);
    EXPECT_TRUE(rnd_system.inactiveViewports().isEmpty());
}

// With the viewport type's own class: the null form loads the resource, whose
// load registers it (one viewport, not two); on a loaded resource it makes one
// more from the data. Both are deleted by the resource's unload.
TEST_F(RenderSystemViewportTest, WithoutParametersTheResourcesDataIsUsed) {
    // Has to be set before the resource is made, so that the description is turned into the
    // viewport class whose load does the registering.
    res_set_type_factory(UC_VIEWPORT, res_make_viewport);
    ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
    ResourceRef handle;
    handle.bind(described(UC_VIEWPORT, "priority 2\r\nwidth 0.5\r\n"));
    const uint32_t id = handle.id();
    RenderViewport* first = rnd_system.addViewport(handle, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(handle.target()->isLoaded());
    EXPECT_EQ(ids(rnd_system.inactiveViewports()), std::vector<uint32_t>{id});
    // The text's priority becomes the viewport's order, and its width of 0.5 is taken as it
    // stands.
    EXPECT_EQ(first->order, 2);
    EXPECT_EQ(first->width, 0.5f);

    RenderViewport* second = rnd_system.addViewport(handle, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->order, 2);
    // Both entries carry the same id, so an id does not identify a single viewport.
    EXPECT_EQ(ids(rnd_system.inactiveViewports()), (std::vector<uint32_t>{id, id}));
    // One unload removes both entries, so the pointers first and second must not be used after it.
    handle.target()->unload(0);
    EXPECT_TRUE(rnd_system.inactiveViewports().isEmpty());
}

} // namespace
