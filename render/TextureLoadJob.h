#pragma once

#include "platform/Job.h"

#include <cstdint>
#include <memory>
#include <mutex>

class RenderTexture;

// The lock of a texture's level table, shared with its jobs so that it
// outlives the texture.
struct TextureTable {
    std::mutex lock;
};

// Constants of the multi-level texture file.
constexpr int RND_PTX_HEADER = 16;
constexpr int RND_PTX_LEVEL_HEADER = 20;

// The loading of one level (or a whole image file, level -1) of a texture.
// Its first half reads and decodes the file into the job's own buffers and
// touches nothing of the texture; its second half takes the texture
// semaphore (in the background) and the texture's table lock and hands the
// results over. A job the texture gave up (abandoned, under the table lock)
// hands nothing over and frees itself; one that handed its results over
// marks itself done and is freed by the texture. Made on the game thread,
// run on the job worker or at once.
class TextureLoadJob : public Job {
public:
    TextureLoadJob(RenderTexture* texture, int level, const char* fileName);
    void run() override;
    // The two halves, also run in a row by a foreground load.
    void read();
    void apply(bool background);

    RenderTexture* texture; // valid while not abandoned
    std::shared_ptr<TextureTable> table;
    int level;
    char fileName[256] = {};
    // Level b > 0: where its record lies and the file's header values.
    std::int32_t offset = -1;
    std::uint32_t fileLevels = 0;
    std::uint32_t fileWidth = 0;
    std::uint32_t fileHeight = 0;
    // What the first half made.
    bool headerRead = false; // level 0: the file header
    std::int32_t recordSize = 0;
    std::uint8_t* record = nullptr; // owned until handed over
    // pixelWidth x pixelHeight 32-bit pixels: blue, green, red, alpha.
    std::unique_ptr<std::uint8_t[]> pixels;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool decoded = false;
    bool hasAlpha = false;
    std::uint8_t* whole = nullptr; // level -1: the file's bytes (owned)
    int wholeSize = 0;
    // Set under the texture's table lock.
    bool abandoned = false;
    bool done = false;

    ~TextureLoadJob() override;
};
