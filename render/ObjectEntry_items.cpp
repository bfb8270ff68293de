/*
 * Turns an updated entry into draw items, and fills them with what drawing needs. buildItems makes
 * the items from the mesh's sections and files them in the view's lists; prepare then sets their
 * matrices, marks the textures they use, acquires those textures and copies the results into the
 * items. The marking must come before the acquiring, since acquireTextures passes over textures
 * not marked in the current frame. Items hold pointers to the entry's matrices and to their
 * section's state, so both must outlive them.
 */
#include "render/CameraView.h"
#include "render/DrawItem.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/ObjectEntry.h"
#include "render/ParticleEmitter.h"
#include "render/RenderSystem.h"
#include "render/RenderTexture.h"
#include "render/rnd_settings.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/TextureResource.h"
#include "resources/world_frame_counter.h"

#include <cmath>

namespace {

// Textures a type waits for reach this average detail before its items draw.
constexpr float kWaitedDetail = 0.8f;

// The first matching flag decides, so a type with both the background and the particle flag is
// filed as background.
std::int32_t class_of(std::int32_t typeFlags) {
    if ((typeFlags & RES_OBJECT_BACKGROUND) != 0) {
        return RND_CLASS_BACKGROUND;
    }
    if ((typeFlags & RES_OBJECT_TEXT) != 0) {
        return RND_CLASS_TEXT;
    }
    if ((typeFlags & RES_OBJECT_NO_VIEW_LIST) != 0) {
        return RND_CLASS_FOUR;
    }
    if ((typeFlags & RES_OBJECT_PARTICLE) != 0) {
        return RND_CLASS_PARTICLES;
    }
    return RND_CLASS_NORMAL;
}

// A texture index of a material: none for any negative value and for one
// beyond the type's textures.
std::int32_t texture_index(std::int16_t index, std::int32_t count) {
    // With 3 textures, index 2 stays 2 while index 3 gives -1.
    return index >= 0 && index < count ? index : -1;
}

// The material's texture indices in the order of the material state's slots.
void read_texture_indices(DrawItem* item, const MeshMaterial& m, std::int32_t count) {
    item->textures[RND_SLOT_BASE] = texture_index(m.baseTexture, count);
    item->textures[RND_SLOT_SECOND] = texture_index(m.secondTexture, count);
    item->textures[RND_SLOT_THIRD] = texture_index(m.thirdTexture, count);
    item->textures[RND_SLOT_LIGHT_MAP] = texture_index(m.lightMapTexture, count);
    item->textures[RND_SLOT_GLOSS] = texture_index(m.glossTexture, count);
    item->textures[RND_SLOT_REFLECTION] = texture_index(m.reflectionTexture, count);
}

// Only built subsets count: a section whose subsets are all still pending answers false.
bool has_geometry(MeshSection* section) {
    int batch = 0;
    return CMS_Nextsubset(section, &batch, nullptr) != nullptr;
}

} // namespace

void ObjectEntry::prepareItems(CameraView* view) {
    // An entry that update left unhidden has type and mesh data, which prepare reads without a
    // check. The change flags below are cleared for hidden entries too.
    if ((flags & RND_ENTRY_HIDDEN) == 0) {
        buildItems(view);
        prepare(view);
    }
    typeChanged = 0;
    rebuildItems = 0;
    texturesChanged = 0;
}

