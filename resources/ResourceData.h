#pragma once

#include <cstdint>

// Bit of a ChunkStream's flags: its file could not be opened or read.
constexpr uint32_t RES_STREAM_FAILED = 1u << 31;

// The data object every typed resource embeds and Resource::getData returns.
// Types whose data can be copied (for clones) override copyTo; types that
// stream their source (meshes, textures) report their stream, and meshes
// whether they hold sections to build.
class ResourceData {
public:
    // Copies this object's contents into target, an object of the same type.
    // Result 1 when copied, 0 when the type does not copy.
    virtual int copyTo(ResourceData* target) {
        (void)target;
        return 0;
    }
    // The flags of the ChunkStream the data reads its source through; 0 when
    // it has none. A loaded record whose stream has RES_STREAM_FAILED is
    // marked failed at its next load request and never loaded again.
    virtual uint32_t streamFlags() { return 0; }
    // Meshes: 1 while sections need a build, so an update is worth queuing.
    virtual int needsBuild() { return 1; }

protected:
    ~ResourceData() = default;
};
