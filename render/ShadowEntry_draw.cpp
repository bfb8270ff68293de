/*
 * Draws one shadow in two passes. The casters go into the current shadow texture, seen along the
 * light's direction, and then the receivers are drawn over the scene with alpha blending. Object
 * receivers are refreshed by their own update just before they are drawn and bring their own draw
 * items, while polygon receivers share one mesh section that is drawn in a single loop. Both
 * passes do nothing without a render driver.
 */
#include "render/DrawItem.h"
#include "render/LightEntry.h"
#include "render/Mesh.h"
#include "render/MeshBatch.h"
#include "render/MeshSection.h"
#include "render/RenderSystem.h"
#include "render/ShadowEntry.h"
#include "render/rnd_draw_record.h"
#include "render/rnd_settings.h"
#include "render/rnd_walk.h"
#include "resources/InstanceResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"

#include <cmath>

void ShadowEntry::draw() {
    renderShadowMap();
    drawReceivers();
}

void ShadowEntry::renderShadowMap() {
    RenderDriver* driver = rnd_system.driver();
    if (driver == nullptr) {
        return;
    }
    Vector3 direction = {};
    if (light != nullptr && light->getDirection(&direction) != 0) {
        // The direction is brought to unit length. A zero vector is left as it is, which avoids a
        // division by zero.
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                       direction.z * direction.z);
        if (length != 0.0f) {
            direction = Vector3{direction.x / length, direction.y / length, direction.z / length};
        }
        DeviceTexture* texture = rnd_system.currentShadowTexture();
        const float extent = rnd_shadow_extent(rnd_bound_radius(bound), rnd_shadow_size);
        // A map of 2 pixels or fewer has no room inside its border.
        if (texture != nullptr && extent > 0.0f) {
            // The bound's centre is scaled by ten into the units of the casters' matrices, from
            // whose translations it is subtracted below: 2.5 becomes 25.
            const Vector3 centre = {bound.center.x * 10.0f, bound.center.y * 10.0f,
                                    bound.center.z * 10.0f};
            driver->setupShadowProjection(texture, direction.x, direction.y, direction.z, centre.x,
                                          centre.y, centre.z, extent);
            driver->beginShadowRender();
            // Stays 1 until a batch is really drawn, so empty batches at the front do not use up
            // the mark of the first caster draw.
            int first = 1;
            for (ShadowCasterItem& item : casterItems) {
                MeshSection* section = item.section;
                for (int b = 0; b < section->batchCount; ++b) {
                    MeshBatch* batch = section->batches[b];
                    if (rnd_batch_empty(batch)) {
                        continue;
                    }
                    // The section has one draw record for all its batches, so it must be refilled
                    // before each draw call.
                    rnd_fill_record(section->drawLink, batch, &section->state);
                    driver->setWorldMatrix(item.matrix);
                    driver->drawShadowCaster(&section->drawLink, item.matrix.m[3][0] - centre.x,
                                             item.matrix.m[3][1] - centre.y,
                                             item.matrix.m[3][2] - centre.z, first);
                    first = 0;
                }
            }
            driver->endShadowRender();
        }
    }
    // The texture moves on even when the light gave no direction or nothing was rendered; only a
    // missing driver leaves it in place.
    rnd_system.selectNextShadowTexture();
}

void ShadowEntry::drawReceivers() {
    RenderDriver* driver = rnd_system.driver();
    if (driver == nullptr) {
        return;
    }
    driver->enableAlphaBlend();
    for (T_ListNode* node = objectReceivers.first(); node != nullptr; node = node->next()) {
        auto* receiver = static_cast<ShadowObjectReceiver*>(node);
        // The order of the tests matters: update acquires through both handles, so it runs only
        // when both ids are set. A receiver whose update fails is passed over for this draw and
        // stays in the list.
        if (receiver->instance.id() == 0 || receiver->type.id() == 0 || !receiver->update()) {
            continue;
        }
        for (DualListNode* item = receiver->items.first(1); item != nullptr; item = item->next(1)) {
            static_cast<DrawItem*>(item)->draw();
        }
    }
    driver->disableAlphaBlend();

    if (receiverSection == nullptr || polyReceivers.isEmpty()) {
        return;
    }
    // Polygon receivers add subsets to the section and take them away as they come and go, so the
    // build has to come before the batches are read.
    CM_Build(receiverMesh);
    driver->enableAlphaBlend();
    MaterialState* state = &receiverSection->state;
    state->shader = RND_SHADER_SHADOW_RECEIVER;
    for (int b = 0; b < receiverSection->batchCount; ++b) {
        MeshBatch* batch = receiverSection->batches[b];
        if (rnd_batch_empty(batch)) {
            continue;
        }
        rnd_fill_record(receiverSection->drawLink, batch, state);
        // Polygon receivers have no placement of their own: their vertices are drawn under the
        // identity matrix.
        driver->setWorldMatrix(rnd_system.identity());
        rnd_draw_record(&receiverSection->drawLink);
    }
    driver->disableAlphaBlend();
}

