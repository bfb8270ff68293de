#pragma once

// A render-system test: an initialised resource engine with probe types for
// every resource type, the renderer settings at their defaults, and the render
// system shut down after the test.

#include "platform/sys_memory.h"
#include "render/RenderSystem.h"
#include "render/rnd_settings.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/resources/ResourceTestEngine.h"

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
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = res_engine.allocRuntimeId();
        void* bytes = sys_alloc(static_cast<int>(text.size()));
        std::memcpy(bytes, text.data(), text.size());
        descriptor.dataOffset = reinterpret_cast<uintptr_t>(bytes);
        descriptor.dataLength = static_cast<uint32_t>(text.size());
        return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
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
