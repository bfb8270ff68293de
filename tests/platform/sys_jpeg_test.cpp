#include "platform/sys_jpeg.h"

#include "platform/Job.h"
#include "platform/sys_file.h"
#include "tests/support/FileText.h"
#include "tests/support/GuardBuffer.h"
#include "tests/support/WorkFolder.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kHeaderSize = 64;

struct Rgb {
    unsigned char r, g, b;
};

// An image record of the renderer's layout: the header, padding to byte 64,
// then the pixels. colour(x, y) gives each pixel; grey records take its red.
// A padded record gives every pixel one more byte (0x5A), which the encoder
// must skip.
Bytes make_record(int format, int width, int height, const std::function<Rgb(int, int)>& colour) {
    const bool grey = (format & SYS_IMAGE_KIND_MASK) == SYS_IMAGE_GREY;
    const int stride = (grey ? 1 : 3) + ((format & SYS_IMAGE_PADDED) != 0 ? 1 : 0);
    const int pixelSize = width * height * stride;
    Bytes record(kHeaderSize + pixelSize, 0);
    SysImageRecord header = {format, kHeaderSize + pixelSize, width, height, kHeaderSize, pixelSize,
                             {0, 0}};
    std::memcpy(record.data(), &header, sizeof header);
    unsigned char* p = record.data() + kHeaderSize;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb c = colour(x, y);
            if (grey) {
                *p++ = c.r;
            } else {
                *p++ = c.r;
                *p++ = c.g;
                *p++ = c.b;
            }
            if ((format & SYS_IMAGE_PADDED) != 0) {
                *p++ = 0x5A;
            }
        }
    }
    return record;
}

const SysImageRecord* as_record(const Bytes& record) {
    return reinterpret_cast<const SysImageRecord*>(record.data());
}

// Four quadrants: red, green, blue, white.
Rgb quadrants(int x, int y, int width, int height) {
    bool right = x >= width / 2;
    bool bottom = y >= height / 2;
    if (!bottom) {
        return right ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
    }
    return right ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
}

// A smooth pattern with some detail, so that its entropy data is long.
Rgb pattern(int x, int y) {
    return {static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
            static_cast<unsigned char>((x * y) & 0xFF)};
}

Bytes encode(const Bytes& record, int capacity, int* result = nullptr) {
    Bytes stream(static_cast<std::size_t>(capacity));
    int size = capacity;
    int answer = sys_jpeg_encode(stream.data(), &size, as_record(record), 75);
    if (result != nullptr) {
        *result = answer;
    }
    EXPECT_GE(size, 0);
    stream.resize(static_cast<std::size_t>(size));
    return stream;
}

struct Decoded {
    int width = 0;
    int height = 0;
    int components = 0;
    Bytes pixels;
    std::size_t unread = 0; // what the source still held at the end
};

