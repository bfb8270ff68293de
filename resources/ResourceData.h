#pragma once

class ChunkStream;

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
    // The stream the data reads its source through, or null. A loaded record
    // whose stream could not open or read its file (CS_FAILED) is marked
    // failed at its next load request and never loaded again.
    virtual ChunkStream* chunkStream() { return nullptr; }
    // Meshes: 1 while sections need a build, so an update is worth queuing.
    virtual int needsBuild() { return 1; }

protected:
    ~ResourceData() = default;
};
