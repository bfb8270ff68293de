/*
 * Checks how a section header is read into a MeshMaterial. Each row patches a patterned header,
 * reads it over a zeroed material and turns the result back into bytes. The expected bytes are
 * built apart from the reader: the defaults first, then the part of the header that should count.
 */
#include "render/rnd_material_bytes.h"

#include "platform/sys_byteorder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Section headers: the size word decides what is copied (the i16 at 66 with
// flag bit 3), never past 136 bytes nor the bytes there; the defaults stay
// for the rest.
TEST(MeshMaterialHeader, ReadHeaderCopiesItsSizeAndKeepsTheDefaults) {
    MeshMaterial full = {};
    std::uint8_t image[RND_MESH_MATERIAL_BYTES];
    for (int n = 0; n < RND_MESH_MATERIAL_BYTES; ++n) {
        // The pattern runs from 0x30 to 0x36 and is never zero, so a byte that was not copied
        // stands out.
        image[n] = static_cast<std::uint8_t>(0x30 + n % 7);
    }
    // With flag bit 3 set, the smaller of the size and the word at 66 counts: 136 and 80 copy 80
    // bytes, 96 and 200 copy 96.
    static const struct {
        const char* what;
        std::uint32_t size;
        std::uint32_t flags;
        std::int16_t at66;
        int available;
        int copied; // the bytes that came from the header
    } rows[] = {
        {"52 bytes", 52, 0, 0x3131, 136, 52},
        {"flag bit 3 and 80 at 66", 136, 8, 80, 136, 80},
        {"flag bit 3 and 200 at 66", 96, 8, 200, 136, 96},
        {"a size past 136", 400, 0, 0, 400, 136},
        {"fewer bytes than the size", 136, 0, 0, 70, 70},
    };
    for (const auto& row : rows) {
        std::vector<std::uint8_t> bytes(image, image + RND_MESH_MATERIAL_BYTES);
        // The buffer has at least 136 bytes even when fewer are announced, so the patches below
        // stay inside it.
        bytes.resize(static_cast<std::size_t>(row.available > 136 ? row.available : 136), 0x33);
        sys_write_u32le(&bytes[0], row.size);
        sys_write_u32le(&bytes[40], row.flags);
        sys_write_u16le(&bytes[66], static_cast<std::uint16_t>(row.at66));
        MeshMaterial m = full;
        // The return value is the size word itself, not the number of bytes copied: the row of 400
        // copies 136 and returns 400.
        EXPECT_EQ(m.readHeader(bytes.data(), row.available), static_cast<int>(row.size))
            << row.what;
        std::uint8_t read[RND_MESH_MATERIAL_BYTES];
        rnd_material_to_bytes(m, read);
        MeshMaterial defaults = full;
        defaults.setDefaults();
        std::uint8_t expected[RND_MESH_MATERIAL_BYTES];
        rnd_material_to_bytes(defaults, expected);
        std::memcpy(expected, bytes.data(), static_cast<std::size_t>(row.copied));
        sys_write_u32le(expected, row.size);
        sys_write_u32le(expected + 40, row.flags);
        // Padding bytes are not fields.
        for (int n : {58, 59, 90, 91}) {
            expected[n] = 0;
        }
        if (row.copied < 72 && row.copied > 70) {
            expected[70] = 0;
        }
        for (int n = 0; n < RND_MESH_MATERIAL_BYTES; ++n) {
            // Bytes 70 and 71 form one word, and the reader does not keep a value above 2, so the
            // pattern cannot be compared there; the value 3 further down covers that case.
            if ((n == 70 || n == 71) && sys_read_u16le(expected + 70) > 2) {
                continue;
            }
            EXPECT_EQ(read[n], expected[n]) << row.what << " byte " << n;
        }
    }
    std::uint8_t header[RND_MESH_MATERIAL_BYTES] = {};
    sys_write_u32le(header, 136);
    sys_write_u16le(header + 70, 3);
    MeshMaterial m = full;
    m.readHeader(header, 136);
    EXPECT_EQ(m.baseCoordinates, 0);
    EXPECT_EQ(m.bones[0], -1);
    EXPECT_EQ(m.bones[2], -1);
    EXPECT_EQ(m.vertexSize, 0);
    // Three bytes cannot hold the four-byte size word, so the read gives -1.
    EXPECT_EQ(m.readHeader(header, 3), -1);
}

} // namespace
