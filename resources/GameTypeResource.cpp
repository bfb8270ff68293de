/*
 * Reads a game type's data, a mix of tagged binary chunks and text lines, into a native type, a
 * script class and a description. The load detail decides how much happens: descriptions and
 * chunks are handled at any detail, script and native lines only above 0.5, and a native type is
 * loaded only above 0.9. Both ways of naming a native type end in createNativeType, where a later
 * one replaces an earlier one. Unloading frees the native type before the descriptor text it
 * reads.
 */
#include "resources/GameTypeResource.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceServices.h"
#include "resources/res_data_line.h"

#include <cstring>

namespace {

constexpr uint8_t kClassTag[4] = {'K', 'C', 'L', 'A'};
constexpr uint8_t kConfigTag[4] = {'K', 'C', 'F', 'G'};

// Puts a little-endian number together byte by byte, so p needs no alignment: 10 01 00 00 (hex)
// gives 0x110, which is 272.
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

char* copy_text(const char* text) {
    int n = sys_strlen(text);
    char* copy = static_cast<char*>(sys_alloc(n + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, static_cast<size_t>(n) + 1);
    }
    return copy;
}

// The text after the line's first word and the word after it.
const char* after_words(const char* line, int words) {
    // The result keeps the blank in front of the rest: "native Door 1 2" with two words gives " 1
    // 2". A line with fewer words gives its end, never a position past the NUL.
    const char* p = line;
    for (int i = 0; i < words; ++i) {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        while (*p != 0 && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            ++p;
        }
    }
    return p;
}

} // namespace

GameTypeResource::GameTypeResource(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}

GameTypeResource::~GameTypeResource() {
    GameTypeResource::unload(1);
}

float GameTypeResource::load(const void* bytes, float value) {
    if (isLoaded()) {
        detail = 1.0f;
        return detail;
    }
    if (bytes != nullptr) {
        parse(static_cast<const uint8_t*>(bytes), dataLength, value);
    }
    // Set even without data, so the record counts as loaded with detail 0.0.
    setLoaded(1);
    detail = bytes != nullptr ? 1.0f : 0.0f;
    return detail;
}

// The mode plays no part: a game type never refuses to unload.
int GameTypeResource::unload(int mode) {
    (void)mode;
    if (!isLoaded()) {
        return 0;
    }
    // The type reads its descriptor from the copy, so the copy goes after it.
    dropNativeType();
    dropDescriptorCopy();
    data.scriptClass = nullptr;
    sys_free(data.description);
    data.description = nullptr;
    setLoaded(0);
    return 0;
}

void GameTypeResource::dropNativeType() {
    if (data.nativeType == nullptr) {
        return;
    }
    if (res_services.unloadNativeType != nullptr) {
        res_services.unloadNativeType(data.nativeType);
    }
    if (res_services.deleteNativeType != nullptr) {
        res_services.deleteNativeType(data.nativeType);
    }
    data.nativeType = nullptr;
}

void GameTypeResource::dropDescriptorCopy() {
    if (data.descriptorCopy != nullptr) {
        // The token is dropped while the text it stands for still exists, and only then is the
        // text freed.
        sys_token_drop(data.descriptorCopy);
        sys_free(data.descriptorCopy);
        data.descriptorCopy = nullptr;
        data.descriptorToken = 0;
    }
}

void GameTypeResource::parse(const uint8_t* bytes, uint32_t length, float value) {
    uint32_t at = 0;
    char line[RES_TEXT_LINE_SIZE];
    while (at < length) {
        uint32_t left = length - at;
        // At least 8 bytes, tag and size, must remain for a chunk; this also keeps left - 8 below
        // from wrapping. A shorter rest is read as text.
        bool classChunk = left >= 8 && std::memcmp(bytes + at, kClassTag, 4) == 0;
        bool configChunk = left >= 8 && std::memcmp(bytes + at, kConfigTag, 4) == 0;
        if (classChunk || configChunk) {
            uint32_t size = read_u32(bytes + at + 4);
            // A chunk that claims more than the data holds ends the walk:
            // nothing past it can be placed.
            if (size > left - 8) {
                return;
            }
            const uint8_t* body = bytes + at + 8;
            if (classChunk) {
                if (res_services.addClass != nullptr) {
                    data.scriptClass = res_services.addClass(body, static_cast<int>(size));
                }
            } else {
                createFromDescriptor(body, size, value);
            }
            // A chunk with size 20 at offset 0 has its body at 8 and is followed by the next item
            // at 28, with no padding between.
            at += 8 + size;
            continue;
        }
        res_data_line(bytes, length, &at, line, RES_TEXT_LINE_SIZE);
        parseLine(line, value);
    }
}

