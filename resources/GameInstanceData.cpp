/*
 * Builds the contents of a game instance from one packed block: a list of resource ids, the
 * directory entries of its children, then tagged chunks with geometry, text and package
 * dependencies. The whole block is first walked by res_instance_data_valid, and read then walks it
 * again and creates things without further range checks. Both walks must step over each part in
 * the same way, so a change of layout has to be made in both. Collision and drawable geometry are
 * kept in separate tables, which can be freed or replaced independently.
 */
#include "resources/GameInstanceData.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/GameInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/ResourceServices.h"
#include "resources/res_data_line.h"
#include "resources/res_types.h"

#include <cstring>

namespace {

// Record sizes in the packed block, not of the structures in memory. A triangle is a surface word,
// three corner indices and three normal floats: 4 + 12 + 12 = 28 bytes.
constexpr uint32_t kTriangleSize = 28;
constexpr uint32_t kPointSize = 12;
constexpr uint32_t kPolygonVertexSize = 56;
constexpr uint32_t kPolygonTriangleSize = 12;
// The variable part of an entry has its length in one byte, so 255 is the most it can add. The
// entry buffer in read is sized by this.
constexpr uint32_t kLongestEntry = RPK_ENTRY_FIXED_SIZE + 255 + RPK_ENTRY_BOUNDS_SIZE;

uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    // Copied because entries of varying length can leave what follows at an address that is not a
    // multiple of 4.
    std::memcpy(&v, p, 4);
    return v;
}

