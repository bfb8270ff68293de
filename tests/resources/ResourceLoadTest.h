#pragma once

// An initialised engine for the loading, update and budget tests, with the
// recording probes in every type that has a class, the built "loads.rpk"
// (tests/fixtures/packages) whose one block holds "0123456789" repeated and
// into which records are made here at chosen offsets, run-time records with
// owned bytes, and a settable stand-in for the renderer's counts.

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourceServices.h"
#include "resources/ResourceStatistics.h"
#include "resources/world_frame_counter.h"
#include "tests/fixtures/LoadProbes.h"
#include "tests/support/WorkFolder.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

inline uint32_t stand_in_vertices = 0;
inline uint32_t stand_in_texture_bytes = 0;

class ResourceLoadTest : public testing::Test {
protected:
    // Bytes of the package's block: "0123456789" repeated.
    static std::string fileBytes(uint32_t offset, uint32_t length) {
        std::string bytes;
        for (uint32_t i = 0; i < length; ++i) {
            bytes += static_cast<char>('0' + (offset + i) % 10);
        }
        return bytes;
    }

    void SetUp() override {
        for (uint32_t type = 1; type < RES_TYPE_COUNT; ++type) {
            previous[type] = res_type_factory(type);
            res_set_type_factory(type, recording_factory);
        }
        seen_loads.clear();
        res_statistics = ResourceStatistics();
        stand_in_vertices = 0;
        stand_in_texture_bytes = 0;
        savedServices = res_services;
        res_services.meshVertexCount = [] { return stand_in_vertices; };
        res_services.textureMemoryBytes = [] { return stand_in_texture_bytes; };
        world_frame_counter = 100;
        std::filesystem::copy_file(std::string(VARNOK_FIXTURE_DIR) + "/packages/loads.rpk",
                                   "loads.rpk");
        res_engine.init();
        uint32_t id = res_engine.idInPackage("loads.rpk", 1);
        ASSERT_NE(id, 0u);
        packageIndex = id >> 16;
        Resource* digits = res_engine.getById(id, 0);
        ASSERT_NE(digits, nullptr);
        ASSERT_EQ(digits->dataLength, 4000u);
        blockOffset = static_cast<uint32_t>(digits->dataOffset);
    }
    void TearDown() override {
        res_engine.deinit();
        for (uint32_t type = 1; type < RES_TYPE_COUNT; ++type) {
            res_set_type_factory(type, previous[type]);
        }
        res_services = savedServices;
    }

    // A record of the package with the length bytes at offset of its block
    // (the last in the file: a block past 4000 bytes runs past the file).
    Resource* packaged(uint32_t type, uint32_t n, uint32_t offset, uint32_t length,
                       Resource* parent = nullptr, uint32_t flags = 0) {
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = packageIndex << 16 | (kFirstMadeId + n);
        descriptor.flags = flags;
        descriptor.dataOffset = blockOffset + offset;
        descriptor.dataLength = length;
        return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, parent);
    }
    // A run-time record owning a copy of text (length: all of it, no terminator).
    static Resource* runtime(uint32_t type, const std::string& text, Resource* parent = nullptr,
                             uint32_t flags = 0) {
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = res_engine.allocRuntimeId();
        descriptor.flags = flags;
        if (!text.empty()) {
            void* bytes = sys_alloc(static_cast<int>(text.size()));
            std::memcpy(bytes, text.data(), text.size());
            descriptor.dataOffset = reinterpret_cast<uintptr_t>(bytes);
            descriptor.dataLength = static_cast<uint32_t>(text.size());
        }
        return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, parent);
    }
    // Runs processLoads until no request is left or a second has passed.
    static void drainLoads() {
        for (int i = 0; i < 1000 && res_engine.loadRequests().activeCount() > 0; ++i) {
            res_engine.processLoads();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Made records' ids start here, clear of the package's own entries.
    static constexpr uint32_t kFirstMadeId = 0x100;

    WorkFolder folder;
    uint32_t packageIndex = 0;
    uint32_t blockOffset = 0;

private:
    ResourceFactory previous[RES_TYPE_COUNT] = {};
    ResourceServices savedServices = {};
};
