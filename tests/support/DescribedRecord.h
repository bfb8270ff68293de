#pragma once

// Run-time records whose description is a text the test gives: the record
// owns a heap copy of it as its data, as a packaged record's data would be
// read for it.

#include "platform/sys_memory.h"
#include "resources/GameInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"

#include <cstdint>
#include <cstring>
#include <string>

// A not-loaded run-time record of type holding text as its data.
inline Resource* res_test_described_record(std::uint32_t type, const std::string& text) {
    ResourceDescriptor descriptor;
    descriptor.type = type;
    descriptor.id = res_engine.allocRuntimeId();
    void* bytes = sys_alloc(static_cast<int>(text.size()));
    std::memcpy(bytes, text.data(), text.size());
    descriptor.dataOffset = reinterpret_cast<uintptr_t>(bytes);
    descriptor.dataLength = static_cast<std::uint32_t>(text.size());
    return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
}

// The same record acquired at once (so loaded when its type loads from text
// alone).
inline Resource* rnd_test_loaded_record(std::uint32_t type, const std::string& text) {
    Resource* record = res_test_described_record(type, text);
    record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    return record;
}

// A loaded run-time record of type without any description (the type
// resources that load from nothing).
inline Resource* res_test_loaded_type(std::uint32_t type) {
    ResourceDescriptor descriptor;
    descriptor.type = type;
    descriptor.id = res_engine.allocRuntimeId();
    Resource* record = res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
    record->setLoaded(1);
    record->detail = 1.0f;
    return record;
}

// A loaded game instance under parent with flags beside RIF_INSTANCE.
inline GameInstanceResource* res_test_game_node(Resource* parent, std::uint32_t flags,
                                                const Bound& bound) {
    ResourceDescriptor descriptor;
    descriptor.type = UC_IGAME;
    descriptor.id = res_engine.allocRuntimeId();
    descriptor.flags = RIF_INSTANCE | flags;
    auto* record = static_cast<GameInstanceResource*>(
        res_engine.createChild(descriptor.id, 0, descriptor, &bound, 0, parent));
    record->markLoaded();
    return record;
}
