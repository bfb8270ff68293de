#pragma once

// A render-system test: an initialised resource engine with probe types for
// every resource type, the renderer settings at their defaults, and the render
// system shut down after the test.

#include "platform/sys_memory.h"
#include "render/RenderSystem.h"
#include "render/rnd_settings.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/resources/ResourceTestEngine.h"
#include "tests/support/DescribedRecord.h"

#include <cstring>
#include <string>

class RenderSystemTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        rnd_shadows = 0;
        rnd_shadow_size = 512;
    }
    void TearDown() override {
        rnd_system.shutdown();
        rnd_driver_factory = standardFactory;
        ResourceTest::TearDown();
    }

    // A handle to a new record of type.
    static void bind(ResourceRef& handle, uint32_t type, uint32_t id) {
        handle.bind(make(type, id));
    }

    // A not-loaded run-time record of type holding text as its data.
    static Resource* described(uint32_t type, const std::string& text) {
        return res_test_described_record(type, text);
    }

    // A viewport of the record's handle with that order and rectangle.
    static RenderViewport* add(const ResourceRef& handle, int order, float left, float top,
                               float width, float height) {
        RenderViewportParams params = {order, left, top, width, height};
        return rnd_system.addViewport(handle, &params);
    }

    // The resource ids of a viewport list in order.
    static std::vector<uint32_t> ids(const T_List& list) {
        std::vector<uint32_t> out;
        for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
            out.push_back(static_cast<RenderViewport*>(node)->viewport.id());
        }
        return out;
    }

private:
    RenderDriver* (*standardFactory)() = rnd_driver_factory;
};