void GameTypeResource::parseLine(const char* line, float value) {
    char key[RES_TEXT_WORD_SIZE];
    if (!res_line_key(line, key)) {
        return;
    }
    if (sys_strcmp_case(key, "description", true) == 0) {
        char text[RES_TEXT_LINE_SIZE];
        sys_strncpy(text, after_words(line, 1), RES_TEXT_LINE_SIZE);
        res_cut_line_end(text);
        // The last description line wins; the earlier text is freed first. If the copy cannot be
        // allocated, the description is null.
        sys_free(data.description);
        data.description = copy_text(text);
        return;
    }
    // Below this point a line creates things, so a load at low detail stops here with just the
    // description.
    if (value <= 0.5f) {
        return;
    }
    char word[RES_TEXT_WORD_SIZE];
    if (sys_strcmp_case(key, "script", true) == 0) {
        if (sys_sscanf(line, "%*s %s", word) == 2 && word[0] != 0) {
            addScriptFile(word);
        }
    } else if (sys_strcmp_case(key, "native", true) == 0) {
        if (sys_sscanf(line, "%*s %s", word) == 2 && word[0] != 0) {
            char arguments[RES_TEXT_LINE_SIZE];
            sys_strncpy(arguments, after_words(line, 2), RES_TEXT_LINE_SIZE);
            res_cut_line_end(arguments);
            createNativeType(word, arguments, value);
        }
    }
}

void GameTypeResource::addScriptFile(const char* file) {
    const char* dot = sys_strchr(file, '.');
    if (dot == nullptr) {
        return;
    }
    char name[RES_TEXT_WORD_SIZE];
    // The count includes the terminator: for "door.bin" the dot is at 4, and a count of 5 copies
    // "door" and its NUL. A name with several dots is cut at the first.
    sys_strncpy(name, file, static_cast<int>(dot - file) + 1);
    if (res_services.compileSource != nullptr) {
        res_services.compileSource(name);
    }
    void* bytes = nullptr;
    int size = sys_file_read_all(file, &bytes);
    if (bytes != nullptr && size >= 0 && res_services.addClass != nullptr) {
        data.scriptClass = res_services.addClass(static_cast<const uint8_t*>(bytes), size);
    }
    // The file's bytes are freed as soon as addClass returns, so the class must not depend on this
    // buffer.
    sys_free(bytes);
}

void GameTypeResource::createNativeType(const char* name, const char* arguments, float value) {
    if (res_services.createNativeType == nullptr) {
        return;
    }
    // The new type is made while the old one still exists, so an unknown name leaves the old one
    // in place, and a success always gives a different pointer, which createFromDescriptor relies
    // on to tell the two apart.
    GameType* type = res_services.createNativeType(name, arguments, this);
    if (type == nullptr) {
        return;
    }
    // A second native type replaces the first.
    dropNativeType();
    data.nativeType = type;
    if (value > 0.9f && res_services.loadNativeType != nullptr) {
        res_services.loadNativeType(type);
    }
}

void GameTypeResource::createFromDescriptor(const uint8_t* text, uint32_t size, float value) {
    // The name ends at its first NUL or blank; one separator byte follows it.
    uint32_t nameLength = 0;
    while (nameLength < size && text[nameLength] != 0 && text[nameLength] != ' ' &&
           text[nameLength] != '\t' && text[nameLength] != '\r' && text[nameLength] != '\n') {
        ++nameLength;
    }
    if (nameLength == 0 || nameLength >= RES_TEXT_WORD_SIZE) {
        return;
    }
    char name[RES_TEXT_WORD_SIZE];
    std::memcpy(name, text, nameLength);
    name[nameLength] = 0;
    // For "Door", a NUL and "speed 5", 12 bytes in all, the name takes 4, the text starts at 5 and
    // 7 bytes are copied. A name that fills the chunk gives an empty text.
    uint32_t start = nameLength + 1 < size ? nameLength + 1 : size;
    uint32_t copyLength = size - start;
    char* copy = static_cast<char*>(sys_alloc(static_cast<int>(copyLength) + 1));
    if (copy == nullptr) {
        return;
    }
    std::memcpy(copy, text + start, copyLength);
    copy[copyLength] = 0;
    // The token must exist before the type is created, because the type learns of its descriptor
    // only through the arguments: token 3 and 7 bytes give "- 3 7".
    int token = sys_token_of(copy, TOKEN_TEXT);
    char arguments[64];
    sys_sprintf(arguments, "- %d %d", token, static_cast<int>(copyLength));
    GameType* before = data.nativeType;
    createNativeType(name, arguments, value);
    if (data.nativeType == before) {
        // Unknown name: nothing reads the copy.
        sys_token_drop(copy);
        sys_free(copy);
        return;
    }
    // The type this one replaced, which read the previous copy, is gone.
    dropDescriptorCopy();
    // Stored only after the old copy is dropped, since dropDescriptorCopy clears both fields.
    data.descriptorCopy = copy;
    data.descriptorToken = token;
}

Resource* res_make_game_type(const ResourceDescriptor& descriptor, const Bound* bound,
                             uint32_t extra) {
    (void)bound;
    (void)extra;
    return new GameTypeResource(descriptor);
}
