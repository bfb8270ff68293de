// Saving a texture's level 0 as a JPEG file.
#include "platform/sys_file.h"
#include "platform/sys_jpeg.h"
#include "render/RenderTexture.h"
#include "render/d3d8/DeviceTexture.h"

#include <vector>

namespace {

// Bytes in front of the pixels in the image buffer; the record is laid over them, so it must fit
// here.
constexpr int RND_IMAGE_HEADER = 64;
constexpr int RND_JPEG_QUALITY = 75;
// Room for the stream's own headers and tables beyond the pixels' bytes.
constexpr int RND_JPEG_HEADROOM = 2048;
// Bounds the retry: the buffer doubles only while below this, 268435456 bytes, so the last
// doubling may end above it.
constexpr int RND_JPEG_LARGEST = 1 << 28;

} // namespace

int RenderTexture::saveJpeg(const char* fileName) {
    if (fileName == nullptr || fileName[0] == 0) {
        return 0;
    }
    int file = sys_file_open_write(fileName);
    if (file == 0) {
        return 0;
    }
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    const auto* pixels = device != nullptr && device->getRect(&x, &y, &w, &h) != 0
                             ? static_cast<const std::uint8_t*>(device->lockCopy())
                             : nullptr;
    if (pixels != nullptr) {
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        // Zero filled, so record fields not set below read as 0.
        std::vector<std::uint8_t> image(RND_IMAGE_HEADER + count * 3, 0);
        auto* record = reinterpret_cast<SysImageRecord*>(image.data());
        record->format = SYS_IMAGE_COLOUR;
        record->totalSize = static_cast<int>(image.size());
        record->width = w;
        record->height = h;
        record->pixelOffset = RND_IMAGE_HEADER;
        record->pixelSize = static_cast<int>(count * 3);
        std::uint8_t* out = image.data() + RND_IMAGE_HEADER;
        // Reverses the first three bytes of each four-byte pixel and drops the fourth: 10, 20, 30,
        // 255 becomes 30, 20, 10.
        for (std::size_t n = 0; n < count; ++n) {
            out[3 * n] = pixels[4 * n + 2];
            out[3 * n + 1] = pixels[4 * n + 1];
            out[3 * n + 2] = pixels[4 * n];
        }
        // The pixels are in image by now, so the lock need not last through the encoding.
        device->unlockCopy();
        // A small image's stream is larger than its pixels: the buffer
        // doubles until the stream fits.
        std::vector<std::uint8_t> stream(count * 3 + RND_JPEG_HEADROOM);
        int size = static_cast<int>(stream.size());
        // size goes in as the room and comes back as the stream's length, which is why it is set
        // again before each retry. A 16 x 16 image starts with 768 + 2048 = 2816 bytes, then gets
        // 5632.
        int result = sys_jpeg_encode(stream.data(), &size, record, RND_JPEG_QUALITY);
        while (result == -3 && stream.size() < static_cast<std::size_t>(RND_JPEG_LARGEST)) {
            stream.resize(stream.size() * 2);
            size = static_cast<int>(stream.size());
            result = sys_jpeg_encode(stream.data(), &size, record, RND_JPEG_QUALITY);
        }
        if (result == 0) {
            sys_file_write(file, stream.data(), size);
        }
    }
    sys_file_close(file);
    return 0;
}