void ObjectEntry::buildItems(CameraView* view) {
    if (meshData == nullptr || typeData == nullptr) {
        return;
    }
    const bool particles = (typeData->flags & RES_OBJECT_PARTICLE) != 0;
    // Particle items are made again on each call; other items only when a rebuild was asked for.
    if (rebuildItems == 0 && !particles) {
        return;
    }
    Mesh* geometry = meshData->mesh;
    // A skinned mesh keeps the items it has even when a rebuild was asked for.
    if (((meshData->flags & RES_MESH_SKINNED) != 0 && !items.isEmpty(1)) || geometry == nullptr) {
        return;
    }
    deleteItems();
    ParticleEmitter* emitter = instanceData != nullptr ? instanceData->emitter : nullptr;
    const std::int32_t materialClass = class_of(typeData->flags);
    for (std::uint32_t i = 0; i < geometry->sectionCount; ++i) {
        MeshSection* section = geometry->sections[i];
        // A particle entry draws only the section of its own emitter, and nothing without an
        // emitter; other entries take every section present.
        if (section == nullptr ||
            (particles && (emitter == nullptr || section != emitter->section))) {
            continue;
        }
        const std::int32_t blended =
            CMS_Isblended(section) != 0 && (typeData->flags & RES_OBJECT_NEVER_BLENDED) == 0 ? 1
                                                                                             : 0;
        auto* item = new DrawItem(this, section, materialClass, blended,
                                  materialClass == RND_CLASS_PARTICLES ? emitter : nullptr);
        item->typeId = type.id();
        item->sectionIndex = i;
        // An item sits in two lists at once: slot 1 links it to this entry, slot 0 to one of the
        // view's lists.
        items.append(1, item);
        // Only static, unblended items of the normal class go to the batch list. The others go to
        // a pair of lists per class: class value c uses list 2c unblended and 2c + 1 blended.
        if ((flags & RND_ENTRY_STATIC) != 0 && materialClass == RND_CLASS_NORMAL && blended == 0) {
            view->batchLists[0].append(0, item);
        } else {
            view->drawLists[materialClass * 2 + blended].append(0, item);
        }
    }
}

