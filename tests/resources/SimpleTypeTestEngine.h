#pragma once

// An initialised engine with the types' own classes, in a working folder of
// its own, and records made at run time from description texts (their
// length is exactly the text's: no final NUL unless the text has one), or
// records of the built types package opened through the engine.

#include "platform/sys_memory.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceServices.h"
#include "resources/world_frame_counter.h"
#include "tests/support/WorkFolder.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class SimpleTypeTest : public testing::Test {
protected:
    void SetUp() override {
        savedServices = res_services;
        world_frame_counter = 1;
        res_engine.init();
    }
    void TearDown() override {
        res_engine.deinit();
        res_services = savedServices;
    }

    // A not-loaded run-time record of type holding text as its data.
    static Resource* described(uint32_t type, const std::string& text) {
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = res_engine.allocRuntimeId();
        if (!text.empty()) {
            void* bytes = sys_alloc(static_cast<int>(text.size()));
            std::memcpy(bytes, text.data(), text.size());
            descriptor.dataOffset = reinterpret_cast<uintptr_t>(bytes);
            descriptor.dataLength = static_cast<uint32_t>(text.size());
        }
        return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
    }
    // A record of type loaded from text through the engine; its data object.
    template <typename Data>
    static Data* loaded(uint32_t type, const std::string& text, Resource** record = nullptr) {
        Resource* made = described(type, text);
        if (record != nullptr) {
            *record = made;
        }
        return static_cast<Data*>(made->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    }

    // Entry n of the built "types.rpk" (tests/fixtures/packages), copied into
    // the work folder and opened on lookup; null when it has no such entry.
    static Resource* packaged(uint32_t n) {
        if (!std::filesystem::exists("types.rpk")) {
            std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/packages/types.rpk",
                                       "types.rpk");
        }
        uint32_t id = res_engine.idInPackage("types.rpk", n);
        return id != 0 ? res_engine.getById(id, 0) : nullptr;
    }

    WorkFolder folder;

private:
    ResourceServices savedServices = {};
};
