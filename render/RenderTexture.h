#pragma once

#include "platform/T_List.h"
#include "resources/ResourceRef.h"

#include <cstdint>
#include <memory>

class DeviceTexture;
class Mesh;
class RenderTexture;
class TextureLoadJob;
struct TextureTable;

// Kinds of texture objects, from the file's last three letters.
constexpr int RND_TEXTURE_WHOLE = 16;  // a whole image file
constexpr int RND_TEXTURE_ITX = 17;    // "itx": accepted, nothing is loaded
constexpr int RND_TEXTURE_LEVELS = 18; // "ptx": JPEG mip levels, smallest first

// Frames a texture stays in the render-target format after its last use.
constexpr std::uint32_t RND_RENDER_TARGET_IDLE_FRAMES = 64;

// One level of a texture: the detail it stands for when loaded, where its
// record lies in the file, the record's bytes as read (owned) and its load
// job (owned; null when none).
struct TextureLevel {
    float detail = 0.0f;
    std::int32_t offset = -1;
    std::int32_t size = 0; // the 20-byte header and the payload
    std::uint8_t* bytes = nullptr;
    TextureLoadJob* job = nullptr; // owned until done or abandoned
};

// The entry of a texture in the render-target list.
struct RenderTargetEntry : T_ListNode {
    RenderTexture* texture = nullptr;
};

// The renderer's texture object, owned by a TEXTURE resource: it loads a
// whole image file (kind 16) or a multi-level file one JPEG level at a time,
// smallest first, in the background (a job on the job worker, taking the
// texture semaphore around the device work so uploads fall between frames)
// or at once, and drops the top level again when less detail is wanted. It
// is also a target for drawing: its paint mesh is drawn into it in the
// render-target format, which it leaves after 64 idle frames. Game thread;
// its jobs touch the level table under the table lock.
class RenderTexture {
public:
    RenderTexture(int kind, std::uint32_t flags);
    // Cancels the level jobs (waiting for a running one) before anything is
    // freed; leaves the render-target list; releases the device texture
    // (counters follow), the paint mesh and both references.
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    // Loads or drops levels of the file towards detail; background 0 does
    // everything at once. The detail now reached.
    float requestDetail(const char* fileName, float detail, int background);
    // Marks the size queried and caches the level-0 rectangle when there is a
    // device texture. 1.
    int querySize();
    // A new texture with this one's settings, loaded levels and device
    // contents; null when it cannot be made.
    RenderTexture* clone();
    // The other's levels into this device texture, when both have one.
    void copyFrom(RenderTexture* other);
    // Level 0 as a JPEG file of quality 75. 0 in every case.
    int saveJpeg(const char* fileName);
    // Switches to the render-target format (index 9); 0 while the format is
    // still -1, else 1.
    int makeRenderTarget();
    // Back to its own format once 64 frames have passed since the last use.
    void releaseRenderTarget();
    // Draws the paint mesh into the texture through the render-target format
    // (under a 2 x 2 orthographic projection when the size was queried, else
    // the stored perspective), its first pass textured with the texture of
    // the first reference, then releases the paint mesh's sections. 0 when
    // there is no device texture or the paint mesh has no section, else 1.
    int renderPaintMesh();
    // The detail of the level below the top one when more than one level of
    // a multi-level texture is loaded, else 0.
    float nextLevelDetail();
    // The loaded levels (kind 18) under the table lock.
    int loadedLevelCount();

    int kind;
    int width = 0; // device level 0 (after the clamp)
    int height = 0;
    int levelCount = 0;
    int requestedLevels = 0;
    int loadedLevels = 0;
    DeviceTexture* device = nullptr;
    Mesh* paintMesh = nullptr;
    std::uint32_t flags;
    ResourceRef drawn;  // drawn with the paint mesh's first pass
    ResourceRef second; // copied with the texture
    int sizeQueried = 0;
    int sizeValid = 0;
    int rect[4] = {};
    float fieldOfView = 0.0f;
    float aspect = 1.0f;
    TextureLevel* levels = nullptr;
    int format = -1;
    std::uint32_t lastTargetFrame = 0;
    RenderTargetEntry targetEntry;

private:
    friend class TextureLoadJob;

    // The detail of the top loaded level, and of the highest level that is
    // there (the answer of requestDetail).
    float topDetail() const;
    float reachedDetail() const;
    // One step of a multi-level texture: loads the next level or drops the
    // top one. Whether a level load started.
    bool levelStep(const char* fileName, float detail, int background);
    // Cancels every pending level job, waiting for a running one, and frees
    // it; finished jobs are freed too.
    void cancelJobs();
    void collectFinishedJobs();
    void countDevice(int sign);
    // A device texture of this size and level count in formatIndex with the
    // current one's levels copied in; null when it cannot be made.
    DeviceTexture* remade(int formatIndex);

    // Hands a finished job's results over (its table lock held).
    void finishLoad(TextureLoadJob* job);
    // Starts the load of level (-1: the whole file), in a job or at once.
    void startLoad(const char* fileName, int level, int background);

    std::shared_ptr<TextureTable> table;
    std::uint32_t fileLevels = 0;
    std::uint32_t fileWidth = 0;
    std::uint32_t fileHeight = 0;
};

// Switches every listed texture whose last render-target use is at least 64
// frames old back to its own format; once a frame (render system).
void rnd_release_idle_render_targets();
// The number of textures in the render-target list.
int rnd_render_target_count();

// A device texture from a whole image file in memory, at its own size with
// one level, in the format of the table entry (9: a render target); null
// when the file cannot be decoded.
DeviceTexture* rnd_create_texture_from_file(const void* data, int size, int formatIndex);
