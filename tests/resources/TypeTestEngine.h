#pragma once

// An initialised engine for the tests of the typed resources: the real
// classes of the types that have theirs, the probe for the others, the
// upward calls filled with recording stand-ins, and an own working folder
// (the name of the running test) with two package files, "first.rpk" (index
// 0) and "test.rpk" (index 1), registered.

#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/world_frame_counter.h"
#include "tests/fixtures/ProbeResource.h"
#include "tests/fixtures/ResourceServiceStandIns.h"
#include "tests/support/WorkFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

inline std::string test_folder_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

inline std::string read_text(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TypeTest : public testing::Test {
public:
    void SetUp() override {
        folder = std::make_unique<WorkFolder>(test_folder_name());
        for (uint32_t type = 1; type < RES_TYPE_COUNT; ++type) {
            if (res_type_factory(type) == nullptr) {
                probes.push_back(std::make_unique<ProbeType>(type));
            }
        }
        probe_counts = ProbeCounts();
        world_frame_counter = 1;
        res_engine.init();
        std::ofstream("first.rpk").put('\0');
        std::ofstream("test.rpk").put('\0');
        ASSERT_EQ(res_engine.registerPackage("first.rpk"), 0u);
        ASSERT_EQ(res_engine.registerPackage("test.rpk"), 1u);
    }
    void TearDown() override {
        res_engine.deinit();
        probes.clear();
        folder.reset();
    }

    // A record of type and id under parent (null: top level), not loaded,
    // whose data is length bytes long (handed to load by the test).
    static Resource* make(uint32_t type, uint32_t id, Resource* parent = nullptr,
                          uint32_t flags = 0, uint32_t length = 0) {
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = id;
        descriptor.flags = flags;
        descriptor.dataLength = length;
        return res_engine.createChild(id, 0, descriptor, nullptr, 0, parent);
    }
    // A record loaded from bytes at value.
    static Resource* loaded(uint32_t type, uint32_t id, const std::string& bytes,
                            Resource* parent = nullptr, float value = 1.0f, uint32_t flags = 0) {
        Resource* record = make(type, id, parent, flags, static_cast<uint32_t>(bytes.size()));
        record->load(bytes.empty() ? nullptr : bytes.data(), value);
        return record;
    }

    StandInServices services;

private:
    std::unique_ptr<WorkFolder> folder;
    std::vector<std::unique_ptr<ProbeType>> probes;
};
