#pragma once

// An initialised engine for one test, with the probe standing in for every
// type that has a class, and a helper that creates records through the
// engine's own path.

#include "resources/ResourceEngine.h"
#include "resources/world_frame_counter.h"
#include "tests/fixtures/ProbeResource.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

class ResourceTest : public testing::Test {
protected:
    void SetUp() override {
        // Types without a class refuse the probe and stay without one.
        for (uint32_t type = 1; type < RES_TYPE_COUNT; ++type) {
            probes.push_back(std::make_unique<ProbeType>(type));
        }
        probe_counts = ProbeCounts();
        world_frame_counter = 1;
        res_engine.init();
    }
    void TearDown() override {
        res_engine.deinit();
        probes.clear();
    }

    // A record of type and id under parent (null: top level), not loaded.
    static Resource* make(uint32_t type, uint32_t id, Resource* parent = nullptr,
                          uint32_t flags = 0, const char* alias = nullptr) {
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = id;
        descriptor.flags = flags;
        descriptor.alias = alias;
        return res_engine.createChild(id, 0, descriptor, nullptr, 0, parent);
    }

private:
    std::vector<std::unique_ptr<ProbeType>> probes;
};
