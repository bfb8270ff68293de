#pragma once

// Records the benchmarks make at run time under the engine's root.

#include "resources/ResourceDescriptor.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"

#include <cstdint>

// A run-time record of type; a game object is made an instance object.
inline Resource* bench_new_record(uint32_t type) {
    ResourceDescriptor descriptor;
    descriptor.type = type;
    descriptor.id = res_engine.allocRuntimeId();
    descriptor.flags = type == UC_IGAME ? RIF_INSTANCE | RIF_OBJECT : 0;
    return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
}
