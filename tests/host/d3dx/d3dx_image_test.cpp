// The image readers of the texture loader: one image in every format and
// kind they take, cut at every length, with damaged fields and beyond the
// size limits.
#include "host/d3dx/d3dx_image.h"

#include "tests/fixtures/image_writers.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Compares the four 8-bit channels one by one, alpha included. The bytes are made signed before
// subtracting, so a small negative difference does not wrap to a huge one, and a carry between
// channels cannot hide an error.
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (std::abs(d) > tolerance) {
            return false;
        }
    }
    return true;
}

TEST(D3dxImage, EveryFormatGivesTheSameTexels) {
    for (const FixtureImageFile& file : fixture_image_files()) {
        D3dxImage decoded;
        // An image that fails to decode ends the test, since the checks below would read an
        // unfilled result.
        ASSERT_EQ(d3dx_decode_image(file.bytes.data(), file.bytes.size(), 2048, 2048, &decoded),
                  D3D_OK)
            << file.name;
        EXPECT_EQ(decoded.width, file.expected.width) << file.name;
        EXPECT_EQ(decoded.height, file.expected.height) << file.name;
        // The format tells whether the file carries alpha, though the texels are 32 bits wide
        // either way.
        EXPECT_EQ(decoded.format, file.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8) << file.name;
        const std::string name = file.name;
        // rfind with position 0 matches only at the start of the name. A name with none of the
        // three prefixes counts as BMP.
        const D3dxImageFileFormat format = name.rfind("png", 0) == 0    ? D3DXIFF_PNG
                                           : name.rfind("jpeg", 0) == 0 ? D3DXIFF_JPG
                                           : name.rfind("tga", 0) == 0  ? D3DXIFF_TGA
                                                                        : D3DXIFF_BMP;
        EXPECT_EQ(decoded.fileFormat, format) << file.name;
        // Fatal, because the loop below indexes both arrays by the decoded count.
        ASSERT_EQ(decoded.pixels.size(), file.expected.pixels.size()) << file.name;
        for (std::size_t n = 0; n < decoded.pixels.size(); ++n) {
            EXPECT_PRED3(near, decoded.pixels[n], file.expected.pixels[n], file.tolerance)
                << file.name << ", pixel " << n << ": 0x" << std::hex << decoded.pixels[n]
                << " against 0x" << file.expected.pixels[n];
        }
    }
}

// Runs from an empty file to one byte short of the whole, so even a loss in the trailing bytes has
// to be noticed rather than decoded as far as it goes.
TEST(D3dxImage, EveryTruncationIsRefused) {
    for (const FixtureImageFile& file : fixture_image_files()) {
        for (std::size_t size = 0; size < file.bytes.size(); ++size) {
            D3dxImage decoded;
            ASSERT_EQ(d3dx_decode_image(file.bytes.data(), size, 2048, 2048, &decoded),
                      D3DXERR_INVALIDDATA)
                << file.name << " cut to " << size << " of " << file.bytes.size() << " bytes";
        }
    }
}

// The offset of the first marker of a kind in a JPEG stream.
std::size_t jpeg_marker(const FixtureBytes& bytes, std::uint8_t kind) {
    // Adding 1 on the left keeps the test right for an empty stream, where size() - 1 would wrap.
    // A result of 0 means not found, as a JPEG stream opens with its start-of-image marker there.
    for (std::size_t n = 0; n + 1 < bytes.size(); ++n) {
        if (bytes[n] == 0xFF && bytes[n + 1] == kind) {
            return n;
        }
    }
    return 0;
}

