#pragma once

#include "traffic/CarContainer.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"

#include <string>

// The road networks that roadnetwrite writes for these tests at build time.
inline std::string road_fixture(const char* name) {
    return std::string(VARNOK_TRAFFIC_ROADS) + "/" + name;
}

// Reads a fixture network with sys_file_read_all and loads it as the ground
// does: loadNetwork's result, or -1 when the file cannot be read.
inline int load_road_fixture(CarContainer& container, const char* name) {
    void* data = nullptr;
    int length = sys_file_read_all(road_fixture(name).c_str(), &data);
    if (length < 0) {
        return -1;
    }
    int result = container.loadNetwork(data, length);
    sys_free(data);
    return result;
}

// A fixture loaded and set up at time 0; loaded is false when it did not load.
struct LoadedNetwork {
    explicit LoadedNetwork(const char* name) {
        loaded = load_road_fixture(container, name) == 1;
        container.setup(0.0f);
    }
    CarContainer container;
    bool loaded;
};
