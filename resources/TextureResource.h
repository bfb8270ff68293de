#pragma once

#include "resources/Resource.h"
#include "resources/ResourceData.h"

#include <cstdint>

class ChunkStream;
class ResourceRef;
class RenderTexture;
struct Bound;

// The data object of a texture: the stream opened on its image file, the
// renderer's texture object and the backup the renderer draws into.
class TextureData : public ResourceData {
public:
    TextureData() = default;
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    // With a texture: the word and the flags, and a clone of the texture
    // (none when the renderer cannot clone it). 0 without a texture.
    int copyTo(ResourceData* target) override;
    ChunkStream* chunkStream() override { return stream; }

    // Makes the backup once as a clone of the texture, then copies the
    // texture into it through the render-target format. 1, or 0 without
    // texture or backup.
    int saveBackup();
    // Copies the backup back into the texture when both exist and the backup
    // can be made a render target; with free set the backup goes.
    void restoreBackup(int free);
    // Deletes the texture and the backup, stops and deletes the stream,
    // frees the source name.
    void drop();

    ChunkStream* stream = nullptr;
    char* sourceName = nullptr;
    RenderTexture* texture = nullptr;
    RenderTexture* backup = nullptr;
    std::uint32_t word = 0;
    std::int32_t flags = 0;
    float lodBias = 0.0f;
    float lodAmp = 1.0f;
};

// The texture kind of a file name from its last three letters in lower
// case: "itx" 17, "ptx" 18, anything else 16.
int res_texture_kind(const char* name);

// A texture (UC_TEXTURE), the one progressive type: its description names
// the image file ("sourcefile"), the flags and the level-of-detail factors;
// the renderer's texture object loads or drops levels towards the requested
// detail, which moves smoothly towards its target. A missing file leaves no
// texture object, loaded at detail 0. Game thread.
class TextureResource : public Resource {
public:
    explicit TextureResource(const ResourceDescriptor& descriptor);
    ~TextureResource() override;

    int isProgressive() override { return 1; }
    float nextLevelDetail() override;
    float maxDetail() override { return 1.0f; }
    ResourceData* getData(float) override { return &data; }
    void requestDetail(float value) override;
    int unload(int mode) override;
    float load(const void* bytes, float value) override;

    TextureData data;

private:
    void readDescription(const void* bytes);
    float mapped(float value) const;
};

// The data of the texture the handle names, acquired at full detail (flags
// ACQ_SELF): null while it is not loaded, and for a handle to anything but a
// texture record.
TextureData* res_acquire_texture(ResourceRef& handle);

// The factory of UC_TEXTURE.
Resource* res_make_texture(const ResourceDescriptor& descriptor, const Bound* bound,
                           uint32_t extra);
