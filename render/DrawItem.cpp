/*
 * Draws one mesh section by temporarily writing an item's overrides into the material state that
 * the section owns. Each draw form follows the same path: applyMaterial saves and overrides, the
 * batches are sent to the driver, restoreMaterial puts the saved values back. The record and state
 * belong to the section, not the item, so whatever an item writes there is seen by other items of
 * that section. The comparison methods at the end order and group items by type, section and tint.
 */
#include "render/DrawItem.h"

#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/ObjectEntry.h"
#include "render/ParticleEmitter.h"
#include "render/RenderSystem.h"
#include "render/d3d8/RenderDriver.h"
#include "render/rnd_draw_record.h"

namespace {

float clamp_unit(float value) {
    // The negated test also sends NaN to 0.
    if (!(value > 0.0f)) {
        return 0.0f;
    }
    return value < 1.0f ? value : 1.0f;
}

// Rounds to the nearest step, so 0.5 gives 128. The input must already lie in 0 to 1, or the
// result would spill into the neighbouring channel when packed.
std::uint32_t channel(float value) {
    return static_cast<std::uint32_t>(value * 255.0f + 0.5f);
}

} // namespace

// The one draw-link record is refilled for each batch, so the callback has to finish with it
// before it returns.
template <class Draw>
void DrawItem::for_each_batch(Draw draw) {
    for (int b = 0; b < section->batchCount; ++b) {
        MeshBatch* batch = section->batches[b];
        if (!rnd_batch_empty(batch)) {
            rnd_fill_record(*record, batch, state);
            draw(batch);
        }
    }
}

DrawItem::DrawItem(ObjectEntry* entry, MeshSection* drawn, std::int32_t itemClass,
                   std::int32_t itemBlended, ParticleEmitter* itemEmitter)
    : owner(entry), section(drawn), emitter(itemEmitter), materialClass(itemClass),
      blended(itemBlended) {
    // Both point into the section, which therefore has to outlive the item.
    record = &section->drawLink;
    state = &section->state;
    reset();
}

DrawItem::~DrawItem() {
    if (mergedPart != nullptr) {
        CMS_Removesubset(mergedPart);
        mergedPart = nullptr;
    }
    if (mergedHolder != nullptr && --mergedHolder->references <= 0) {
        // The release job is taken from the holder while it still exists, and submitted only once
        // the holder is gone.
        Job* job = rnd_take_batch_release(mergedHolder);
        CMS_Release(mergedHolder);
        rnd_submit_batch_release(job);
    }
    mergedHolder = nullptr;
    unlink();
}

// Forgets the merged part and holder without releasing them, so it may only be called on an item
// that holds neither. Matrices, stages and text are left as they are.
void DrawItem::reset() {
    for (std::int32_t& bone : bones) {
        bone = -1;
    }
    for (std::int32_t& texture : textures) {
        texture = -1;
    }
    tint[0] = tint[1] = tint[2] = tint[3] = 0.0f;
    packedTint = 0;
    flags = 0;
    matrixCount = 1;
    mergedPart = nullptr;
    mergedHolder = nullptr;
}

void DrawItem::setTint(float red, float green, float blue, float alpha) {
    tint[0] = clamp_unit(red);
    tint[1] = clamp_unit(green);
    tint[2] = clamp_unit(blue);
    tint[3] = clamp_unit(alpha);
    // Red 1, green 0.5, blue 0 and alpha 1 pack to 0xFFFF8000.
    packedTint =
        channel(tint[3]) << 24 | channel(tint[0]) << 16 | channel(tint[1]) << 8 | channel(tint[2]);
}

// There is one set of saved values per item, so a second call before restoreMaterial would save
// the overrides and lose the section's own colours, flags and shader. The texture stages are not
// saved: each call writes all of them, so the next item drawn replaces them anyway.
void DrawItem::applyMaterial() {
    for (int n = 0; n < 4; ++n) {
        savedFirst[n] = state->diffuse[n];
    }
    for (int n = 0; n < 3; ++n) {
        savedSecond[n] = state->specular[n];
    }
    savedFlags = state->flags;
    savedShader = state->shader;
    if ((flags & RND_ITEM_ALPHA_TEST) != 0) {
        state->flags |= RND_TECH_ALPHA_TEST;
    }
    if ((flags & RND_ITEM_TINT_FIRST) != 0) {
        for (int n = 0; n < 4; ++n) {
            state->diffuse[n] = tint[n];
        }
        state->flags |= RND_TECH_MATERIAL_COLOUR;
    }
    if ((flags & RND_ITEM_TINT_SECOND) != 0) {
        for (int n = 0; n < 3; ++n) {
            state->specular[n] = tint[n];
        }
        state->flags |= RND_TECH_MATERIAL_COLOUR;
    }
    if ((flags & RND_ITEM_SHADER_2) != 0) {
        state->shader = RND_SHADER_VERTEX_ALPHA;
    }
    if ((flags & RND_ITEM_UNTEXTURED) != 0) {
        for (int s = 0; s < RND_ITEM_TEXTURES; ++s) {
            state->textures[s] = nullptr;
        }
        // Runs after the vertex-alpha choice and so wins over it, while text and particles keep
        // the shader they have.
        if (materialClass != RND_CLASS_TEXT && materialClass != RND_CLASS_PARTICLES) {
            state->shader = RND_SHADER_SHADOW_RECEIVER;
        }
    } else {
        for (int s = 0; s < RND_ITEM_TEXTURES; ++s) {
            state->textures[s] = stages[s];
        }
    }
    record->material = state;
}

