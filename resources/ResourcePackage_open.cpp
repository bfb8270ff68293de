/*
 * Turns a package file into not-loaded records: the header gives the dependency counts, these give
 * the place of the directory, and the directory's entries become records through the engine. The
 * dependency table has to be filled before the directory is walked, because globalId translates
 * the id and parent id of an entry through it. Sizes taken from the file are held against the
 * bytes left, so a file cut inside its directory can still yield the entries before the cut. Data
 * blocks are not read here; a record gets only their offset and length.
 */
#include "platform/Bound.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/Resource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/res_types.h"

namespace {

// Reads exactly length bytes at position into a new buffer; null when the
// bytes are not all there or the allocation fails.
uint8_t* read_block(int file, uint32_t position, uint32_t length) {
    // The caller owns the block and gives it back with sys_free. The casts to int hold because the
    // callers keep length within a file size that itself came as an int.
    uint8_t* block = static_cast<uint8_t*>(sys_alloc(static_cast<int>(length)));
    if (block == nullptr) {
        return nullptr;
    }
    if (sys_file_seek(file, static_cast<int>(position)) < 0 ||
        sys_file_read(file, block, static_cast<int>(length)) != static_cast<int>(length)) {
        sys_free(block);
        return nullptr;
    }
    return block;
}

// The text of a field of size bytes: up to its NUL, else the whole field; at
// most room - 1 characters are kept. 1 when the field holds a NUL.
int copy_field(char* target, int room, const uint8_t* field, uint32_t size) {
    uint32_t length = 0;
    // Testing length against size first keeps the scan inside a field without a NUL. With room 56
    // and 56 filled bytes, length ends at 56, 55 characters are kept and the result is 0.
    while (length < size && field[length] != 0) {
        ++length;
    }
    uint32_t kept = length < static_cast<uint32_t>(room - 1) ? length : room - 1;
    for (uint32_t i = 0; i < kept; ++i) {
        target[i] = static_cast<char>(field[i]);
    }
    target[kept] = '\0';
    return length < size ? 1 : 0;
}

} // namespace

uint32_t ResourcePackage::open() {
    if (state != CLOSED) {
        return state;
    }
    if (!sys_file_exists(fileName)) {
        return CLOSED;
    }
    // Set before any reading, so that a call for this package arriving while its own records are
    // being made gets OPENING back at once instead of starting a second read.
    state = OPENING;
    int file = sys_file_open_read(fileName);
    if (file == 0) {
        // It exists but cannot be opened now: open, with no resources.
        state = OPEN;
        return OPEN;
    }
    int size = sys_file_size(file);
    uint64_t fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;

    uint8_t* directory = nullptr;
    uint32_t directorySize = 0;
    uint32_t entryCount = 0;
    uint8_t* header = fileSize >= RPK_HEADER_SIZE ? read_block(file, 0, RPK_HEADER_SIZE) : nullptr;
    if (header != nullptr) {
        firstCount = sys_read_u32le(header + 8);
        secondCount = sys_read_u32le(header + 12);
        sys_free(header);
        // Only the dependency records that are there are read.
        uint64_t declared = static_cast<uint64_t>(firstCount) + secondCount;
        // Limits the count to what the file can hold: 200 bytes have room for (200 - 16) / 64 = 2
        // records, whatever the header declares.
        uint64_t room = (fileSize - RPK_HEADER_SIZE) / RPK_DEPENDENCY_SIZE;
        uint32_t kept = static_cast<uint32_t>(declared < room ? declared : room);
        uint8_t* records =
            kept > 0 ? read_block(file, RPK_HEADER_SIZE, kept * RPK_DEPENDENCY_SIZE) : nullptr;
        readDependencies(records, records != nullptr ? kept : 0);
        sys_free(records);

        uint64_t at = RPK_HEADER_SIZE + declared * RPK_DEPENDENCY_SIZE;
        uint8_t* words = nullptr;
        // With records missing, the directory would start past the end, so it is not looked for.
        // Three dependencies put its header at 16 + 3 * 64 = 208 and its first entry at 224.
        if (kept == declared && at + RPK_DIRECTORY_HEADER_SIZE <= fileSize) {
            words = read_block(file, static_cast<uint32_t>(at), RPK_DIRECTORY_HEADER_SIZE);
        }
        if (words != nullptr) {
            // The directory as far as the file holds it.
            uint64_t start = at + RPK_DIRECTORY_HEADER_SIZE;
            uint64_t declaredSize = sys_read_u32le(words);
            entryCount = sys_read_u32le(words + 4);
            sys_free(words);
            uint64_t there = fileSize - start;
            directorySize = static_cast<uint32_t>(declaredSize < there ? declaredSize : there);
            if (directorySize > 0) {
                directory = read_block(file, static_cast<uint32_t>(start), directorySize);
            }
        }
    }
    // Closed before the walk: making a record may open the packages of its
    // parent, each of which takes a file-layer slot of its own.
    sys_file_close(file);
    if (directory != nullptr) {
        walkDirectory(directory, directorySize, entryCount);
        sys_free(directory);
    }
    state = OPEN;
    return OPEN;
}

