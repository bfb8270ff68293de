#pragma once

// Helpers of the animation tests: the built skeleton and clip fixtures, an
// engine whose binding cache is the renderer's own, and small skeleton texts
// written here for the cases the fixtures leave out.

#include "platform/sys_math.h"
#include "platform/sys_memory.h"
#include "render/rnd_bind_clip.h"
#include "render/rnd_resource_services.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "tests/support/DescribedRecord.h"
#include "tests/support/FileText.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The bytes of a file of the animation fixtures.
inline std::string animation_fixture(const std::string& name) {
    return read_text(std::string(VARNOK_FIXTURE_DIR) + "/animation/" + name);
}

inline std::vector<std::uint8_t> fixture_bytes(const std::string& name) {
    std::string text = animation_fixture(name);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The nine CR LF lines of a bone with identity rows.
inline std::string bone_text(const std::string& name, int parent, const char* position = "0,10,0",
                             const char* limits = "-1, 1\r\n-1, 1\r\n-1, 1") {
    return name + "\r\n" + std::to_string(parent) + "\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n" + position +
           "\r\n" + limits + "\r\n";
}

// Bones "B0", "B1", ... with those parents.
inline std::string skeleton_text(const std::vector<int>& parents) {
    std::string text;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        text += bone_text("B" + std::to_string(i), parents[i]);
    }
    return text;
}

// The resource engine started with the renderer's binding cache in place.
class AnimationTest : public testing::Test {
protected:
    void SetUp() override {
        rnd_install_binding_cache_services();
        res_engine.init();
        ASSERT_NE(res_engine.animationBindingCache(), nullptr);
    }
    void TearDown() override {
        res_engine.deinit();
        rnd_remove_binding_cache_services();
    }
};
