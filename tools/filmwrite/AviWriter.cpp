/*
 * Turns a film recipe into a complete AVI image in memory. The frames are all encoded first,
 * because the headers written ahead of them need the size of the largest. The chunks are then
 * appended in file order, each opened with an empty size that is filled in when it is closed. The
 * frame offsets noted while the movi list is written become the idx1 index at the end.
 */
#include "tools/filmwrite/AviWriter.h"

#include "platform/sys_jpeg.h"

#include <cstring>

namespace {

// This flag belongs to the main header and the next one to the index entries; that both are 0x10
// is a coincidence, so they are not interchangeable.
constexpr std::uint32_t kHasIndex = 0x10; // AVIF_HASINDEX
constexpr std::uint32_t kKeyFrame = 0x10; // AVIIF_KEYFRAME
constexpr int kJpegQuality = 75;
constexpr int kRecordHeader = 64;

// Appends little-endian values to a vector it does not own. Chunks may nest, and must be closed
// from the inside out so that the size of an outer one covers everything within it.
class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t>* out) : out_(out) {}
    void u8(std::uint8_t v) { out_->push_back(v); }
    void u16(std::uint32_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    // The low half goes first: 0x12345678 is stored as 78 56 34 12.
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Copies exactly four characters and no terminator, so the code must have at least four.
    void fourcc(const char* code) { out_->insert(out_->end(), code, code + 4); }
    void bytes(const std::vector<std::uint8_t>& data) {
        out_->insert(out_->end(), data.begin(), data.end());
    }
    std::size_t size() const { return out_->size(); }
    // Starts a chunk (or a list, with its type): the place of its size.
    std::size_t open(const char* id, const char* listType = nullptr) {
        fourcc(id);
        // An offset is kept, not a pointer, because the vector may move its storage as it grows. A
        // list type is written after the size field and so counts towards the size.
        std::size_t at = size();
        u32(0);
        if (listType != nullptr) {
            fourcc(listType);
        }
        return at;
    }
    // Ends a chunk: writes its size and pads it to an even length.
    void close(std::size_t at) {
        // The size leaves out the id and the size field itself. With the field at offset 4 and 5
        // bytes of data, the end is 13 and the length 13 - 4 - 4 = 5. The padding byte is added
        // afterwards, so this chunk does not count it but an enclosing list does.
        auto length = static_cast<std::uint32_t>(size() - at - 4);
        for (int i = 0; i < 4; ++i) {
            (*out_)[at + i] = static_cast<std::uint8_t>(length >> (8 * i));
        }
        if (length % 2 != 0) {
            u8(0);
        }
    }

private:
    std::vector<std::uint8_t>* out_;
};

std::vector<std::uint8_t> uncompressed_frame(const FilmRecipe& recipe, int frame) {
    std::vector<std::uint8_t> rgb = recipe.framePixels(frame);
    // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes of pixels and a stride of
    // 16. The extra bytes stay zero.
    const std::size_t stride = (static_cast<std::size_t>(recipe.width) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> dib(stride * recipe.height, 0);
    for (int y = 0; y < recipe.height; ++y) {
        const std::uint8_t* from = &rgb[static_cast<std::size_t>(y) * recipe.width * 3];
        // The recipe's rows run from the top and the stored ones from the bottom, so row 0 lands
        // in the last place.
        std::uint8_t* to = &dib[(recipe.height - 1 - y) * stride];
        for (int x = 0; x < recipe.width; ++x) {
            // Red and blue change places, as the file stores blue first.
            to[x * 3 + 0] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3 + 0];
        }
    }
    return dib;
}

// Builds an image record, header first and pixels from byte 64, and compresses it into stream.
// Returns 0 with stream cut to the encoded length, or -1.
int jpeg_frame(const FilmRecipe& recipe, int frame, std::vector<std::uint8_t>* stream) {
    std::vector<std::uint8_t> rgb = recipe.framePixels(frame);
    std::vector<std::uint8_t> record(kRecordHeader + rgb.size(), 0);
    SysImageRecord header = {
        SYS_IMAGE_COLOUR, static_cast<int>(record.size()), recipe.width, recipe.height,
        kRecordHeader,    static_cast<int>(rgb.size()),    {0, 0}};
    std::memcpy(record.data(), &header, sizeof header);
    std::memcpy(record.data() + kRecordHeader, rgb.data(), rgb.size());
    // Tables and headers take some hundred bytes; the pixels at most their size.
    int capacity = static_cast<int>(rgb.size()) + 4096;
    for (;;) {
        stream->assign(static_cast<std::size_t>(capacity), 0);
        // The encoder takes the room available in size and hands back the length used, so it is
        // set anew for each try.
        int size = capacity;
        int result =
            sys_jpeg_encode(stream->data(), &size,
                            reinterpret_cast<const SysImageRecord*>(record.data()), kJpegQuality);
        if (result == 0) {
            stream->resize(static_cast<std::size_t>(size));
            return 0;
        }
        // Only -3 is worth another try with twice the room. A capacity above 2^29 ends the loop,
        // so doubling never passes 2^30 and stays within an int.
        if (result != -3 || capacity > (1 << 29)) {
            return -1;
        }
        capacity *= 2;
    }
}

} // namespace