void ObjectEntry::prepare(CameraView* view) {
    (void)view;
    const Matrix4& identity = rnd_system.identity();
    for (DualListNode* node = items.first(1); node != nullptr; node = node->next(1)) {
        auto* item = static_cast<DrawItem*>(node);
        const MeshMaterial& material = item->section->material;
        // Bones and texture indices are read from the material once per item; a rebuilt item reads
        // them afresh.
        if ((item->flags & RND_ITEM_BONES_READ) == 0) {
            for (int b = 0; b < 3; ++b) {
                item->bones[b] = material.bones[b];
            }
            item->bones[3] = -1;
            read_texture_indices(item, material, textureCount);
            item->flags |= RND_ITEM_BONES_READ | RND_ITEM_TEXTURES_READ;
        }
        // Only indices below the entry's bone matrices name a matrix; a
        // section naming none is drawn with bone matrix 0.
        int count = 0;
        // Set again on each pass, because updateMatrices may have replaced the matrix array since
        // the last one. Slots without a bone stay identity.
        for (int b = 0; b < RND_ITEM_BONES; ++b) {
            item->skin[b] = &identity;
        }
        // Valid bones are packed to the front: with 4 matrices, bones -1, 2 and 7 give skin[0] =
        // matrix 2 and a count of 1.
        for (int b = 0; b < RND_ITEM_BONES - 1; ++b) {
            if (item->bones[b] >= 0 && item->bones[b] < matrixCount) {
                item->skin[count++] = &boneMatrices[item->bones[b]];
            }
        }
        if (count == 0) {
            item->skin[0] = &boneMatrices[0];
            count = 1;
        }
        item->matrixCount = count;
        item->base = &world;
        // An item without built geometry does not mark its textures, so it causes no texture
        // requests.
        if (has_geometry(item->section)) {
            preparedFrame = world_frame_counter;
            for (std::int32_t index : item->textures) {
                if (index >= 0 && index < textureCount) {
                    textures[index].usedFrame = world_frame_counter;
                }
            }
        }
    }
    if ((meshData->flags & RES_MESH_SKINNED) != 0) {
        weight = 1.0f;
    }
    float average = 0.0f;
    // Below the waited average the items go and the mesh is let go, so the next update acquires it
    // and asks for a rebuild. The item loop below then finds nothing to do.
    if ((typeData->flags & RES_OBJECT_WAIT_FOR_TEXTURES) != 0) {
        average = acquireTextures(1.0f);
        if (average < kWaitedDetail) {
            deleteItems();
            mesh.release();
            meshData = nullptr;
        }
    } else {
        // The square root asks for more detail than the weight itself: with a setting of 1, a
        // weight of 0.25 asks for 0.5. A negative weight counts as 0, and the result is capped at
        // 1.
        float detail = std::sqrt(weight > 0.0f ? weight : 0.0f) * rnd_texture_detail;
        average = acquireTextures(detail < 1.0f ? detail : 1.0f);
    }
    // Missing texture detail costs at most half of the weight: an average of 0.5 at weight 0.8
    // gives 0.6, an average of 0 gives 0.4.
    loaded = (average + 1.0f) * 0.5f * weight;

    for (DualListNode* node = items.first(1); node != nullptr; node = node->next(1)) {
        auto* item = static_cast<DrawItem*>(node);
        for (int s = 0; s < RND_ITEM_TEXTURES; ++s) {
            // Read only after acquireTextures, which renews the data pointers; a slot without
            // texture data gets a null stage.
            const std::int32_t index = item->textures[s];
            TextureData* data = index >= 0 && index < textureCount ? textures[index].data : nullptr;
            item->stages[s] =
                data != nullptr && data->texture != nullptr ? data->texture->device : nullptr;
        }
        item->state = &item->section->state;
        item->flags |= static_cast<std::uint32_t>(typeData->flags) & RND_ITEM_TYPE_FLAGS;
        // The tint bits are cleared after the type's flags are merged in; the other way round the
        // merge could set them again.
        if ((item->state->flags & RND_TECH_TINTED) != 0) {
            item->flags &= ~(RND_ITEM_TINT_FIRST | RND_ITEM_TINT_SECOND);
        }
        if ((typeData->flags & (RES_OBJECT_TINT | RES_OBJECT_TINT_ALT)) != 0) {
            // Unsigned, so that the shift by 24 brings in zeros. 0x80FF4000 gives 1.0, 0.251, 0.0
            // and, from the top byte, 0.502.
            const auto colour = static_cast<std::uint32_t>(instanceData->colour);
            item->setTint(static_cast<float>((colour >> 16) & 0xFFu) / 255.0f,
                          static_cast<float>((colour >> 8) & 0xFFu) / 255.0f,
                          static_cast<float>(colour & 0xFFu) / 255.0f,
                          static_cast<float>(colour >> 24) / 255.0f);
        }
        item->record = &item->section->drawLink;
        if (item->materialClass == RND_CLASS_TEXT && instanceData->text != nullptr) {
            const Matrix4 placed = item->skinMatrix(0);
            RenderDriver* driver = rnd_system.driver();
            // With this bit and a driver, the text's origin goes through view and projection and
            // is divided by w, with y negated: a last row of x 2, y 1, w 4 gives 0.5 and -0.25.
            // Otherwise the position is a tenth of the translation, so 1200 becomes 120.
            if ((instanceData->textFlags & 2u) != 0 && driver != nullptr) {
                Matrix4 viewed;
                Matrix4 projected;
                viewed.setProduct(placed, *driver->getViewMatrix());
                projected.setProduct(viewed, *driver->getProjectionMatrix());
                item->text.x = projected.m[3][0] / projected.m[3][3];
                item->text.y = -projected.m[3][1] / projected.m[3][3];
            } else {
                item->text.x = placed.m[3][0] * 0.1f;
                item->text.y = placed.m[3][1] * 0.1f;
            }
            item->text.text = instanceData->text;
            item->text.colour = instanceData->textColour;
            item->text.alignment = instanceData->textAlignment;
        }
    }
}

float ObjectEntry::acquireTextures(float detail) {
    float sum = 0.0f;
    int requested = 0;
    // Bounded by both counts, as the records and the type's textures are separate arrays.
    for (int i = 0; i < textureCount && typeData != nullptr && i < typeData->textureCount; ++i) {
        ObjectTexture& record = textures[i];
        // Cleared before the skip below, so a texture not used in this frame leaves no old pointer
        // for the items.
        record.data = nullptr;
        ResourceRef& handle = typeData->textures[i];
        Resource* texture = handle.getResource();
        if (texture == nullptr || record.usedFrame != world_frame_counter) {
            continue;
        }
        texture->requestDetail(detail);
        record.requestFrame = world_frame_counter;
        // The resource's kind is checked before the acquired pointer is treated as texture data.
        auto* data = dynamic_cast<TextureResource*>(texture) != nullptr
                         ? static_cast<TextureData*>(handle.acquire(0, detail, 0.0f, 10.0f))
                         : nullptr;
        record.data = data;
        // The reached detail is summed, not the requested one, and it counts even if no data came
        // back: 0.5 and 1.0 average 0.75.
        sum += texture->detail;
        ++requested;
    }
    return requested > 0 ? sum / static_cast<float>(requested) : 0.0f;
}