float read_f32(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// The size of the directory entry at entry, or 0 when it does not fit in the
// left bytes.
uint32_t entry_size(const uint8_t* entry, uint64_t left) {
    // The fixed part has to fit before bytes 9 and 22 are looked at.
    if (left < RPK_ENTRY_FIXED_SIZE) {
        return 0;
    }
    // Byte 22 holds the length of the variable part, and the bounds follow only when byte 9 has
    // RIF_INSTANCE. A length of 10 without that flag makes the entry 10 bytes longer than the
    // fixed part.
    uint32_t size = RPK_ENTRY_FIXED_SIZE + entry[22];
    if ((entry[9] & RIF_INSTANCE) != 0) {
        size += RPK_ENTRY_BOUNDS_SIZE;
    }
    return size <= left ? size : 0;
}

bool is_tag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// A cursor over the data that refuses every read past its end.
struct Cursor {
    const uint8_t* bytes;
    uint64_t length;
    uint64_t at;

    // Subtracting from the length avoids a sum that could wrap. With length 100 and at 96, 4 bytes
    // fit and 5 do not.
    bool has(uint64_t n) const { return at <= length && n <= length - at; }
    bool u32(uint32_t* v) {
        if (!has(4)) {
            return false;
        }
        *v = read_u32(bytes + at);
        at += 4;
        return true;
    }
    bool skip(uint64_t n) {
        if (!has(n)) {
            return false;
        }
        at += n;
        return true;
    }
};

// The "PHYS" chunk content at c; false when it overruns or a corner does not
// name a point.
bool check_phys(Cursor& c) {
    uint32_t t;
    if (!c.u32(&t)) {
        return false;
    }
    if (t == 0) {
        return true;
    }
    // The point count is stored after the triangles, so their place is remembered and the corners
    // are checked once the count is known.
    uint64_t triangles = c.at;
    // Multiplied in 64 bits: 153391690 triangles of 28 bytes would wrap to 24 in 32 bits and seem
    // to fit.
    if (!c.skip(static_cast<uint64_t>(t) * kTriangleSize)) {
        return false;
    }
    uint32_t p;
    if (!c.u32(&p) || !c.skip(static_cast<uint64_t>(p) * kPointSize)) {
        return false;
    }
    for (uint32_t i = 0; i < t; ++i) {
        const uint8_t* record = c.bytes + triangles + static_cast<uint64_t>(i) * kTriangleSize;
        for (int k = 1; k <= 3; ++k) {
            // Corners sit at bytes 4, 8 and 12 of the record. With triangles but no points every
            // corner fails this test.
            if (read_u32(record + 4 * k) >= p) {
                return false;
            }
        }
    }
    return true;
}

// The "POLY" chunk content at c; false when it overruns or a triangle's
// vertex index is not below its polygon's vertex count.
bool check_poly(Cursor& c) {
    uint32_t unused;
    uint32_t q;
    if (!c.u32(&unused) || !c.u32(&q)) {
        return false;
    }
    for (uint32_t i = 0; i < q; ++i) {
        uint32_t word;
        uint32_t v;
        uint32_t w;
        // A polygon is a header of three words, its vertices and its triangles. Four vertices and
        // two triangles take 12 + 224 + 24 = 260 bytes.
        if (!c.u32(&word) || !c.u32(&v) || !c.u32(&w) ||
            !c.skip(static_cast<uint64_t>(v) * kPolygonVertexSize)) {
            return false;
        }
        uint64_t triangles = c.at;
        if (!c.skip(static_cast<uint64_t>(w) * kPolygonTriangleSize)) {
            return false;
        }
        // Each triangle is three vertex indices, checked as one run of w * 3 words.
        for (uint64_t k = 0; k < static_cast<uint64_t>(w) * 3; ++k) {
            if (read_u32(c.bytes + triangles + 4 * k) >= v) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// The smallest block that passes is 8 bytes, two zero counts with no chunks after them. Nothing is
// created or changed here, so a refusal leaves nothing to undo.
int res_instance_data_valid(const void* data, uint32_t length) {
    Cursor c = {static_cast<const uint8_t*>(data), length, 0};
    uint32_t n;
    if (!c.u32(&n) || !c.skip(static_cast<uint64_t>(n) * 4)) {
        return 0;
    }
    uint32_t m;
    if (!c.u32(&m)) {
        return 0;
    }
    for (uint32_t i = 0; i < m; ++i) {
        // Asking for 0 bytes only proves that the cursor is not past the end, so that the
        // subtraction cannot wrap. A size of 0 means that the entry does not fit.
        uint32_t size = c.has(0) ? entry_size(c.bytes + c.at, c.length - c.at) : 0;
        if (size == 0) {
            return 0;
        }
        c.at += size;
    }
    // Chunks must end exactly at the end of the block; a remainder too short for a tag and a size
    // is refused.
    while (c.at < c.length) {
        uint64_t start = c.at;
        uint32_t tag;
        uint32_t size;
        if (!c.u32(&tag) || !c.u32(&size)) {
            return 0;
        }
        const uint8_t* tagBytes = c.bytes + start;
        if (tag == 0 && size == 0) {
            // The rest of the data is one text block 12 bytes after the chunk.
            return c.skip(4) ? 1 : 0;
        }
        // The two geometry chunks are stepped over by their own counts, and their size word is not
        // used. Other chunks are skipped by size.
        if (is_tag(tagBytes, "PHYS")) {
            if (!check_phys(c)) {
                return 0;
            }
        } else if (is_tag(tagBytes, "POLY")) {
            if (!check_poly(c)) {
                return 0;
            }
        } else if (!c.skip(size)) {
            return 0;
        }
    }
    return 1;
}

void GameInstanceData::release() {
    // The references were made with new[] and the geometry with sys_alloc, so each is freed in its
    // own way.
    delete[] resources;
    resources = nullptr;
    resourceCount = 0;
    freeGeometryTables(true, true);
}

void GameInstanceData::readText(ResourcePackage* package, char* params, const uint8_t* text,
                                uint32_t length) {
    uint32_t at = 0;
    char line[RES_TEXT_LINE_SIZE];
    char key[RES_TEXT_WORD_SIZE];
    while (res_data_line(text, length, &at, line, RES_TEXT_LINE_SIZE)) {
        if (!res_line_key(line, key)) {
            continue;
        }
        if (sys_strcmp_case(key, "gametype", true) == 0) {
            int relative = 0;
            if (sys_sscanf(line, "%s %d", key, &relative) == 2) {
                // The number in the text is relative to the package and has to be made global
                // before the reference can use it.
                gameType.setOfType(package->globalId(static_cast<uint32_t>(relative)), UC_TGAME);
            }
        } else if (sys_strcmp_case(key, "params", true) == 0) {
            // Up to 2048 characters are stored, so params needs room for 2049 with the terminator.
            // A later line replaces the text of an earlier one.
            sys_sscanf(line, "%s %2048s", key, params);
        }
    }
}

// Relies on check_phys having passed and tests no ranges itself. The position is moved past the
// whole chunk before any memory is asked for, so the next chunk is found even when an allocation
// fails.
void GameInstanceData::readPhys(const uint8_t* bytes, uint64_t* at) {
    uint32_t t = read_u32(bytes + *at);
    *at += 4;
    // Without triangles no point count follows, so the chunk ends here and tables already present
    // are kept.
    if (t == 0) {
        return;
    }
    const uint8_t* records = bytes + *at;
    *at += static_cast<uint64_t>(t) * kTriangleSize;
    uint32_t p = read_u32(bytes + *at);
    *at += 4;
    const uint8_t* corners = bytes + *at;
    *at += static_cast<uint64_t>(p) * kPointSize;
    // A second chunk of this kind replaces the first instead of adding to it.
    freeGeometryTables(true, false);
    auto* newTriangles = static_cast<InstanceTriangle*>(
        sys_alloc(static_cast<int>(t * static_cast<uint64_t>(sizeof(InstanceTriangle)))));
    auto* newPoints = static_cast<Vector3*>(
        sys_alloc(static_cast<int>(p * static_cast<uint64_t>(sizeof(Vector3)))));
    if (newTriangles == nullptr || (p > 0 && newPoints == nullptr)) {
        // A table that cannot be had stays empty.
        sys_free(newTriangles);
        sys_free(newPoints);
        return;
    }
    for (uint32_t i = 0; i < t; ++i) {
        const uint8_t* r = records + static_cast<uint64_t>(i) * kTriangleSize;
        InstanceTriangle& triangle = newTriangles[i];
        triangle.surface = read_u32(r);
        triangle.corners[0] = read_u32(r + 4);
        triangle.corners[1] = read_u32(r + 8);
        triangle.corners[2] = read_u32(r + 12);
        triangle.normal = {read_f32(r + 16), read_f32(r + 20), read_f32(r + 24)};
        // freeGeometryTables releases every entry that is not null, so the field must be set
        // before the table is published.
        triangle.cacheEntry = nullptr;
    }
    for (uint32_t i = 0; i < p; ++i) {
        const uint8_t* r = corners + static_cast<uint64_t>(i) * kPointSize;
        newPoints[i] = {read_f32(r), read_f32(r + 4), read_f32(r + 8)};
    }
    // The members are set only after both tables are filled, so pointers and counts always agree.
    triangles = newTriangles;
    triangleCount = t;
    points = newPoints;
    pointCount = p;
}

// Keeps the polygons in their packed layout. The first pass only adds up their sizes to learn how
// many bytes to copy; for this the counts must already have passed check_poly.
void GameInstanceData::readPoly(const uint8_t* bytes, uint64_t* at) {
    uint32_t q = read_u32(bytes + *at + 4);
    *at += 8;
    uint64_t first = *at;
    for (uint32_t i = 0; i < q; ++i) {
        uint32_t v = read_u32(bytes + *at + 4);
        uint32_t w = read_u32(bytes + *at + 8);
        *at += 12 + static_cast<uint64_t>(v) * kPolygonVertexSize +
               static_cast<uint64_t>(w) * kPolygonTriangleSize;
    }
    freeGeometryTables(false, true);
    uint64_t size = *at - first;
    // Each polygon takes at least its 12 header bytes, so the size is 0 only when the count is.
    if (size == 0) {
        polygonCount = q;
        return;
    }
    auto* copy = static_cast<uint8_t*>(sys_alloc(static_cast<int>(size)));
    // The earlier table is already freed and its count is 0, so a failed allocation leaves no
    // polygons.
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, bytes + first, size);
    polygons = copy;
    polygonBytes = static_cast<uint32_t>(size);
    polygonCount = q;
}

void GameInstanceData::freeGeometryTables(bool collision, bool drawable) {
    if (collision) {
        // The cache pointers live in the triangles, so they are released before that table is
        // freed. Counts and pointers are then zeroed, which makes a repeated call harmless.
        for (uint32_t i = 0; i < triangleCount; ++i) {
            if (triangles[i].cacheEntry != nullptr &&
                res_services.releaseTriangleCache != nullptr) {
                res_services.releaseTriangleCache(triangles[i].cacheEntry);
            }
        }
        sys_free(points);
        points = nullptr;
        pointCount = 0;
        sys_free(triangles);
        triangles = nullptr;
        triangleCount = 0;
    }
    if (drawable) {
        sys_free(polygons);
        polygons = nullptr;
        polygonCount = 0;
        polygonBytes = 0;
    }
}

float GameInstanceData::read(GameInstanceResource* record, char* params, const void* data,
                             uint32_t length) {
    // Ids in the block are relative to the package of this record, so nothing can be read without
    // it.
    ResourcePackage* package = res_engine.packageOf(record->id);
    if (data == nullptr || length == 0 || package == nullptr) {
        return 0.0f;
    }
    // The whole block is checked before anything is made from it.
    if (!res_instance_data_valid(data, length)) {
        // Only a malformed block marks the record as failed. Missing data or a missing package
        // just returns 0.0.
        record->state |= RES_STATE_LOAD_FAILED;
        return 0.0f;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint64_t at = 0;
    uint32_t n = read_u32(bytes);
    at = 4;
    if (n > 0) {
        // The pointer is overwritten, so the array of an earlier read must have been released by
        // now.
        resources = new ResourceRef[n];
        resourceCount = resources != nullptr ? n : 0;
        for (uint32_t i = 0; i < resourceCount; ++i) {
            resources[i].setId(package->globalId(read_u32(bytes + at + 4 * i)));
        }
    }
    at += static_cast<uint64_t>(n) * 4;
    // Children find their parent loaded.
    record->markLoaded();
    uint32_t m = read_u32(bytes + at);
    at += 4;
    for (uint32_t i = 0; i < m; ++i) {
        uint32_t size = entry_size(bytes + at, length - at);
        // The entry is copied because a flag is added to it and the block itself is const. The
        // check above has already shown that the size is not 0 and fits.
        uint8_t entry[kLongestEntry];
        std::memcpy(entry, bytes + at, size);
        entry[9] |= RIF_REGISTEREDBYPARENT;
        // Moved on before the test below, so that skipping an entry still reaches the next one.
        at += size;
        // Run-time ids are the engine's to hand out, and a run-time record
        // would take the entry's data offset for bytes it owns.
        if (res_is_runtime_id(package->globalId(read_u32(entry + 4)))) {
            continue;
        }
        Resource* child = nullptr;
        package->readEntry(entry, size, record->id, &child, record);
        // The child pointer stays null when no record came out of the entry. Setting the flag on
        // the child passes the recursion on to its own children.
        if (child != nullptr && (record->flags & RIF_LOADRECURSIVE) != 0) {
            // Acquired at once, as Resource::acquire would: a game instance's
            // detail is its own business, any other child asks for all of it.
            child->flags |= RIF_LOADRECURSIVE;
            if (child->type != UC_IGAME) {
                child->requestDetail(1.0f);
            }
            child->acquireSelf(nullptr, ACQ_SELF, 1.0f, 0.0f, 0.0f);
        }
    }
    while (at < length) {
        const uint8_t* chunk = bytes + at;
        uint32_t tag = read_u32(chunk);
        uint32_t size = read_u32(chunk + 4);
        at += 8;
        // The tag and size are 8 bytes and 4 more are stepped over, so the text starts 12 bytes
        // after the chunk's start. It runs to the end of the block, hence the break.
        if (tag == 0 && size == 0) {
            at += 4;
            readText(package, params, bytes + at, static_cast<uint32_t>(length - at));
            break;
        }
        if (is_tag(chunk, "PHYS")) {
            // readPhys and readPoly move the position themselves, so the loop continues without
            // adding the size.
            readPhys(bytes, &at);
            continue;
        }
        if (is_tag(chunk, "POLY")) {
            readPoly(bytes, &at);
            continue;
        }
        // Text can also come as a chunk of its own, where the size word limits it. The tag is
        // compared over four bytes, including its zero.
        if (is_tag(chunk, "RSD\0")) {
            readText(package, params, chunk + 8, size);
        } else if (is_tag(chunk, "EXTP")) {
            // One id for each full word: a size of 10 gives two ids, and the last 2 bytes are
            // passed over.
            for (uint32_t k = 0; k < size / 4; ++k) {
                package->dependencyPackage(read_u32(chunk + 8 + 4 * k));
            }
        }
        // Chunks with an unknown tag come here too and are skipped without effect.
        at += size;
    }
    return 1.0f;
}