// Acquires the instance, its type and the mesh in that order, each needing the one before, then
// brings placement and draw items up to date. False means that nothing can be drawn this time; a
// later call tries again from the start.
bool ShadowObjectReceiver::update() {
    instanceData = static_cast<RenderInstanceData*>(instance.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f));
    typeData = instanceData != nullptr ? res_acquire_object_type(type, 0, 10.0f) : nullptr;
    MeshData* mesh = typeData != nullptr ? rnd_loaded_mesh(typeData->mesh) : nullptr;
    if (mesh == nullptr || mesh->mesh == nullptr) {
        // Items point into the mesh's sections, which may go with its data.
        deleteItems();
        meshData = nullptr;
        return false;
    }
    Resource* record = instance.getResource();
    if (record != nullptr && record->isInstance() != 0 &&
        static_cast<InstanceResource*>(record)->bound.mode == BOUND_SPHERE) {
        static_cast<InstanceResource*>(record)->bound.extent.x = rnd_bound_radius(mesh->bound);
    }
    // The placement follows the bone of this name, else the first bone, and falls back to identity
    // when the instance has no bones.
    const RenderBone* bone = instanceData->findBoneByName("bone00");
    if (bone == nullptr) {
        bone = instanceData->firstBone();
    }
    if (bone != nullptr) {
        placement = bone->world;
    } else {
        placement.setIdentity();
    }
    // Items made for another mesh point into that mesh's sections. Deleting them also empties the
    // list, which makes the step below build new ones.
    if (mesh != meshData) {
        deleteItems();
        meshData = mesh;
    }
    // One item per section, made once per mesh.
    Mesh* geometry = mesh->mesh;
    if (items.isEmpty(1)) {
        for (std::uint32_t i = 0; i < geometry->sectionCount; ++i) {
            MeshSection* section = geometry->sections[i];
            if (section == nullptr) {
                continue;
            }
            auto* item =
                new DrawItem(nullptr, section, 0, CMS_Isblended(section) != 0 ? 1 : 0, nullptr);
            items.append(1, item);
        }
    }
    for (DualListNode* node = items.first(1); node != nullptr; node = node->next(1)) {
        auto* item = static_cast<DrawItem*>(node);
        // The items point at this receiver's own placement rather than holding a copy, so they
        // must not outlive it; the destructor deletes them.
        item->skin[0] = &placement;
        item->base = &placement;
        item->matrixCount = 1;
        item->state = &item->section->state;
        item->record = &item->section->drawLink;
        // The flags are set afresh on each update, so the tint flag added below goes away once the
        // type stops asking for a tint.
        item->flags =
            (static_cast<std::uint32_t>(typeData->flags) & RND_ITEM_SHADER_2) | RND_ITEM_UNTEXTURED;
        if ((typeData->flags & RES_OBJECT_TINT) != 0) {
            // The unsigned cast keeps the top byte from being sign-extended by the shift. A colour
            // of 0x80FF4000 gives 1.0, about 0.25, 0.0 and, from the top byte, about 0.5.
            const auto colour = static_cast<std::uint32_t>(instanceData->colour);
            item->setTint(static_cast<float>((colour >> 16) & 0xFFu) / 255.0f,
                          static_cast<float>((colour >> 8) & 0xFFu) / 255.0f,
                          static_cast<float>(colour & 0xFFu) / 255.0f,
                          static_cast<float>(colour >> 24) / 255.0f);
            item->flags |= RND_ITEM_TINT_FIRST;
        }
    }
    return true;
}