TEST(D3dxImage, DamagedFieldsAreRefused) {
    const FixtureImage image = fixture_test_image();
    const FixtureBytes png = fixture_png(image, FIXTURE_PNG_RGB);
    const FixtureBytes jpeg = fixture_jpeg(image, false);
    const FixtureBytes tga = fixture_tga(image, 24, false, false);
    const FixtureBytes bmp = fixture_bmp(image, 24, false);
    // Frame header, Huffman table and start of scan. The rows count from the marker: two bytes of
    // marker and two of length put the first field at + 4.
    const std::size_t sof = jpeg_marker(jpeg, 0xC0);
    const std::size_t dht = jpeg_marker(jpeg, 0xC4);
    const std::size_t scan = jpeg_marker(jpeg, 0xDA);
    std::size_t data = 0;
    // The search starts behind the 8-byte PNG signature and stops at the first IDAT chunk; adding
    // 4 skips the type to reach its data.
    for (std::size_t n = 8; n + 4 < png.size(); ++n) {
        if (png[n] == 'I' && png[n + 1] == 'D' && png[n + 2] == 'A' && png[n + 3] == 'T') {
            data = n + 4;
            break;
        }
    }
    // An offset left at 0 would send the damage to the wrong bytes, so the rows are used only once
    // all four are found.
    ASSERT_NE(data, 0u);
    ASSERT_NE(sof, 0u);
    ASSERT_NE(dht, 0u);
    ASSERT_NE(scan, 0u);
    const struct {
        const char* what;
        // Refers to the streams above, which outlive the table; the loop copies before it changes
        // anything.
        const FixtureBytes& file;
        std::size_t at;
        int width; // of the field in bytes, little-endian
        std::uint32_t value;
    } rows[] = {
        {"PNG signature", png, 1, 1, 'Q'},
        {"PNG header check sum", png, 29, 1, png[29] ^ 0x40u},
        {"PNG bit depth 3", png, 24, 1, 3},
        {"PNG image data", png, data + 2, 1, png[data + 2] ^ 0xFFu},
        {"JPEG precision 12", jpeg, sof + 4, 1, 12},
        {"JPEG four components", jpeg, sof + 9, 1, 4},
        {"JPEG height 0", jpeg, sof + 5, 2, 0},
        {"JPEG Huffman table class 7", jpeg, dht + 4, 1, 0x70},
        {"JPEG scan of nine components", jpeg, scan + 4, 1, 9},
        {"TGA colour-mapped", tga, 2, 1, 1},
        {"TGA 16 bits", tga, 16, 1, 16},
        {"TGA right to left", tga, 17, 1, 0x10},
        {"TGA width 0", tga, 12, 2, 0},
        {"TGA identification past the end", tga, 0, 1, 255},
        {"BMP two planes", bmp, 26, 2, 2},
        {"BMP 8 bits", bmp, 28, 2, 8},
        {"BMP run-length coded", bmp, 30, 4, 1},
        {"BMP pixels past the end", bmp, 10, 4, 0x7FFFFFF0u},
        {"BMP core header", bmp, 14, 4, 12},
        {"BMP height 0", bmp, 22, 4, 0},
        {"BMP width below 0", bmp, 18, 4, 0xFFFFFFFBu},
    };
    for (const auto& row : rows) {
        FixtureBytes damaged = row.file;
        for (int n = 0; n < row.width; ++n) {
            // Low byte first, so 0xFFFFFFFB is stored as FB FF FF FF, a BMP width of -5. JPEG
            // fields are big-endian, but the only two-byte one here is set to 0, which reads the
            // same both ways.
            damaged[row.at + n] = static_cast<std::uint8_t>(row.value >> (8 * n));
        }
        D3dxImage decoded;
        EXPECT_EQ(d3dx_decode_image(damaged.data(), damaged.size(), 2048, 2048, &decoded),
                  D3DXERR_INVALIDDATA)
            << row.what;
    }
}

TEST(D3dxImage, ImagesBeyondTheLimitsAreRefused) {
    // 5 x 3 against limits one short in width, then in height.
    for (const FixtureImageFile& file : fixture_image_files()) {
        D3dxImage decoded;
        EXPECT_EQ(d3dx_decode_image(file.bytes.data(), file.bytes.size(), 4, 3, &decoded),
                  D3DXERR_INVALIDDATA)
            << file.name;
        EXPECT_EQ(d3dx_decode_image(file.bytes.data(), file.bytes.size(), 5, 2, &decoded),
                  D3DXERR_INVALIDDATA)
            << file.name;
        // The limits are inclusive: an image of exactly that size is accepted.
        EXPECT_EQ(d3dx_decode_image(file.bytes.data(), file.bytes.size(), 5, 3, &decoded), D3D_OK)
            << file.name;
    }
    D3dxImage decoded;
    EXPECT_EQ(d3dx_decode_image(nullptr, 10, 8, 8, &decoded), D3DXERR_INVALIDDATA);
    const std::uint8_t text[] = "not an image at all";
    // Twenty bytes with the terminator, longer than a TGA header. TGA has no signature at its
    // start, so this text has to be refused by its field values.
    EXPECT_EQ(d3dx_decode_image(text, sizeof(text), 8, 8, &decoded), D3DXERR_INVALIDDATA);
}

} // namespace