// Decodes through the memory source, from an allocation of exactly the
// stream's size, so that AddressSanitizer sees any read past its end.
Decoded decode(const Bytes& stream) {
    auto* data = static_cast<unsigned char*>(std::malloc(stream.size()));
    std::memcpy(data, stream.data(), stream.size());
    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    decompressor.err = sys_jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    sys_jpeg_memory_source(&decompressor, data, static_cast<int>(stream.size()));
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    Decoded out;
    out.width = static_cast<int>(decompressor.output_width);
    out.height = static_cast<int>(decompressor.output_height);
    out.components = decompressor.output_components;
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * out.components;
    out.pixels.resize(rowBytes * out.height);
    while (decompressor.output_scanline < decompressor.output_height) {
        JSAMPROW row = out.pixels.data() + decompressor.output_scanline * rowBytes;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    jpeg_finish_decompress(&decompressor);
    out.unread = decompressor.src->bytes_in_buffer;
    jpeg_destroy_decompress(&decompressor);
    std::free(data);
    return out;
}

void expect_near(const Decoded& image, int x, int y, Rgb want) {
    const unsigned char* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
    EXPECT_NEAR(p[0], want.r, 12) << x << "," << y;
    EXPECT_NEAR(p[1], want.g, 12) << x << "," << y;
    EXPECT_NEAR(p[2], want.b, 12) << x << "," << y;
}

// The offset of the first entropy-coded byte: just behind the start-of-scan
// segment.
std::size_t entropy_start(const Bytes& stream) {
    for (std::size_t i = 2; i + 3 < stream.size(); ++i) {
        if (stream[i] == 0xFF && stream[i + 1] == 0xDA) {
            return i + 2 + (stream[i + 2] << 8 | stream[i + 3]);
        }
    }
    return 0;
}

// A PNM file of the record's pixels (P6 colour, P5 grey).
void write_pnm(const std::string& name, const Bytes& record) {
    const SysImageRecord* header = as_record(record);
    bool grey = (header->format & SYS_IMAGE_KIND_MASK) == SYS_IMAGE_GREY;
    std::string text = std::string(grey ? "P5" : "P6") + "\n" + std::to_string(header->width) +
                       " " + std::to_string(header->height) + "\n255\n";
    text.append(reinterpret_cast<const char*>(record.data()) + header->pixelOffset,
                static_cast<std::size_t>(header->pixelSize));
    write_text(name, text);
}

// The pixel bytes of a binary PNM file with maxval 255.
Bytes read_pnm_pixels(const std::string& name, int* width, int* height) {
    std::string text = read_text(name);
    std::size_t at = 2;
    int values[3] = {};
    for (int& value : values) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        value = std::atoi(text.c_str() + at);
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
    }
    *width = values[0];
    *height = values[1];
    return Bytes(text.begin() + static_cast<std::ptrdiff_t>(at + 1), text.end());
}

int run(const std::string& command) {
    return std::system(command.c_str());
}

class SysJpeg : public testing::Test {
protected:
    WorkFolder folder{"SysJpeg"};
};

} // namespace

TEST_F(SysJpeg, GreyscaleRecordGivesAStreamOfOneComponent) {
    Bytes record = make_record(SYS_IMAGE_GREY, 2, 2, [](int x, int y) {
        auto v = static_cast<unsigned char>(40 + 120 * x + 60 * y);
        return Rgb{v, v, v};
    });
    Bytes buffer(4096, 0xEE);
    int size = static_cast<int>(buffer.size());
    ASSERT_EQ(sys_jpeg_encode(buffer.data(), &size, as_record(record), 75), 0);
    ASSERT_GT(size, 4);
    ASSERT_LT(size, 4096);
    // The stream ends with its end-of-image marker at the size given.
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xD8);
    EXPECT_EQ(buffer[size - 2], 0xFF);
    EXPECT_EQ(buffer[size - 1], 0xD9);
    EXPECT_EQ(buffer[size], 0xEE);
    buffer.resize(static_cast<std::size_t>(size));
    Decoded image = decode(buffer);
    EXPECT_EQ(image.components, 1);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.unread, 0u);
}

TEST_F(SysJpeg, ColourRecordDecodesToItsColoursInStoredOrder) {
    auto colour = [](int x, int y) { return quadrants(x, y, 16, 16); };
    Bytes stream = encode(make_record(SYS_IMAGE_COLOUR, 16, 16, colour), 16384);
    Decoded image = decode(stream);
    ASSERT_EQ(image.components, 3);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 16);
    for (int y : {2, 12}) {
        for (int x : {2, 12}) {
            expect_near(image, x, y, quadrants(x, y, 16, 16));
        }
    }
}

// The extra byte of padded pixels is skipped: the same pixels give the same
// stream byte for byte, in colour and in grey.
TEST_F(SysJpeg, PaddedPixelsGiveTheSameStream) {
    for (int kind : {SYS_IMAGE_COLOUR, SYS_IMAGE_GREY}) {
        Bytes plain = encode(make_record(kind, 16, 16, pattern), 16384);
        Bytes padded = encode(make_record(kind | SYS_IMAGE_PADDED, 16, 16, pattern), 16384);
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(plain, padded) << "kind " << kind;
    }
}