void DrawItem::restoreMaterial() {
    for (int n = 0; n < 4; ++n) {
        state->diffuse[n] = savedFirst[n];
    }
    for (int n = 0; n < 3; ++n) {
        state->specular[n] = savedSecond[n];
    }
    state->flags = savedFlags;
    state->shader = savedShader;
}

// An unset slot counts as the identity, so an item without skin matrices is still drawn. The base
// matrix is multiplied in only when there is an owner, it is skinned and the base is set.
Matrix4 DrawItem::skinMatrix(int i) const {
    const Matrix4& own = skin[i] != nullptr ? *skin[i] : rnd_system.identity();
    if (owner == nullptr || owner->skinned == 0 || base == nullptr) {
        return own;
    }
    Matrix4 product;
    product.setProduct(own, *base);
    return product;
}

// Counts above 3 blend three matrices. Blending is reset with the same count it was set with,
// while the single-matrix form changes only the world matrix.
void DrawItem::drawWithMatrices(DrawBatch* drawn) const {
    RenderDriver* driver = rnd_driver;
    if (matrixCount >= 3) {
        driver->setBlendMatrices3(drawn, skinMatrix(0), skinMatrix(1), skinMatrix(2));
        driver->drawSubset(drawn);
        driver->resetBlending(drawn, 3);
    } else if (matrixCount == 2) {
        driver->setBlendMatrices2(drawn, skinMatrix(0), skinMatrix(1));
        driver->drawSubset(drawn);
        driver->resetBlending(drawn, 2);
    } else {
        driver->setWorldMatrix(skinMatrix(0));
        driver->drawSubset(drawn);
    }
}

void DrawItem::drawRecord() {
    if (matrixCount >= 2) {
        const Matrix4 m0 = skinMatrix(0);
        const Matrix4 m1 = skinMatrix(1);
        const Matrix4 m2 = skinMatrix(2);
        // The third matrix is passed by address or as null, which tells the callee whether two or
        // three are blended; the address is of a local and holds only during the call.
        rnd_draw_record_blended(record, m0, m1, matrixCount >= 3 ? &m2 : nullptr);
    } else {
        rnd_driver->setWorldMatrix(skinMatrix(0));
        rnd_draw_record(record);
    }
}

void DrawItem::draw() {
    if (rnd_driver == nullptr) {
        return;
    }
    applyMaterial();
    for_each_batch([&](MeshBatch*) { drawRecord(); });
    restoreMaterial();
}

void DrawItem::drawText(const void** font) {
    if (rnd_driver == nullptr || text.text == nullptr) {
        return;
    }
    applyMaterial();
    for_each_batch([&](MeshBatch* batch) {
        // A font is recognised by its batch's vertex buffer. Text queued under the old font is
        // flushed before the switch, and since font belongs to the caller, consecutive items with
        // one font cause a single switch.
        if (*font != batch->vertexBuffer) {
            rnd_driver->flushText();
            rnd_driver->setFont(record);
            *font = batch->vertexBuffer;
        }
        rnd_driver->setTextAlign(text.alignment);
        rnd_driver->drawTextNormalised(text.text, text.x, text.y, text.colour, 1.0f);
    });
    restoreMaterial();
}

void DrawItem::drawParticles() {
    if (rnd_driver == nullptr || emitter == nullptr || emitter->count <= 0) {
        return;
    }
    applyMaterial();
    // Walks the batches itself because the particle call takes the vertex buffer and state
    // directly and needs no filled record; batches without built vertices are passed over.
    for (int b = 0; b < section->batchCount; ++b) {
        MeshBatch* batch = section->batches[b];
        if (batch == nullptr || batch->vertexBuffer == nullptr || batch->builtVertices <= 0) {
            continue;
        }
        rnd_driver->setWorldMatrix(rnd_system.identity());
        rnd_driver->drawParticles(batch->vertexBuffer, emitter->count, state, emitter->quadWidth,
                                  emitter->quadHeight, 7, 0.0f);
        rnd_driver->setWorldMatrix(matrixCount == 1 ? skinMatrix(0) : rnd_system.identity());
        rnd_driver->drawParticles(batch->vertexBuffer, emitter->count, state, emitter->quadWidth,
                                  emitter->quadHeight, 7, 0.0f);
    }
    restoreMaterial();
}

bool DrawItem::sortsAbove(const DrawItem& other) const {
    // Type and then section decide first, which brings items with the same geometry next to each
    // other, and tint only separates items within such a run.
    if (typeId != other.typeId) {
        return typeId > other.typeId;
    }
    if (sectionIndex != other.sectionIndex) {
        return sectionIndex > other.sectionIndex;
    }
    return (other.flags & (RND_ITEM_TINT_FIRST | RND_ITEM_TINT_SECOND)) != 0 &&
           packedTint > other.packedTint;
}

bool DrawItem::sameGroup(const DrawItem& other) const {
    return typeId == other.typeId && sectionIndex == other.sectionIndex &&
           packedTint == other.packedTint;
}
