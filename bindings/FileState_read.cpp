// The reading half of a save file: the trailer's meshes, textures and
// packages brought back, and the body's values read in order.
#include "bindings/FileState.h"

#include "bindings/SaveTrailer.h"
#include "bindings/bind_conventions.h"
#include "bindings/bind_data_name.h"
#include "bindings/bind_resource_ref.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/res_create.h"

#include <cstring>

// Opening reads the trailer first and fills both tables from it, so that readResourceId can turn
// the ids in the body into current ones. The body is then read through readBody, which advances
// bodyPosition and stops at bodyBytes. Values carry no type mark, so they have to be read in the
// order in which they were written. A failed read moves the position to the body's end.
int FileState::openRead(ResourceRef& textureParent, ResourceRef& meshParent) {
    handle = sys_file_open_read(fileName);
    if (handle == 0) {
        return 0;
    }
    SaveTrailer trailer;
    if (save_trailer_read(handle, sys_file_size(handle), &trailer) != 0) {
        sys_file_close(handle);
        handle = 0;
        return 0;
    }
    bodyBytes = trailer.bodyLength;
    bodyPosition = 0;
    char side[2 * (FILE_STATE_NAME_MAX + 1)];
    for (const SaveTrailerRecord& record : trailer.records) {
        auto entry = std::make_unique<SaveRuntimeEntry>();
        entry->number = record.number;
        entry->type = record.type;
        sideName(record.number, side, sizeof(side));
        if (record.type == SAVE_RECORD_MESH) {
            entry->resource.bind(res_create_mesh(meshParent, side));
        } else if (record.type == SAVE_RECORD_TEXTURE) {
            char* description = nullptr;
            int length = 0;
            if (record.descriptionLength > 0) {
                length = record.descriptionLength;
                // The trailer is a local and its bytes go when this function returns, so the
                // texture is given a block of its own, which is not freed here.
                description = static_cast<char*>(sys_alloc(length));
                if (description != nullptr) {
                    std::memcpy(description, trailer.bytes.data() + record.descriptionAt,
                                static_cast<std::size_t>(length));
                }
            } else {
                // The writer stored no description, so one is made from the side file.
                length = bind_texture_description(side, 1, &description);
            }
            if (description != nullptr) {
                entry->resource.bind(res_create_texture(textureParent, description,
                                                        static_cast<std::uint32_t>(length)));
            }
        }
        // Added even when nothing could be recreated: its number then reads as an empty resource's
        // id, 0, instead of ending in the fatal error.
        runtimeTable.push_back(std::move(entry));
    }
    // A package name that would leave the data folder names no package here.
    for (const SaveTrailerPackage& package : trailer.packages) {
        SavePackageEntry entry;
        entry.savedIndex = package.savedIndex;
        std::memcpy(entry.name, package.name, sizeof(entry.name));
        // The entry is kept without a package too, and ids that refer to it read as 0.
        entry.currentIndex =
            bind_is_data_name(entry.name) ? res_engine.registerPackage(entry.name) : RES_NO_PACKAGE;
        packageTable.push_back(entry);
    }
    return 1;
}

bool FileState::readBody(void* target, int length) {
    if (handle == 0 || mode != FILE_STATE_READ) {
        return false;
    }
    // Several states may share one cached handle of a file: seek every time.
    if (length > bodyBytes - bodyPosition ||
        sys_file_seek(handle, SAVE_HEADER_SIZE + bodyPosition) < 0 ||
        (length > 0 && sys_file_read(handle, target, length) != length)) {
        // Later reads then fail as well, rather than picking up values from a wrong place: with 10
        // body bytes and position 8, a 4-byte read fails and leaves the position at 10.
        bodyPosition = bodyBytes;
        return false;
    }
    bodyPosition += length;
    return true;
}

std::uint32_t FileState::readValue() {
    std::uint8_t word[4];
    // A failed read looks the same as a stored 0.
    return readBody(word, 4) ? sys_read_u32le(word) : 0;
}

bool FileState::readString(const char** text, int* length) {
    std::uint8_t word[4];
    if (!readBody(word, 4)) {
        return false;
    }
    const std::uint32_t size = sys_read_u32le(word);
    // Compared unsigned, before the cast to int, so a huge length such as 0xFFFFFFFF is refused
    // instead of turning negative.
    if (size > static_cast<std::uint32_t>(bodyBytes - bodyPosition)) {
        bodyPosition = bodyBytes;
        return false;
    }
    // The extra zero byte ends the text even if the stored bytes hold no zero. The length handed
    // back stops at the first zero, so a stored 4 for "abc" comes back as 3.
    stringBuffer.assign(size + 1, 0);
    if (!readBody(stringBuffer.data(), static_cast<int>(size))) {
        return false;
    }
    *text = stringBuffer.data();
    *length = static_cast<int>(std::strlen(stringBuffer.data()));
    return true;
}

std::uint32_t FileState::readResourceId() {
    if (handle == 0 || mode != FILE_STATE_READ) {
        return 0;
    }
    const std::uint32_t value = readValue();
    if (value == 0) {
        return 0;
    }
    // Package ids have a saved index of at least 1 in the high half, and run-time numbers lie
    // below 0x10000. If saved index 3 now has engine index 5, 0x30042 becomes 0x50042.
    if (value >= 0x10000u && !res_is_runtime_id(value)) {
        for (const SavePackageEntry& entry : packageTable) {
            if (entry.savedIndex == value >> 16) {
                if (entry.currentIndex == RES_NO_PACKAGE) {
                    return 0;
                }
                return entry.currentIndex << 16 | (value & 0xFFFFu);
            }
        }
        return 0;
    }
    for (const auto& entry : runtimeTable) {
        // Only the low halves are compared, so a value in the run-time id range is also looked up
        // by its low 16 bits.
        if ((entry->number & 0xFFFFu) == (value & 0xFFFFu)) {
            return entry->resource.id();
        }
    }
    bind_fatal("ERROR! Unsaved resource!");
    return 0;
}
