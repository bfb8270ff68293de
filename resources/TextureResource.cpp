/*
 * Ties a texture record to the renderer's texture object through the function pointers of
 * res_services, each of which may be null. The first load reads the description, opens a chunk
 * stream on the image file and creates the texture object; later loads ask the renderer for a
 * detail level. What this gains is held by the data object, whose drop releases it for unload, for
 * destruction and before a newly named file is opened.
 */
#include "resources/TextureResource.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/ChunkStream.h"
#include "resources/ResourceDescription.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceServices.h"
#include "resources/res_types.h"

#include <cstring>
#include <new>

namespace {

constexpr int kChunkSize = 64 * 1024;
constexpr float kLoadEverything = 1000.0f;
constexpr int kKindWhole = 16;

float clamped(float value) {
    // The negated test also turns NaN into 0; a plain value < 0 would let it through.
    if (!(value >= 0.0f)) {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

} // namespace

int res_texture_kind(const char* name) {
    // Null counts as length 0, so a name too short for the three-letter read below takes the
    // default kind.
    int length = name != nullptr ? sys_strlen(name) : 0;
    if (length < 3) {
        return kKindWhole;
    }
    // Only the letters count, not a dot before them: "wall.ITX" and "wallitx" both give 17.
    char last[4] = {name[length - 3], name[length - 2], name[length - 1], 0};
    sys_strlwr(last);
    if (sys_strcmp_case(last, "itx", false) == 0) {
        return 17;
    }
    return sys_strcmp_case(last, "ptx", false) == 0 ? 18 : kKindWhole;
}

TextureData::~TextureData() {
    drop();
}

int TextureData::copyTo(ResourceData* target) {
    if (texture == nullptr) {
        return 0;
    }
    // The cast is unchecked, so target must be a TextureData. Dropping first releases what it held
    // before its pointers are replaced; the copy ends up with no stream and no source name.
    auto* copy = static_cast<TextureData*>(target);
    copy->drop();
    copy->word = word;
    copy->flags = flags;
    copy->texture =
        res_services.cloneTexture != nullptr ? res_services.cloneTexture(texture) : nullptr;
    return 1;
}

int TextureData::saveBackup() {
    if (texture == nullptr) {
        return 0;
    }
    if (backup == nullptr && res_services.cloneTexture != nullptr) {
        backup = res_services.cloneTexture(texture);
    }
    if (backup == nullptr) {
        return 0;
    }
    // The backup is a render target only between the two switches. A refused switch skips the copy
    // and the result is still 1, which tells that a backup exists, not that it was refreshed.
    if (res_services.switchTextureTarget != nullptr &&
        res_services.switchTextureTarget(backup, 1) != 0) {
        if (res_services.copyTexture != nullptr) {
            res_services.copyTexture(backup, texture);
        }
        res_services.switchTextureTarget(backup, 0);
    }
    return 1;
}

void TextureData::restoreBackup(int free) {
    if (texture == nullptr || backup == nullptr || res_services.switchTextureTarget == nullptr) {
        return;
    }
    if (res_services.switchTextureTarget(backup, 1) != 0) {
        if (res_services.copyTexture != nullptr) {
            res_services.copyTexture(texture, backup);
        }
        res_services.switchTextureTarget(backup, 0);
    }
    // Reached after a refused switch too: with free set the backup goes whether or not it was
    // copied back.
    if (free != 0) {
        if (res_services.deleteTexture != nullptr) {
            res_services.deleteTexture(backup);
        }
        backup = nullptr;
    }
}

// Each pointer is cleared so that a repeated call finds nothing to delete twice. That happens
// regularly: the record's destructor drops the data, and the data's own destructor does so again.
void TextureData::drop() {
    if (res_services.deleteTexture != nullptr) {
        if (texture != nullptr) {
            res_services.deleteTexture(texture);
        }
        if (backup != nullptr) {
            res_services.deleteTexture(backup);
        }
    }
    texture = nullptr;
    backup = nullptr;
    if (stream != nullptr) {
        stream->stop();
        stream->close();
        delete stream;
        stream = nullptr;
    }
    sys_free(sourceName);
    sourceName = nullptr;
}

TextureResource::TextureResource(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}

TextureResource::~TextureResource() {
    data.drop();
}

// With lodAmp 0.5 and lodBias 0.25 a request of 1.0 maps to 0.75; results outside 0 to 1 are
// clamped.
float TextureResource::mapped(float value) const {
    return clamped(data.lodAmp * value + data.lodBias);
}

float TextureResource::nextLevelDetail() {
    if (data.texture == nullptr || res_services.textureNextLevelDetail == nullptr) {
        return 0.0f;
    }
    return res_services.textureNextLevelDetail(data.texture);
}

void TextureResource::requestDetail(float value) {
    // One call goes only part of the way. At detail 0.5 a target of 1.0 gives a = 0.5 and passes
    // on 0.5 + 0.5 * 0.55 * 0.1 = 0.5275; a target of 0 gives a = -0.5 and passes on 0.5 * 0.85 =
    // 0.425.
    const float target = mapped(value);
    const float d = detail;
    const float a = target - d;
    // A rising request closes a tenth of the gap (less near full detail); a
    // falling one scales the detail by 1 + 0.3 a.
    Resource::requestDetail(a >= 0.0f ? d + a * (1.0f - 0.9f * d) * 0.1f : d * (0.3f * a + 1.0f));
}

// A key missing from the description leaves its field as it was, even from an earlier load,
// because drop resets the pointers but not the flags or the level-of-detail factors.
void TextureResource::readDescription(const void* bytes) {
    char file[RES_WORD_SIZE] = {};
    bool named = false;
    ResourceDescription::forEachKey(bytes, dataLength, [&](const char* line, char* key) {
        if (ResourceDescription::isKey(key, "flags")) {
            sys_sscanf(line, "%*s %d", &data.flags);
        } else if (ResourceDescription::isKey(key, "sourcefile")) {
            named = sys_sscanf(line, "%*s %s", file) >= 2 && file[0] != 0;
        } else if (ResourceDescription::isKey(key, "lod_bias")) {
            sys_sscanf(line, "%*s %f", &data.lodBias);
        } else if (ResourceDescription::isKey(key, "lod_amp")) {
            sys_sscanf(line, "%*s %f", &data.lodAmp);
        }
    });
    if (!named) {
        return;
    }
    data.drop();
    int size = sys_strlen(file) + 1;
    data.sourceName = static_cast<char*>(sys_alloc(size));
    if (data.sourceName != nullptr) {
        std::memcpy(data.sourceName, file, static_cast<std::size_t>(size));
    }
    // With nothrow a failed allocation gives null and ends like a file that cannot be opened: no
    // stream and no texture object.
    data.stream = new (std::nothrow) ChunkStream();
    if (data.stream != nullptr && data.stream->open(file, kChunkSize, 0, 0) != 0) {
        // The description is fully read by now, so a "flags" line below "sourcefile" still reaches
        // the new texture.
        if (res_services.createTexture != nullptr) {
            data.texture = res_services.createTexture(res_texture_kind(file), data.flags);
        }
        return;
    }
    // A missing file: no stream, so the texture is never marked failed; it
    // stays loaded at detail 0.
    delete data.stream;
    data.stream = nullptr;
}

float TextureResource::load(const void* bytes, float value) {
    // An exact comparison: just the value 1000 stored as the requested detail asks for the whole
    // texture at once.
    const bool everything = requestedDetail == kLoadEverything;
    if (!isLoaded()) {
        readDescription(bytes);
        setLoaded(1);
        // An ordinary first load stops here at detail 0 with the file opened, and levels come with
        // later loads. A request for everything goes on in the same call.
        if (!everything) {
            detail = 0.0f;
            return 0.0f;
        }
    }
    if (data.texture == nullptr || res_services.requestTextureDetail == nullptr) {
        detail = 0.0f;
        return 0.0f;
    }
    // The full request bypasses the mapping: with lodAmp 0.5 it still asks for 1.0, not 0.5.
    detail = everything ? res_services.requestTextureDetail(data.texture, data.sourceName, 1.0f, 0)
                        : res_services.requestTextureDetail(data.texture, data.sourceName,
                                                            mapped(value), 1);
    return detail;
}

int TextureResource::unload(int mode) {
    if (!isLoaded()) {
        return 0;
    }
    // The result 1 means the record was kept, with its texture and its loaded state untouched.
    if (keepsUnreproducable(mode)) {
        return 1;
    }
    data.drop();
    detail = 0.0f;
    setLoaded(0);
    return 0;
}

Resource* res_make_texture(const ResourceDescriptor& descriptor, const Bound* bound,
                           uint32_t extra) {
    (void)bound;
    (void)extra;
    return new TextureResource(descriptor);
}

TextureData* res_acquire_texture(ResourceRef& handle) {
    ResourceData* data = handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    auto* record = dynamic_cast<TextureResource*>(handle.target());
    // Comparing addresses settles the type without casting the acquired data: it is accepted only
    // if it is the data member of the very record the handle names.
    return data != nullptr && record != nullptr && data == &record->data ? &record->data : nullptr;
}
