/*
 * Loads one level of a multi-level texture file, or a whole image file, into buffers of the job
 * and then gives them to the texture. Reading checks the sizes in the file against each other and
 * the file size, keeps the raw record and decodes its colour and alpha JPEG streams into one pixel
 * array. Handing over happens under the texture's table lock, where the job also learns whether
 * the texture has given it up. A failure while reading shows only in the fields left unset, and
 * the hand-over still takes place.
 */
#include "render/TextureLoadJob.h"

#include "platform/Mutex.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_jpeg.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"

#include <cstring>
#include <new>

namespace {

// Level 0 is the smallest and level levels - 1 has the full side: with side 256 and 4 levels,
// level 0 shifts by 3 and gives 32, level 3 gives 256. A level past the last wraps the unsigned
// shift to a huge number; shifts of 32 or more are undefined in C++, so they count as 0 here and
// the side becomes 1.
int side_of(std::uint32_t side, std::uint32_t levels, int level) {
    std::uint32_t shift = levels - 1 - static_cast<std::uint32_t>(level);
    std::uint32_t value = shift < 32 ? side >> shift : 0;
    return value > 0 ? static_cast<int>(value) : 1;
}

// Decodes a JPEG stream; its size and components must be as asked, which
// its header says before anything is decoded or allocated. The colour
// stream makes the pixels and fills bytes 0 to 2 of each (blue, green, red;
// grey three times), the alpha stream byte 3. A buffer that cannot be had
// leaves the level unloaded; libjpeg's errors are fatal.
bool decode(const std::uint8_t* data, int size, int width, int height, bool alpha,
            std::unique_ptr<std::uint8_t[]>& pixels) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = sys_jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    sys_jpeg_memory_source(&info, data, size);
    jpeg_read_header(&info, TRUE);
    const int components = info.num_components;
    bool fits = static_cast<int>(info.image_width) == width &&
                static_cast<int>(info.image_height) == height &&
                (alpha ? components == 1 : (components == 1 || components == 3));
    // Only the colour pass allocates, so it has to run before the alpha pass, which writes into
    // the array already there.
    if (fits && !alpha) {
        pixels.reset(new (std::nothrow)
                         std::uint8_t[static_cast<std::size_t>(width) * height * 4]());
        fits = pixels != nullptr;
    }
    std::unique_ptr<JSAMPLE[]> row;
    if (fits) {
        row.reset(new (std::nothrow) JSAMPLE[static_cast<std::size_t>(width) * components]);
        fits = row != nullptr;
    }
    if (fits) {
        if (components == 3) {
            // The loop below swaps bytes 0 and 2 of each sample triple, which is right only for
            // RGB output.
            info.out_color_space = JCS_RGB;
        }
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // The row number is taken before the read, because jpeg_read_scanlines advances
            // output_scanline.
            int y = static_cast<int>(info.output_scanline);
            JSAMPROW rows[1] = {row.get()};
            jpeg_read_scanlines(&info, rows, 1);
            std::uint8_t* out = &pixels[static_cast<std::size_t>(y) * width * 4];
            for (int x = 0; x < width; ++x) {
                if (alpha) {
                    out[4 * x + 3] = row[x];
                } else if (components == 3) {
                    out[4 * x] = row[3 * x + 2];
                    out[4 * x + 1] = row[3 * x + 1];
                    out[4 * x + 2] = row[3 * x];
                    out[4 * x + 3] = 0;
                } else {
                    out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = row[x];
                    out[4 * x + 3] = 0;
                }
            }
        }
        jpeg_finish_decompress(&info);
    }
    // Also reached when the header was refused and decompression never started; destroying the
    // object frees libjpeg's memory in either case.
    jpeg_destroy_decompress(&info);
    return fits;
}

} // namespace

TextureLoadJob::TextureLoadJob(RenderTexture* owner, int levelNumber, const char* name)
    : texture(owner), table(owner->table), level(levelNumber) {
    sys_strncpy(fileName, name != nullptr ? name : "", sizeof(fileName));
}

TextureLoadJob::~TextureLoadJob() {
    // Frees whatever the two pointers still hold, so code that takes over a buffer must clear the
    // pointer here.
    sys_free(record);
    sys_free(whole);
}

void TextureLoadJob::run() {
    read();
    // An abandoned job deletes itself in apply, so no member may be touched after this call.
    apply(true);
}

