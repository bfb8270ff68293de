// The writing half of a save file and the life of its state: the header, the
// body's values and the trailer with the side files of run-time resources.
#include "bindings/FileState.h"

#include "bindings/SaveTrailer.h"
#include "bindings/bind_conventions.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_file.h"
#include "platform/sys_path.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/res_types.h"

#include <cstring>

namespace {

// Values go to the file as they are written, while the tables collect the packages and run-time
// resources that the saved ids refer to. Numbers are given out from 1 at first use, so the tables
// are complete only when the body ends, and close then writes them behind it as the trailer. The
// trailer ends with its own length, which lets a reader find its start from the end of the file.
// Opening for reading hands over to openRead, but both modes share close, which also resets the
// state.
const std::uint8_t kHeader[SAVE_HEADER_SIZE] = {'S', 'D', 'A', 'T', 0, 1, 2, 0};

// Appends value low byte first whatever the host's byte order: 258 becomes 02 01 00 00.
void put_word(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    std::uint8_t word[4];
    sys_write_u32le(word, value);
    bytes.insert(bytes.end(), word, word + 4);
}

// Whether a texture description names a source file under "save/" (letter
// case ignored, '\' read as '/'): such a file is a side file of a save, which
// the next save of that name overwrites, so the texture is exported again.
bool names_save_file(const std::uint8_t* description, std::uint32_t length) {
    static const char kSource[] = "sourcefile ";
    // The keyword with its space is 11 characters, so a description under 16 bytes cannot hold the
    // folder as well. The keyword must match in case; only the folder's case is ignored.
    const std::uint32_t prefix = sizeof(kSource) - 1;
    if (length < prefix + 5 || std::memcmp(description, kSource, prefix) != 0) {
        return false;
    }
    // The zeroed sixth byte ends the copied text, as the description goes on after the folder.
    char folder[6] = {};
    std::memcpy(folder, description + prefix, 5);
    return sys_path_same_ignoring_case(folder, "save/");
}

} // namespace

FileState::~FileState() {
    close();
}

int FileState::open(const char* name, int openMode, ResourceRef& textureParent,
                    ResourceRef& meshParent) {
    // Must come before mode and fileName change: closing a file open for writing still uses both,
    // to decide on the trailer and to name its side files.
    close();
    if (name == nullptr || std::strlen(name) > static_cast<std::size_t>(FILE_STATE_NAME_MAX)) {
        return 0;
    }
    mode = openMode;
    sys_strncpy(fileName, name, sizeof(fileName));
    if (mode == FILE_STATE_WRITE) {
        handle = sys_file_open_write(fileName);
        if (handle != 0 && sys_file_write(handle, kHeader, SAVE_HEADER_SIZE) != SAVE_HEADER_SIZE) {
            // Closed directly, because close would append a trailer to a file without a whole
            // header.
            sys_file_close(handle);
            handle = 0;
        }
        return handle != 0 ? 1 : 0;
    }
    return openRead(textureParent, meshParent);
}

void FileState::close() {
    if (handle != 0) {
        if (mode == FILE_STATE_WRITE) {
            // Needs the open handle and both filled tables, so it runs before either is given up.
            writeTrailer();
        }
        sys_file_close(handle);
        handle = 0;
    }
    packageTable.clear();
    runtimeTable.clear();
    stringBuffer.clear();
    bodyBytes = 0;
    bodyPosition = 0;
}

int FileState::writeValue(std::uint32_t value) {
    if (handle == 0 || mode != FILE_STATE_WRITE) {
        return 0;
    }
    std::uint8_t word[4];
    sys_write_u32le(word, value);
    return sys_file_write(handle, word, 4) == 4 ? 4 : 0;
}

int FileState::writeString(const char* text) {
    if (handle == 0 || mode != FILE_STATE_WRITE) {
        return 0;
    }
    const char* written = text != nullptr ? text : "";
    // The stored length counts the zero: "abc" is written as 4 and four bytes, and the result is
    // 4, without the length word. A null text gives length 1 and a single zero byte.
    const int length = static_cast<int>(std::strlen(written)) + 1;
    if (writeValue(static_cast<std::uint32_t>(length)) != 4) {
        return 0;
    }
    const int done = sys_file_write(handle, written, length);
    return done > 0 ? done : 0;
}

