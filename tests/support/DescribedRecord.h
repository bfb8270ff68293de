#pragma once

// Run-time records whose description is a text the test gives: the record
// owns a heap copy of it as its data, as a packaged record's data would be
// read for it.

#include "platform/sys_memory.h"
#include "resources/ResourceEngine.h"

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
