/*
 * Converts MeshMaterial records to and from a fixed little-endian byte image, and reads headers
 * that may be shorter than the full record. One table of offsets, each_field, serves both
 * directions; its callers pass in small functions that either write or read a value. readHeader
 * uses both: it turns the preset record into an image, lays the header's bytes over it and
 * converts the result back, so fields the header does not reach keep their preset values.
 */
#include "render/rnd_material_bytes.h"

#include "platform/sys_byteorder.h"

#include <cstring>

namespace {

// Moves each field between the record and its image, one direction at a time.
template <class Bytes, class Record, class Move32, class Move16, class MoveFloat>
void each_field(Bytes bytes, Record& m, Move32 move32, Move16 move16, MoveFloat moveFloat) {
    move32(bytes + 0, reinterpret_cast<std::uint32_t&>(m.headerSize));
    for (int n = 0; n < 4; ++n) {
        moveFloat(bytes + 4 + 4 * n, m.diffuse[n]);
    }
    for (int n = 0; n < 3; ++n) {
        moveFloat(bytes + 20 + 4 * n, m.specular[n]);
    }
    moveFloat(bytes + 32, m.specularStrength);
    moveFloat(bytes + 36, m.specularPower);
    move32(bytes + 40, m.flags);
    std::int16_t* shorts[] = {&m.baseTexture,       &m.keptIndex,     &m.glossTexture,
                              &m.reflectionTexture, &m.secondTexture, &m.thirdTexture,
                              &m.lightMapTexture};
    // Seven shorts from 44 end at 58, while the next field starts at 60. The two bytes between are
    // not moved and stay 0 in a written image.
    for (int n = 0; n < 7; ++n) {
        move16(bytes + 44 + 2 * n, *shorts[n]);
    }
    move32(bytes + 60, reinterpret_cast<std::uint32_t&>(m.vertexSize));
    for (int n = 0; n < 3; ++n) {
        move16(bytes + 64 + 2 * n, m.bones[n]);
    }
    std::int16_t* sets[] = {&m.baseCoordinates, &m.secondCoordinates, &m.coordinates74,
                            &m.coordinates76, &m.index78};
    for (int n = 0; n < 5; ++n) {
        move16(bytes + 70 + 2 * n, *sets[n]);
    }
    move32(bytes + 80, m.words[0]);
    move32(bytes + 84, m.words[1]);
    move16(bytes + 88, m.glossCoordinates);
    for (int n = 0; n < 3; ++n) {
        moveFloat(bytes + 92 + 4 * n, m.emissive[n]);
    }
}

} // namespace

void rnd_material_to_bytes(const MeshMaterial& material, std::uint8_t* bytes) {
    std::memset(bytes, 0, RND_MESH_MATERIAL_BYTES);
    // each_field takes a changeable record because it also serves reading, so the writer hands it
    // a copy.
    MeshMaterial m = material;
    each_field(
        bytes, m, [](std::uint8_t* at, std::uint32_t& v) { sys_write_u32le(at, v); },
        [](std::uint8_t* at, std::int16_t& v) {
            sys_write_u16le(at, static_cast<std::uint16_t>(v));
        },
        [](std::uint8_t* at, float& v) { sys_write_f32le(at, v); });
    std::memcpy(bytes + 104, material.reserved, sizeof(material.reserved));
}

void rnd_material_from_bytes(const std::uint8_t* bytes, MeshMaterial* material) {
    each_field(
        bytes, *material, [](const std::uint8_t* at, std::uint32_t& v) { v = sys_read_u32le(at); },
        [](const std::uint8_t* at, std::int16_t& v) {
            v = static_cast<std::int16_t>(sys_read_u16le(at));
        },
        [](const std::uint8_t* at, float& v) { v = sys_read_f32le(at); });
    std::memcpy(material->reserved, bytes + 104, sizeof(material->reserved));
}

// Fields not named here, such as diffuse and baseTexture, keep the values they had.
void MeshMaterial::setDefaults() {
    MeshMaterial* m = this;
    m->specularStrength = 1.0f;
    m->flags = 0;
    m->thirdTexture = -1;
    m->lightMapTexture = -1;
    m->vertexSize = 44;
    m->bones[0] = m->bones[1] = m->bones[2] = -1;
    m->baseCoordinates = 0;
    m->secondCoordinates = 0;
    m->coordinates74 = 0;
    m->coordinates76 = 0;
    m->index78 = -1;
    m->words[0] = m->words[1] = 0;
    m->glossCoordinates = 0;
    m->emissive[0] = m->emissive[1] = m->emissive[2] = 0.0f;
}

int MeshMaterial::readHeader(const std::uint8_t* bytes, int available) {
    MeshMaterial* m = this;
    setDefaults();
    if (bytes == nullptr || available < 4) {
        return -1;
    }
    const std::int32_t size = static_cast<std::int32_t>(sys_read_u32le(bytes));
    // Nothing is read beyond the header or the bytes there are.
    std::int64_t inside = size < available ? size : available;
    // The flags occupy bytes 40 to 43, so a header shorter than 44 bytes counts as having none.
    std::uint32_t flags = inside >= 44 ? sys_read_u32le(bytes + 40) : 0;
    std::int64_t count = size;
    // A long header gives the length of its material part in the short at 66. With a size of 200,
    // all of it available, and 92 stored there, 92 bytes are copied and the emissive colour keeps
    // its default.
    if ((flags & RND_MATERIAL_LONG_HEADER) != 0 && inside >= 68) {
        std::int16_t own = static_cast<std::int16_t>(sys_read_u16le(bytes + 66));
        if (own < RND_MESH_MATERIAL_BYTES) {
            count = own;
        }
    }
    count = count < inside ? count : inside;
    count = count < RND_MESH_MATERIAL_BYTES ? count : RND_MESH_MATERIAL_BYTES;
    std::uint8_t image[RND_MESH_MATERIAL_BYTES];
    rnd_material_to_bytes(*m, image);
    // A zero or negative count copies nothing, and the image stays as preset.
    if (count > 0) {
        std::memcpy(image, bytes, static_cast<std::size_t>(count));
    }
    rnd_material_from_bytes(image, m);
    // Set from the header itself, since the copied part may have ended before these fields.
    m->headerSize = size;
    m->flags = flags;
    if (m->baseCoordinates > 2) {
        m->baseCoordinates = 0;
    }
    // Three zeros together mean no bones; a single non-zero index keeps all three as read.
    if (m->bones[0] == 0 && m->bones[1] == 0 && m->bones[2] == 0) {
        m->bones[0] = m->bones[1] = m->bones[2] = -1;
    }
    // This is the size the header states, which can exceed available, so the caller has to compare
    // before skipping ahead.
    return size;
}
