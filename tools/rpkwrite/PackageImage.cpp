/*
 * Measures everything first, then fills one zeroed buffer. Entries are grouped by the game object
 * that holds them, which gives the size of each data block, the start of the data area and the
 * total to check against the format's limit. Data offsets are assigned to all entries before any
 * is written, because a holder lists members whose blocks lie further on. Name lengths and holders
 * are not checked again here, so the manifest must have passed the reader.
 */
#include "tools/rpkwrite/PackageImage.h"

#include "platform/sys_byteorder.h"

#include <cstring>
#include <unordered_map>

namespace {

constexpr std::size_t HEADER_SIZE = 16;
constexpr std::size_t DEPENDENCY_SIZE = 64;
constexpr std::size_t DEPENDENCY_NAME_OFFSET = 4;
constexpr std::size_t DIRECTORY_HEADER_SIZE = 16;
// Two id words, type and flag bytes, four spare bytes at 10 to 13, data offset and size, and the
// alias length byte: 4 + 4 + 1 + 1 + 4 + 4 + 4 + 1 = 23.
constexpr std::size_t ENTRY_FIXED_SIZE = 23;
// Only the first 24 bytes are filled, with six floats; the rest keeps the zeros of the buffer.
constexpr std::size_t BOUNDS_SIZE = 48;
constexpr std::uint32_t INSTANCE_FLAG = 1;
constexpr std::uint64_t MAX_FILE_SIZE = 0xFFFFFFFFull;

std::size_t alias_field_size(const ManifestEntry& entry) {
    // An unnamed entry has no alias field at all, not even a NUL.
    return entry.name.empty() ? 0 : entry.name.size() + 1;
}

// Has to match what write_entry lays down, since callers advance by this amount. An instance entry
// named "ab" takes 23 + 3 + 48 = 74 bytes.
std::size_t entry_size(const ManifestEntry& entry) {
    return ENTRY_FIXED_SIZE + alias_field_size(entry) +
           ((entry.flags & INSTANCE_FLAG) ? BOUNDS_SIZE : 0);
}

std::uint32_t u32(std::size_t value) {
    // Loses nothing for sizes and offsets inside the image, because the total is checked against
    // 32 bits before any are written.
    return static_cast<std::uint32_t>(value);
}

// The directory entry of entry whose data block starts at dataOffset.
void write_entry(std::uint8_t* at, const ManifestEntry& entry, std::size_t dataSize,
                 std::size_t dataOffset) {
    sys_write_u32le(at, entry.parent);
    sys_write_u32le(at + 4, entry.id);
    at[8] = static_cast<std::uint8_t>(entry.type);
    at[9] = static_cast<std::uint8_t>(entry.flags);
    sys_write_u32le(at + 14, dataSize == 0 ? 0 : u32(dataOffset));
    sys_write_u32le(at + 18, u32(dataSize));
    std::size_t aliasSize = alias_field_size(entry);
    at[22] = static_cast<std::uint8_t>(aliasSize);
    // The NUL is not copied; it is the zero already in the buffer.
    std::memcpy(at + ENTRY_FIXED_SIZE, entry.name.data(), entry.name.size());
    if (entry.flags & INSTANCE_FLAG) {
        std::uint8_t* bounds = at + ENTRY_FIXED_SIZE + aliasSize;
        for (int i = 0; i < 6; ++i)
            sys_write_f32le(bounds + 4 * i, entry.bounds[i]);
    }
}

} // namespace