void TextureLoadJob::read() {
    if (level < 0) {
        void* bytes = nullptr;
        int length = sys_file_read_all(fileName, &bytes);
        if (length > 0) {
            whole = static_cast<std::uint8_t*>(bytes);
            wholeSize = length;
        } else {
            // An empty file counts as a failed read: its buffer is freed and whole stays null.
            sys_free(bytes);
        }
        return;
    }
    int file = sys_file_open_read(fileName);
    if (file == 0) {
        return;
    }
    const int fileSize = sys_file_size(file);
    std::uint8_t header[RND_PTX_LEVEL_HEADER];
    // Level 0 reads the file header itself and starts right behind it. A higher level relies on
    // offset and the three header values having been set before the read.
    if (level == 0) {
        if (sys_file_read(file, header, RND_PTX_HEADER) == RND_PTX_HEADER) {
            fileLevels = sys_read_u32le(header + 4);
            fileWidth = sys_read_u32le(header + 8);
            fileHeight = sys_read_u32le(header + 12);
            // A file of no levels or no size holds nothing to show.
            headerRead = fileLevels > 0 && fileLevels <= 32 && fileWidth > 0 && fileHeight > 0;
            offset = RND_PTX_HEADER;
        }
    }
    // The sum is made in 64 bits so that an offset near the int limit cannot wrap past the size
    // test. The read leaves the file position at the payload, where the later read goes on.
    bool readable = (level > 0 || headerRead) && offset >= 0 &&
                    static_cast<std::int64_t>(offset) + RND_PTX_LEVEL_HEADER <= fileSize &&
                    sys_file_seek(file, offset) >= 0 &&
                    sys_file_read(file, header, RND_PTX_LEVEL_HEADER) == RND_PTX_LEVEL_HEADER;
    if (readable) {
        const std::uint32_t payload = sys_read_u32le(header);
        const std::uint32_t colour = sys_read_u32le(header + 4);
        const std::uint32_t alpha = sys_read_u32le(header + 8);
        // At offset 16, a payload of 1000 ends at 16 + 20 + 1000 = 1036, and streams of 700 and
        // 300 bytes just fit in it. As fileSize is an int, passing the test below also keeps the
        // payload and stream sizes within the int casts that follow.
        const std::int64_t end = static_cast<std::int64_t>(offset) + RND_PTX_LEVEL_HEADER + payload;
        // The streams lie inside the record, the record inside the file.
        if (end <= fileSize && static_cast<std::uint64_t>(colour) + alpha <= payload &&
            colour > 0) {
            recordSize = static_cast<std::int32_t>(RND_PTX_LEVEL_HEADER + payload);
            record = static_cast<std::uint8_t*>(sys_alloc(recordSize));
            if (record != nullptr) {
                // The kept record includes its level header, which has already been read from the
                // file, so only the payload is still to come.
                std::memcpy(record, header, RND_PTX_LEVEL_HEADER);
                if (sys_file_read(file, record + RND_PTX_LEVEL_HEADER, static_cast<int>(payload)) !=
                    static_cast<int>(payload)) {
                    sys_free(record);
                    record = nullptr;
                }
            }
            if (record != nullptr) {
                pixelWidth = side_of(fileWidth, fileLevels, level);
                pixelHeight = side_of(fileHeight, fileLevels, level);
                const std::uint8_t* streams = record + RND_PTX_LEVEL_HEADER;
                decoded = decode(streams, static_cast<int>(colour), pixelWidth, pixelHeight, false,
                                 pixels);
                // Set from the stream's length alone, even when decoding fails; a bad alpha stream
                // makes decoded false for the whole level although the colour pixels exist.
                hasAlpha = alpha > 0;
                if (decoded && hasAlpha) {
                    decoded = decode(streams + colour, static_cast<int>(alpha), pixelWidth,
                                     pixelHeight, true, pixels);
                }
            }
        }
    }
    sys_file_close(file);
}

void TextureLoadJob::apply(bool background) {
    Mutex* semaphore = background ? rnd_system.textureSemaphore() : nullptr;
    if (semaphore != nullptr) {
        semaphore->lock();
    }
    // Once the table lock is released the texture may free a finished job, so the rest of the
    // function uses only locals. The deletion waits until both locks are released.
    bool freeSelf = false;
    {
        // The table outlives the texture, so an abandoned job can tell.
        std::shared_ptr<TextureTable> keep = table;
        std::lock_guard<std::mutex> guard(keep->lock);
        if (abandoned) {
            freeSelf = true;
        } else {
            // Runs with the table lock held; std::mutex is not recursive, so finishLoad must not
            // lock it again.
            texture->finishLoad(this);
            done = true;
        }
    }
    if (semaphore != nullptr) {
        semaphore->unlock();
    }
    if (freeSelf) {
        delete this;
    }
}
