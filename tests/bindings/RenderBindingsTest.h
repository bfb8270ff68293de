#pragma once

// Render natives on the record device (or OpenGL) in a 640 x 480 window: the world's
// camera-type parent is system.rpk 12, and type is a run-time camera type,
// the render type the tests make instances of.

#include "bindings/bind_conventions.h"
#include "host/win32/win32_window.h"
#include "render/RenderSystem.h"
#include "render/RenderViewport.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_create.h"
#include "tests/bindings/WorldBindingsTest.h"
#include "tests/render/RenderTestSupport.h"
#include "world/RenderRef.h"

#include <vector>

class RenderBindingsTest : public WorldBindingsTest {
public:
    void SetUp() override {
        WorldBindingsTest::SetUp();
        if (glBackend) {
            setenv("VARNOK_D3D", "gl", 1);
        } else {
            rnd_test_use_record();
        }
        ASSERT_TRUE(rnd_system.startup(640, 480, 32, 1));
        cameraParent = res_engine.idInPackage("system.rpk", 12);
        world_camera_type_parent.set(cameraParent);
        ResourceRef parent;
        parent.set(parentId);
        type.bind(res_create_camera_type(parent, 0.75f, 60.0f, 1.0f, 100.0f, 0.0f, 1.0f, 0));
    }
    void TearDown() override {
        type.release();
        world_camera_type_parent.release();
        // The window goes before the render system: one at a time.
        if (rnd_system.driver() != nullptr) {
            win32_destroy_window(rnd_system.driver()->window());
        }
        rnd_system.shutdown();
        WorldBindingsTest::TearDown();
    }
    Instance* field(const char* name) {
        return machine->findClass("Renders")->getStatic(name)->getInstance();
    }
    Resource* record(const char* name) { return bind_handle_of(field(name))->getResource(); }
    Answer viewport(int order, float width, float height) {
        return callOn("Renders", "viewport",
                      {intValue(order), floatValue(width), floatValue(height)});
    }
    RenderInstanceData* instance(Resource* made) {
        ResourceRef handle;
        handle.bind(made);
        return RenderRef::acquireData(handle);
    }
    // The orders of the active viewports, first to last.
    static std::vector<int> activeOrders() {
        std::vector<int> orders;
        for (T_ListNode* at = rnd_system.activeViewports().first(); at != nullptr;
             at = at->next()) {
            orders.push_back(static_cast<RenderViewport*>(at)->order);
        }
        return orders;
    }

    // Set by a test class's constructor: Mesa's OpenGL in place of the
    // record device.
    bool glBackend = false;
    std::uint32_t cameraParent = 0;
    ResourceRef type;
};