// Quality 75 with the library's defaults: the peer cjpeg writes the same bytes
// from a PNM file of the same pixels.
TEST_F(SysJpeg, StreamEqualsWhatCjpegWrites) {
#ifdef VARNOK_CJPEG
    for (int kind : {SYS_IMAGE_COLOUR, SYS_IMAGE_GREY}) {
        Bytes record = make_record(kind, 24, 20, pattern);
        write_pnm("image.pnm", record);
        ASSERT_EQ(run(std::string(VARNOK_CJPEG) + " -quality 75 -outfile peer.jpg image.pnm"), 0);
        std::string peer = read_text("peer.jpg");
        Bytes ours = encode(record, 16384);
        EXPECT_EQ(std::string(ours.begin(), ours.end()), peer) << "kind " << kind;
    }
#else
    GTEST_SKIP() << "cjpeg not found";
#endif
}

TEST_F(SysJpeg, OtherKindsAreRefusedAndTouchNothing) {
    for (int kind : {0, 3, 0 | SYS_IMAGE_PADDED, 3 | SYS_IMAGE_PADDED}) {
        Bytes record = make_record(SYS_IMAGE_COLOUR, 4, 4, pattern);
        reinterpret_cast<SysImageRecord*>(record.data())->format = kind;
        GuardBuffer<256> buffer;
        int size = buffer.size();
        EXPECT_EQ(sys_jpeg_encode(buffer.data(), &size, as_record(record), 75), -2) << kind;
        EXPECT_EQ(size, 256);
        EXPECT_TRUE(buffer.untouchedFrom(0));
    }
}

// A stream that does not fit answers -3 with the buffer's bytes counted, and
// nothing lands past the buffer; one that fits exactly answers 0.
TEST_F(SysJpeg, StreamThatDoesNotFitIsReportedAndStaysInTheBuffer) {
    Bytes record = make_record(SYS_IMAGE_COLOUR, 4, 4, pattern);
    {
        GuardBuffer<48> buffer;
        int size = buffer.size();
        EXPECT_EQ(sys_jpeg_encode(buffer.data(), &size, as_record(record), 75), -3);
        EXPECT_EQ(size, 48);
    }
    const int length = static_cast<int>(encode(record, 16384).size());
    struct Row {
        int capacity;
        int result;
        int size;
    };
    const Row rows[] = {{length, 0, length}, {length - 1, -3, length - 1}, {1, -3, 1}, {0, -3, 0}};
    for (const Row& row : rows) {
        int result = 0;
        Bytes stream = encode(record, row.capacity, &result);
        EXPECT_EQ(result, row.result) << row.capacity;
        EXPECT_EQ(static_cast<int>(stream.size()), row.size) << row.capacity;
    }
}

TEST_F(SysJpeg, CutStreamDecodesToAFullSizeImage) {
    Bytes whole = encode(make_record(SYS_IMAGE_COLOUR, 64, 64, pattern), 65536);
    std::size_t start = entropy_start(whole);
    ASSERT_GT(start, 0u);
    Bytes cut(whole.begin(),
              whole.begin() + static_cast<std::ptrdiff_t>((start + whole.size()) / 2));
    Decoded full = decode(whole);
    Decoded part = decode(cut);
    EXPECT_EQ(part.width, 64);
    EXPECT_EQ(part.height, 64);
    EXPECT_EQ(part.pixels.size(), full.pixels.size());
    // The first rows were in the data that was there.
    EXPECT_TRUE(
        std::equal(full.pixels.begin(), full.pixels.begin() + 64 * 3 * 8, part.pixels.begin()));
}