int rpk_package_image(const Manifest& manifest, std::vector<std::uint8_t>* image,
                      std::string* message) {
    // Entries in a game object's block: by holder, in manifest order. A
    // holder's block is its resource count, its child count and child
    // entries, then the rest of its object block.
    std::unordered_map<std::uint32_t, std::vector<const ManifestEntry*>> children;
    std::unordered_map<std::uint32_t, std::size_t> childBytes;
    for (const ManifestEntry& entry : manifest.entries) {
        if (entry.in != 0) {
            children[entry.in].push_back(&entry);
            // Counts only the member's directory-style entry. Its data block lies in the common
            // data area like any other.
            childBytes[entry.in] += entry_size(entry);
        }
    }
    // The size of the block as written: the entry's own data plus the entries of its members.
    auto dataSizeOf = [&](const ManifestEntry& entry) {
        auto found = childBytes.find(entry.id);
        return entry.data.size() + (found == childBytes.end() ? 0 : found->second);
    };

    std::size_t directoryStart =
        HEADER_SIZE + DEPENDENCY_SIZE * manifest.dependencies.size() + DIRECTORY_HEADER_SIZE;
    std::size_t directorySize = 0;
    std::size_t directoryCount = 0;
    std::uint64_t dataSize = 0;
    for (const ManifestEntry& entry : manifest.entries) {
        if (entry.in == 0) {
            directorySize += entry_size(entry);
            ++directoryCount;
        }
        dataSize += dataSizeOf(entry);
    }
    std::size_t dataStart = directoryStart + directorySize;
    // Tested before the allocation, and it is what makes the later narrowing to 32 bits exact.
    if (dataStart + dataSize > MAX_FILE_SIZE) {
        *message = "the package would be over 4 GiB";
        return -1;
    }
    image->assign(dataStart + dataSize, 0);
    std::uint8_t* bytes = image->data();

    std::memcpy(bytes, "RPAK\0\2\0\0", 8);
    sys_write_u32le(bytes + 8, u32(manifest.dependencies.size()));
    sys_write_u32le(bytes + 12, 0);
    std::uint8_t* record = bytes + HEADER_SIZE;
    for (const std::string& name : manifest.dependencies) {
        // First and last words stay 0; the name keeps its NUL inside 56 bytes.
        std::memcpy(record + DEPENDENCY_NAME_OFFSET, name.data(), name.size());
        // After the last dependency this points at the directory header, which is written next.
        record += DEPENDENCY_SIZE;
    }
    sys_write_u32le(record, u32(directorySize));
    sys_write_u32le(record + 4, u32(directoryCount));

    // Every entry's data block, in manifest order.
    std::unordered_map<std::uint32_t, std::size_t> offsets;
    std::size_t dataOffset = dataStart;
    // Must walk the entries with the same sizes as the total above, or blocks would overlap or run
    // past the end.
    for (const ManifestEntry& entry : manifest.entries) {
        offsets[entry.id] = dataOffset;
        dataOffset += dataSizeOf(entry);
    }
    std::uint8_t* at = bytes + directoryStart;
    for (const ManifestEntry& entry : manifest.entries) {
        const std::size_t size = dataSizeOf(entry);
        const std::size_t offset = offsets[entry.id];
        // A held entry is skipped here and written inside its holder's block instead; its data is
        // still copied below.
        if (entry.in == 0) {
            write_entry(at, entry, size, offset);
            at += entry_size(entry);
        }
        auto held = children.find(entry.id);
        if (held == children.end()) {
            if (!entry.data.empty())
                std::memcpy(bytes + offset, entry.data.data(), entry.data.size());
            continue;
        }
        // The object block's first two words are its resource and child
        // counts (both 0 as parsed); the children go between them and the rest.
        std::uint8_t* block = bytes + offset;
        std::memcpy(block, entry.data.data(), 8);
        sys_write_u32le(block + 4, u32(held->second.size()));
        std::uint8_t* child = block + 8;
        for (const ManifestEntry* member : held->second) {
            // The member's size includes members of its own, so game objects can be nested.
            write_entry(child, *member, dataSizeOf(*member), offsets[member->id]);
            child += entry_size(*member);
        }
        // For a 28-byte object block with one unnamed child without bounds, the counts fill bytes
        // 0 to 7, the child 8 to 30 and the remaining 20 bytes 31 to 50, 51 in all.
        std::memcpy(child, entry.data.data() + 8, entry.data.size() - 8);
    }
    return 0;
}
