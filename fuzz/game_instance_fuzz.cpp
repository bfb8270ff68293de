// Game-instance data as the resource engine reads it: the bytes are the data
// block of a game object in a package written around them ("fuzz.rpk": the
// object, a game type with no class for its "gametype" lines to name, and two
// dependencies, one of them without a file, for its ids and "EXTP" chunks).
// Every record is then loaded, the object first: its resource list, child
// entries, text lines and "PHYS" and "POLY" tables are read, its children
// loaded in turn; rays are cast down and across the object's box against its
// static triangles, and everything is unloaded when the engine shuts down.

#include "fuzz/support/fuzz_engine.h"
#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "physics/PhysicsWorld.h"
#include "platform/Vector3.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceRef.h"
#include "resources/res_types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char* const kErrors[] = {"load: Undefined GameType Constructor!",
                               "unload: Undefined GameType Destructor!",
                               "unload: Undefined GameType Update method!", nullptr};

// A package file laid out field by field: header, dependency records, the
// directory, then the data blocks.
struct PackageWriter {
    std::vector<uint8_t> bytes;

    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            u8(v >> (8 * i));
        }
    }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void header(const std::vector<const char*>& dependencies) {
        bytes.insert(bytes.end(), {'R', 'P', 'A', 'K', 0, 2, 0, 0});
        u32(static_cast<uint32_t>(dependencies.size()));
        u32(0);
        for (const char* name : dependencies) {
            u32(0);
            char field[56] = {};
            std::strncpy(field, name, sizeof(field) - 1);
            bytes.insert(bytes.end(), field, field + sizeof(field));
            u32(0);
        }
    }
    // One directory entry; instances get a bounds block.
    void entry(uint32_t id, uint32_t type, uint32_t flags, uint32_t offset, uint32_t length,
               const char* alias) {
        u32(0);
        u32(id);
        u8(type);
        u8(flags);
        u32(0);
        u32(offset);
        u32(length);
        const uint32_t aliasSize = static_cast<uint32_t>(std::strlen(alias) + 1);
        u8(aliasSize);
        bytes.insert(bytes.end(), alias, alias + aliasSize);
        if ((flags & RIF_INSTANCE) != 0) {
            for (float f : {0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 100.0f}) {
                f32(f);
            }
            bytes.resize(bytes.size() + 24);
        }
    }
};

// "other.rpk", dependency 1: a game type and an object beside it.
std::vector<uint8_t> other_package() {
    PackageWriter p;
    p.header({});
    p.u32(2 * 23 + 6 + 8 + 48);
    p.u32(2);
    p.u32(0);
    p.u32(0);
    p.entry(1, UC_TGAME, 0, 0, 0, "Other");
    p.entry(2, UC_IGAME, RIF_INSTANCE, 0, 0, "outside");
    return p.bytes;
}

std::vector<uint8_t> package_around(const uint8_t* data, size_t size) {
    PackageWriter p;
    p.header({"other.rpk", "missing.rpk"});
    const uint32_t directory = 23 + 6 + 23 + 5 + 48;
    const uint32_t offset = static_cast<uint32_t>(p.bytes.size()) + 16 + directory;
    p.u32(directory);
    p.u32(2);
    p.u32(0);
    p.u32(0);
    p.entry(1, UC_TGAME, 0, 0, 0, "Thing");
    p.entry(2, UC_IGAME, RIF_INSTANCE | RIF_OBJECT, offset, static_cast<uint32_t>(size), "fuzz");
    p.bytes.insert(p.bytes.end(), data, data + size);
    return p.bytes;
}

// Rays down through a grid over the object's box and one along each axis,
// nearest hit and any hit, as the game's ray casts ask.
void cast_rays(ResourceRef& object) {
    if (object.getResource() == nullptr) {
        return;
    }
    float fraction = 0.0f;
    for (float x = -90.0f; x <= 90.0f; x += 45.0f) {
        for (float z = -90.0f; z <= 90.0f; z += 45.0f) {
            phys_world->rayCast(Vector3{x, 150.0f, z}, Vector3{x, -150.0f, z}, object, &fraction);
        }
    }
    phys_world->rayCast(Vector3{-150.0f, 0.5f, 0.25f}, Vector3{150.0f, 0.5f, 0.25f}, object,
                        nullptr);
    phys_world->rayCast(Vector3{0.25f, 0.5f, -150.0f}, Vector3{0.25f, 0.5f, 150.0f}, object,
                        &fraction);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    static bool placed = false;
    if (!placed) {
        const std::vector<uint8_t> other = other_package();
        placed = fuzz_write_file("other.rpk", other.data(), other.size()) == 0;
    }
    const std::vector<uint8_t> package = package_around(data, size);
    if (size > 0x7FFFFF00 || fuzz_write_file("fuzz.rpk", package.data(), package.size()) != 0) {
        return 0;
    }
    fuzz_engine_start();
    const uint32_t index = res_engine.registerPackage("fuzz.rpk");
    if (index != RES_NO_PACKAGE && res_engine.packageOf(index << 16) != nullptr) {
        ResourceRef object;
        if (object.set(index << 16 | 2) != nullptr) {
            object.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
        }
        fuzz_engine_load_all(false);
        cast_rays(object);
        object.release();
    }
    fuzz_engine_stop();
    fuzz_expect_fatal(kErrors);
    return 0;
}