// A marker segment after the scan that claims more bytes than are left: the
// skip stops at the end of the data and the supplied end-of-image marker ends
// the image.
TEST_F(SysJpeg, SkipPastTheEndStopsThere) {
    Bytes whole = encode(make_record(SYS_IMAGE_COLOUR, 16, 16, pattern), 16384);
    Bytes claimed(whole.begin(), whole.end() - 2);
    for (unsigned char b : {0xFF, 0xE1, 0xFF, 0xF0, 1, 2, 3}) {
        claimed.push_back(b);
    }
    Decoded image = decode(claimed);
    EXPECT_EQ(image.pixels, decode(whole).pixels);
    EXPECT_EQ(image.unread, 0u);

    jpeg_decompress_struct decompressor;
    jpeg_error_mgr errors;
    decompressor.err = sys_jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    unsigned char data[10] = {};
    sys_jpeg_memory_source(&decompressor, data, sizeof data);
    (*decompressor.src->skip_input_data)(&decompressor, 4);
    EXPECT_EQ(decompressor.src->next_input_byte, data + 4);
    (*decompressor.src->skip_input_data)(&decompressor, 0);
    (*decompressor.src->skip_input_data)(&decompressor, -3);
    EXPECT_EQ(decompressor.src->bytes_in_buffer, 6u);
    (*decompressor.src->skip_input_data)(&decompressor, 1000);
    EXPECT_EQ(decompressor.src->next_input_byte, data + sizeof data);
    EXPECT_EQ(decompressor.src->bytes_in_buffer, 0u);
    jpeg_destroy_decompress(&decompressor);
}

TEST_F(SysJpeg, PixelsEqualWhatDjpegDecodes) {
#ifdef VARNOK_DJPEG
    Bytes whole = encode(make_record(SYS_IMAGE_COLOUR, 40, 24, pattern), 65536);
    Bytes grey = encode(make_record(SYS_IMAGE_GREY, 40, 24, pattern), 65536);
    for (const Bytes* stream : {&whole, &grey}) {
        write_text("stream.jpg", std::string(stream->begin(), stream->end()));
        ASSERT_EQ(run(std::string(VARNOK_DJPEG) + " -pnm -outfile peer.pnm stream.jpg"), 0);
        int width = 0;
        int height = 0;
        Bytes peer = read_pnm_pixels("peer.pnm", &width, &height);
        Decoded ours = decode(*stream);
        EXPECT_EQ(width, ours.width);
        EXPECT_EQ(height, ours.height);
        EXPECT_EQ(peer, ours.pixels);
    }
#else
    GTEST_SKIP() << "djpeg not found";
#endif
}

namespace {

const char kNotJpeg[] = "Not a JPEG file: starts with 0x00 0x00";

void decode_zeros() {
    static const unsigned char zeros[16] = {};
    decode(Bytes(zeros, zeros + sizeof zeros));
}

class DecodeJob : public Job {
public:
    void run() override { decode_zeros(); }
};

void decode_read(void*, int, void* buffer, int length) {
    decode(
        Bytes(static_cast<unsigned char*>(buffer), static_cast<unsigned char*>(buffer) + length));
}

// Waits long enough for another thread's fatal error to end the process.
[[noreturn]] void wait_for_the_end() {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    std::exit(1);
}

} // namespace

// libjpeg's errors are fatal, whichever thread decodes: the message and CR LF
// go to "error.log" and standard error, and the program ends with status 255.
TEST_F(SysJpeg, LibraryErrorsAreFatalOnEveryThread) {
    const std::function<void()> ways[] = {
        [] { decode_zeros(); },
        [] {
            Job::submit(new DecodeJob);
            wait_for_the_end();
        },
        [] {
            write_text("zeros.jpg", std::string(16, '\0'));
            sys_file_read_async("zeros.jpg", nullptr, 0, 16, decode_read, nullptr, 0);
            wait_for_the_end();
        },
    };
    for (const auto& way : ways) {
        std::remove("error.log");
        EXPECT_EXIT(way(), testing::ExitedWithCode(255), std::string("System: ") + kNotJpeg);
        EXPECT_EQ(read_text("error.log"), std::string(kNotJpeg) + "\r\n");
    }
}