// The recipe's rate must not be zero, as it is a divisor below. When a frame cannot be compressed,
// image keeps its former contents, because it is cleared only after all frames are encoded.
int film_avi_image(const FilmRecipe& recipe, FilmCodec codec, std::vector<std::uint8_t>* image,
                   std::string* message) {
    const bool mjpeg = codec == FilmCodec::Mjpeg;
    const int frames = recipe.frameCount();
    std::vector<std::vector<std::uint8_t>> data(static_cast<std::size_t>(frames));
    std::uint32_t largest = 0;
    for (int i = 0; i < frames; ++i) {
        if (mjpeg) {
            if (jpeg_frame(recipe, i, &data[i]) < 0) {
                *message = "frame " + std::to_string(i) + " cannot be compressed";
                return -1;
            }
        } else {
            data[i] = uncompressed_frame(recipe, i);
        }
        if (data[i].size() > largest) {
            largest = static_cast<std::uint32_t>(data[i].size());
        }
    }
    const auto width = static_cast<std::uint32_t>(recipe.width);
    const auto height = static_cast<std::uint32_t>(recipe.height);
    const auto rate = static_cast<std::uint32_t>(recipe.rate);
    // For a 5 by 2 picture this is 30 bytes with Mjpeg, and 32 uncompressed because each row is
    // padded to 16.
    const std::uint32_t imageSize = mjpeg ? width * height * 3 : ((width * 3 + 3) & ~3u) * height;

    image->clear();
    Bytes out(image);
    std::size_t riff = out.open("RIFF", "AVI ");
    std::size_t headers = out.open("LIST", "hdrl");
    std::size_t avih = out.open("avih");
    // Whole microseconds only: 30 frames a second gives 33333. The exact rate is in the stream
    // header's rate and scale.
    out.u32(1000000 / rate); // microseconds a frame
    out.u32(largest * rate); // bytes a second at most
    out.u32(0);              // padding granularity
    out.u32(kHasIndex);
    out.u32(static_cast<std::uint32_t>(frames));
    out.u32(0); // initial frames
    out.u32(1); // streams
    out.u32(largest);
    out.u32(width);
    out.u32(height);
    for (int i = 0; i < 4; ++i) {
        out.u32(0);
    }
    out.close(avih);
    std::size_t streamList = out.open("LIST", "strl");
    std::size_t strh = out.open("strh");
    out.fourcc("vids");
    if (mjpeg) {
        out.fourcc("MJPG");
    } else {
        out.u32(0);
    }
    out.u32(0); // flags
    out.u16(0); // priority
    out.u16(0); // language
    out.u32(0); // initial frames
    // Rate divided by scale is the frames a second, so a scale of 1 lets the recipe's rate stand
    // as it is.
    out.u32(1); // scale
    out.u32(rate);
    out.u32(0); // start
    out.u32(static_cast<std::uint32_t>(frames));
    out.u32(largest);
    out.u32(0xFFFFFFFFu); // quality: the default
    out.u32(0);           // sample size: frames vary
    out.u16(0);
    out.u16(0);
    out.u16(width);
    out.u16(height);
    out.close(strh);
    std::size_t strf = out.open("strf");
    out.u32(40);
    out.u32(width);
    out.u32(height); // positive: rows from the bottom
    out.u16(1);      // planes
    out.u16(24);     // bits a pixel
    if (mjpeg) {
        out.fourcc("MJPG");
    } else {
        out.u32(0); // uncompressed RGB
    }
    out.u32(imageSize);
    for (int i = 0; i < 4; ++i) {
        out.u32(0);
    }
    out.close(strf);
    out.close(streamList);
    out.close(headers);

    std::size_t movi = out.open("LIST", "movi");
    const std::size_t moviType = movi + 4; // offsets count from the list's type
    const char* chunkId = mjpeg ? "00dc" : "00db";
    std::vector<std::uint32_t> offsets;
    for (const auto& frame : data) {
        // Taken before the chunk is opened, so it points at the chunk's id. The first frame is at
        // 4, just past the list type; after a frame of 5 bytes the next is at 4 + 8 + 5 + 1 = 18.
        offsets.push_back(static_cast<std::uint32_t>(out.size() - moviType));
        std::size_t chunk = out.open(chunkId);
        out.bytes(frame);
        out.close(chunk);
    }
    out.close(movi);
    std::size_t index = out.open("idx1");
    for (int i = 0; i < frames; ++i) {
        out.fourcc(chunkId);
        out.u32(kKeyFrame);
        out.u32(offsets[i]);
        // The length without padding, matching the size in the frame's own chunk.
        out.u32(static_cast<std::uint32_t>(data[i].size()));
    }
    out.close(index);
    out.close(riff);
    return 0;
}