void ResourcePackage::readDependencies(const uint8_t* records, uint32_t count) {
    delete[] table;
    table = new ResourceDependency[count + 1];
    dependencies = 0;
    if (table == nullptr) {
        return;
    }
    table[0].engineIndex = static_cast<uint16_t>(engineIndex);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = records + i * RPK_DEPENDENCY_SIZE;
        ResourceDependency& entry = table[i + 1];
        entry.high = static_cast<uint16_t>(sys_read_u32le(record) >> 16);
        entry.last = sys_read_u32le(record + 60);
        // A name without its NUL would be cut to fit: it names no package.
        if (copy_field(entry.name, RES_DEPENDENCY_NAME_SIZE, record + 4,
                       RES_DEPENDENCY_NAME_SIZE) != 0) {
            entry.engineIndex = static_cast<uint16_t>(res_engine.registerPackage(entry.name));
        } else {
            entry.engineIndex = static_cast<uint16_t>(RES_NO_PACKAGE);
        }
    }
    // Raised only after the loop, so globalId and dependencyPackage accept no dependency number
    // while the entries are still being filled.
    dependencies = static_cast<int>(count);
}

void ResourcePackage::walkDirectory(const uint8_t* directory, uint32_t size, uint32_t count) {
    uint32_t at = 0;
    // The subtraction cannot wrap, since readEntry never returns more than the room it was given.
    // With size 60, entries of 28 and 30 bytes leave 2, fewer than the fixed 23, and the walk ends
    // whatever count says.
    for (uint32_t i = 0; i < count && size - at >= RPK_ENTRY_FIXED_SIZE; ++i) {
        uint32_t parentId = globalId(sys_read_u32le(directory + at));
        Resource* record = nullptr;
        uint32_t used = readEntry(directory + at, size - at, parentId, &record, nullptr);
        if (used == 0) {
            break;
        }
        at += used;
    }
}

uint32_t ResourcePackage::readEntry(const uint8_t* entry, uint32_t room, uint32_t parentId,
                                    Resource** out, Resource* parent) {
    if (out != nullptr) {
        *out = nullptr;
    }
    if (entry == nullptr || room < RPK_ENTRY_FIXED_SIZE) {
        return 0;
    }
    uint32_t flags = entry[9];
    uint32_t aliasSize = entry[22];
    uint32_t size = RPK_ENTRY_FIXED_SIZE + aliasSize;
    if ((flags & RIF_INSTANCE) != 0) {
        size += RPK_ENTRY_BOUNDS_SIZE;
    }
    // Checked before the alias or the bounds are touched: an instance with a 5-byte alias needs 23
    // + 5 + 48 = 76 bytes.
    if (size > room) {
        return 0;
    }
    uint32_t id = globalId(sys_read_u32le(entry + 4));
    // Gives the size, not 0, so that walkDirectory steps over this entry and goes on with the
    // next.
    if (id == 0) {
        return size;
    }
    ResourceDescriptor descriptor;
    descriptor.type = entry[8];
    descriptor.id = id;
    descriptor.flags = flags;
    descriptor.dataOffset = sys_read_u32le(entry + 14);
    descriptor.dataLength = sys_read_u32le(entry + 18);
    // Declared outside the branch because descriptor.alias points into it and must stay valid
    // through createChild.
    char alias[RES_ALIAS_LENGTH + 1];
    if (descriptor.type == UC_TGAME && aliasSize > 0) {
        copy_field(alias, sizeof alias, entry + RPK_ENTRY_FIXED_SIZE, aliasSize);
        descriptor.alias = alias;
    }
    Bound bound;
    const Bound* given = nullptr;
    if ((flags & RIF_INSTANCE) != 0) {
        const uint8_t* block = entry + RPK_ENTRY_FIXED_SIZE + aliasSize;
        bound.mode = BOUND_AABB;
        bound.center = {sys_read_f32le(block), sys_read_f32le(block + 4),
                        sys_read_f32le(block + 8)};
        bound.extent = {sys_read_f32le(block + 12), sys_read_f32le(block + 16),
                        sys_read_f32le(block + 20)};
        given = &bound;
    }
    Resource* record = res_engine.createChild(id, parentId, descriptor, given, 0, parent);
    if (out != nullptr) {
        *out = record;
    }
    return size;
}
