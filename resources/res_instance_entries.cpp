/*
 * Decodes the packed child entries of game-instance data and makes records from them. An entry is
 * first measured against the bytes left; reading it then relies on that check and does no range
 * tests of its own. Ids are translated from package-relative to engine ids on the way, and an id
 * that cannot be used stops the entry before any record is made.
 */
#include "resources/res_instance_entries.h"

#include "platform/Bound.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/res_types.h"

#include <cstring>

namespace {

// The fields up to and including the alias length: 4 + 4 + 1 + 1 + 4 + 4 + 4 + 1 bytes.
constexpr uint32_t kFixedSize = 23;
constexpr uint32_t kBoundsSize = 48;

// Alias fields of any length leave entries unaligned, so values are copied out instead of read
// through a cast pointer.
uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float read_f32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

uint32_t res_entry_size(const uint8_t* entry, uint32_t left) {
    if (left < kFixedSize) {
        return 0;
    }
    // The length byte at 22 may be read only after the check above. An instance entry with a
    // 5-byte alias field takes 23 + 5 + 48 = 76 bytes.
    uint32_t size = kFixedSize + entry[22];
    if ((entry[9] & RIF_INSTANCE) != 0) {
        size += kBoundsSize;
    }
    return size <= left ? size : 0;
}

uint32_t res_instance_global_id(ResourcePackage* package, uint32_t relative) {
    if (package == nullptr) {
        return 0;
    }
    if (package->engineIndex == RES_NO_PACKAGE) {
        return relative;
    }
    if ((relative & 0xFFFF) == 0 || (relative >> 16) != 0) {
        return 0;
    }
    // Package index 3 and relative id 0x0012 give 0x00030012.
    return package->engineIndex << 16 | relative;
}

Resource* res_instance_read_entry(ResourcePackage* package, const uint8_t* entry,
                                  Resource* parent) {
    ResourceDescriptor descriptor;
    descriptor.type = entry[8];
    descriptor.id = res_instance_global_id(package, read_u32(entry + 4));
    // Run-time ids are the engine's to hand out, and a run-time record would
    // take the entry's data offset for bytes it owns.
    if (descriptor.id == 0 || res_is_runtime_id(descriptor.id)) {
        return nullptr;
    }
    descriptor.flags = entry[9];
    descriptor.dataOffset = read_u32(entry + 14);
    descriptor.dataLength = read_u32(entry + 18);
    uint32_t aliasField = entry[22];
    char alias[RES_ALIAS_LENGTH + 1] = {};
    if (descriptor.type == UC_TGAME && aliasField > 0) {
        // A longer alias is cut to fit the buffer, which has one byte more for the terminator.
        uint32_t n = aliasField < RES_ALIAS_LENGTH ? aliasField : RES_ALIAS_LENGTH;
        std::memcpy(alias, entry + kFixedSize, n);
        alias[n] = 0;
        descriptor.alias = alias;
    }
    Bound bound;
    Bound* given = nullptr;
    if ((descriptor.flags & RIF_INSTANCE) != 0) {
        // The bounds lie behind the whole alias field, so the uncut length counts here, also for
        // types whose alias is ignored.
        const uint8_t* b = entry + kFixedSize + aliasField;
        bound.mode = BOUND_AABB;
        bound.center = {read_f32(b), read_f32(b + 4), read_f32(b + 8)};
        bound.extent = {read_f32(b + 12), read_f32(b + 16), read_f32(b + 20)};
        given = &bound;
    }
    // The parent id comes from the record passed in; the one stored at the start of the entry is
    // not read.
    uint32_t parentId = parent != nullptr ? parent->id : 0;
    return res_engine.createChild(descriptor.id, parentId, descriptor, given, 0, parent);
}

ResourcePackage* res_instance_dependency(ResourcePackage* package, uint32_t index) {
    (void)package;
    (void)index;
    return nullptr;
}