int FileState::writeResource(ResourceRef* resource) {
    if (handle == 0 || mode != FILE_STATE_WRITE) {
        return 0;
    }
    const std::uint32_t id = resource != nullptr ? resource->id() : 0;
    if (id == 0) {
        return writeValue(0);
    }
    if (!res_is_runtime_id(id)) {
        ResourcePackage* package = res_engine.packageOf(id);
        if (package == nullptr) {
            bind_fatal("ERROR! Unsaveable resource!");
            return 0;
        }
        // Saved indexes start at 1, so 0 can mean that the package has no entry yet.
        std::uint32_t saved = 0;
        for (const SavePackageEntry& entry : packageTable) {
            if (entry.currentIndex == package->engineIndex) {
                saved = entry.savedIndex;
                break;
            }
        }
        if (saved == 0) {
            SavePackageEntry entry;
            entry.savedIndex = static_cast<std::uint32_t>(packageTable.size()) + 1;
            entry.currentIndex = package->engineIndex;
            sys_strncpy(entry.name, package->fileName, sizeof(entry.name));
            packageTable.push_back(entry);
            saved = entry.savedIndex;
        }
        // The engine's own index may differ in the next run, so the file's index takes its place.
        // Item 0x42 of the third package used is saved as 0x30042, which readResourceId maps back.
        return writeValue(saved << 16 | (id & 0xFFFFu));
    }
    Resource* record = resource->getResource();
    if (record == nullptr || (record->type != UC_MESH && record->type != UC_TEXTURE)) {
        bind_fatal("ERROR! Unsaveable resource!");
        return 0;
    }
    // A resource written twice keeps its first number, so it gets one record and is recreated
    // once.
    for (const auto& entry : runtimeTable) {
        if (entry->resource.id() == id) {
            return writeValue(entry->number);
        }
    }
    auto entry = std::make_unique<SaveRuntimeEntry>();
    entry->number = static_cast<std::uint32_t>(runtimeTable.size()) + 1;
    entry->type = record->type;
    entry->resource.bind(record);
    // Taken out first, since entry is null after the move.
    const std::uint32_t number = entry->number;
    runtimeTable.push_back(std::move(entry));
    return writeValue(number);
}

// Number 3 of "save/a" gives "save/a.3". Writer and reader both build the name here, so they agree
// on it.
void FileState::sideName(std::uint32_t number, char* target, int size) const {
    sys_snprintf(target, size, "%s.%d", fileName, static_cast<int>(number));
}

void FileState::writeTrailer() {
    // Everything is loaded before the first side file is written: a texture may have its source in
    // a side file of this same save name, which the loop below overwrites.
    for (const auto& entry : runtimeTable) {
        entry->resource.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    }
    std::vector<std::uint8_t> trailer;
    put_word(trailer, static_cast<std::uint32_t>(runtimeTable.size()));
    char side[2 * (FILE_STATE_NAME_MAX + 1)];
    for (const auto& entry : runtimeTable) {
        put_word(trailer, entry->number);
        put_word(trailer, entry->type);
        sideName(entry->number, side, sizeof(side));
        if (entry->type == UC_MESH) {
            // A length of 0 sends the reader to the side file; meshes always go that way.
            put_word(trailer, 0);
            entry->resource.saveMesh(side);
            continue;
        }
        Resource* record = entry->resource.getResource();
        const auto* description =
            record != nullptr ? reinterpret_cast<const std::uint8_t*>(record->dataOffset) : nullptr;
        const std::uint32_t length = description != nullptr ? record->dataLength : 0;
        // A texture that its description can rebuild needs no side file. One without a
        // description, or whose source lies under "save/", is exported instead.
        if (length > 0 && !names_save_file(description, length)) {
            put_word(trailer, length);
            trailer.insert(trailer.end(), description, description + length);
        } else {
            put_word(trailer, 0);
            entry->resource.saveTexture(side);
        }
    }
    put_word(trailer, static_cast<std::uint32_t>(packageTable.size()));
    for (const SavePackageEntry& entry : packageTable) {
        const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(entry.name)) + 1;
        put_word(trailer, entry.savedIndex);
        put_word(trailer, length);
        trailer.insert(trailer.end(), entry.name, entry.name + length);
    }
    // The size is taken before this word is appended, so it does not count itself: with both
    // tables empty it is 8 and the trailer takes 12 bytes.
    put_word(trailer, static_cast<std::uint32_t>(trailer.size()));
    sys_file_write(handle, trailer.data(), static_cast<int>(trailer.size()));
}
