/*
 * Runs a camera view's frame in two steps. beginFrame zeroes the counters, sets up the camera,
 * hands it to the render system and calls collectVisible; render then turns the view's entry lists
 * into driver calls. Within render the lights come first, then updateObjects decides which entries
 * are seen and prepares their items, and only after that are the draw lists walked. Both steps
 * share the view's lists, sums and matrices, so render relies on beginFrame having run for the
 * same frame.
 */
#include "render/CameraView.h"

#include "render/DrawItem.h"
#include "render/LightEntry.h"
#include "render/ObjectEntry.h"
#include "render/OcclusionBuffer.h"
#include "render/RenderSystem.h"
#include "render/RenderViewport.h"
#include "render/ShadowEntry.h"
#include "render/rnd_settings.h"
#include "render/rnd_statistics.h"
#include "resources/Resource.h"

#include <cmath>

void CameraView::beginFrame(float viewportAspect) {
    for (std::uint32_t& counter : frameCounters) {
        counter = 0;
    }
    // Has to stay ahead of the setters below, which pass on the matrices, planes and angle of view
    // as the camera setup leaves them.
    setupCamera(viewportAspect);
    rnd_system.setViewMatrix(viewMatrix, &cameraMatrix);
    rnd_system.setFarPlane(farPlane);
    rnd_system.setNearPlane(nearPlane);
    rnd_system.setFieldOfView(aov, aspect);
    RenderDriver* driver = rnd_system.driver();
    if (driver != nullptr) {
        // Only the low byte of the enable word reaches the driver, so a value of 256 would arrive
        // as 0.
        RenderDriverFog driverFog = {static_cast<std::uint8_t>(fog.enable & 0xFFu), fog.start,
                                     fog.end, fog.colour};
        driver->setFog(driverFog);
    }
    aovRadians = aov * 0.017453292f;
    // At an angle of view of 90 degrees this is cos 45 / sin 45 = 1; an angle of 0 would divide by
    // zero.
    halfCotangent = std::cos(aovRadians * 0.5f) / std::sin(aovRadians * 0.5f);
    testedChildren = 0;
    insideChildren = 0;
    collectVisible();
}

// Numbers the accepted lights from 0 without gaps, passing over entries whose prepare returns 0,
// so the returned count is enough for render to switch the same lights off again. The driver is
// used untested here because render has already returned when it is null.
int CameraView::prepareLights() {
    RenderDriver* driver = rnd_system.driver();
    int enabled = 0;
    for (T_ListNode* node = lightEntries.first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<LightEntry*>(node);
        if (entry->prepare(this) != 0) {
            driver->setLight(enabled, &entry->light);
            driver->enableLight(enabled, 1);
            ++enabled;
        }
    }
    return enabled;
}

// For a positive weight the added term is the smaller of loaded and weight: weight 4 with loaded 1
// adds 1, with loaded 9 it adds 4, so extra detail on one object cannot make up for another. A
// weight of 0 skips the division.
void CameraView::accumulate(ObjectEntry* entry) {
    const float w = entry->weight;
    const float v = entry->loaded;
    weightSum += w;
    if (w > 0.0f) {
        loadedSum += w * ((v < w ? v : w) / w);
    }
}

void CameraView::prepareEntry(ObjectEntry* entry) {
    entry->prepareItems(this);
    rnd_system.setDecalMatrices(entry->instance.getResource(), projection, viewMatrix);
}

void CameraView::updateObjects() {
    T_List occluded;
    T_ListNode* node = objectEntries.first();
    while (node != nullptr) {
        // Fetched first because update is handed the occluded list and may move the entry there,
        // and deleteObjectEntry may end it; its own link is no longer a way through this list
        // afterwards.
        T_ListNode* following = node->next();
        auto* entry = static_cast<ObjectEntry*>(node);
        if (Resource* record = entry->instance.getResource()) {
            // Drops the verdict of the previous frame; the flag comes back below only for entries
            // left in the occluded list.
            entry->flags &= ~RND_ENTRY_HIDDEN;
            if ((entry->flags & RND_ENTRY_DEAD) == 0) {
                ++visibleObjects;
                if ((entry->flags & RND_ENTRY_STATIC) != 0) {
                    ++visibleStatic;
                }
            }
            requestInstanceDetail(record, 0);
        }
        entry->update(this, &occluded);
        if ((entry->flags & RND_ENTRY_DEAD) != 0) {
            deleteObjectEntry(entry);
        } else {
            accumulate(entry);
        }
        node = following;
    }
    // The entries that were not registered stay in the list, always drawn.
    for (node = objectEntries.first(); node != nullptr; node = node->next()) {
        prepareEntry(static_cast<ObjectEntry*>(node));
    }
    if (occlusion != 0 && rnd_occlusion_buffer != nullptr) {
        void* visible = nullptr;
        while (rnd_occlusion_buffer->nextObject(&visible)) {
            // The pointer travels as void*, so this cast holds only if the entry was registered as
            // an ObjectEntry*.
            auto* entry = static_cast<ObjectEntry*>(visible);
            prepareEntry(entry);
            entry->unlink();
            objectEntries.append(entry);
            rnd_count(rnd_statistics.occlusion[2], 1);
        }
    }
    // The hidden ones keep their entries without items.
    while (T_ListNode* left = occluded.first()) {
        auto* entry = static_cast<ObjectEntry*>(left);
        entry->deleteItems();
        entry->flags |= RND_ENTRY_HIDDEN;
        // Unlinking is what ends the loop: first() then gives the next hidden entry, and null once
        // the local list is empty.
        entry->unlink();
        objectEntries.append(entry);
        rnd_count(rnd_statistics.occlusion[3], 1);
    }
    for (node = objectEntries.first(); node != nullptr; node = node->next()) {
        accumulate(static_cast<ObjectEntry*>(node));
    }
}

void CameraView::drawShadows() {
    T_ListNode* node = shadowEntries.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        auto* entry = static_cast<ShadowEntry*>(node);
        if (entry->update(this) != 0) {
            entry->draw();
        } else {
            // The index key is read from the entry, so it goes before the delete; the other order
            // would read freed memory.
            shadowIndex.remove(entry->group, entry->lightId);
            delete entry;
        }
        node = following;
    }
}

void CameraView::render(RenderViewport* target) {
    RenderDriver* driver = rnd_system.driver();
    RenderDriverHost* host = rnd_system.host();
    if (driver == nullptr || host == nullptr) {
        return;
    }
    visibleObjects = 0;
    visibleStatic = 0;
    const int lights = prepareLights();

    // Reset because accumulate only adds. Objects of weight 4 and 2 with loaded 1 and 5 contribute
    // 1 and 2, so the ratio taken after updateObjects is 3 / 6 = 0.5. A view with no objects ends
    // at 0 instead of dividing by zero.
    loadedSum = 0.0f;
    weightSum = 0.0f;
    if (occlusion != 0 && rnd_occlusion_buffer != nullptr) {
        // In metres, looking along the camera's -z axis.
        Vector3 camera = position();
        // The last factor gives half the angle of view in radians, 0.785 for 90 degrees. Only x
        // and z of the position and direction are passed on.
        rnd_occlusion_buffer->reset(camera.x * 0.1f, camera.z * 0.1f, -cameraMatrix.m[2][0],
                                    -cameraMatrix.m[2][2], aov * 0.008726646f, 1);
    }
    updateObjects();

    // The share of the seen objects' weight that is loaded becomes the
    // camera's reached detail.
    float loaded = weightSum > 0.0f ? loadedSum / weightSum : loadedSum;
    // This is the member again; the Vector3 of the same name lived only inside the occlusion block
    // above.
    Resource* cameraRecord = camera.getResource();
    if (cameraRecord != nullptr) {
        cameraRecord->detail = loaded;
    }

    // A view clears only while both it and its viewport may.
    std::uint32_t clear = clearFlags & (target != nullptr ? target->flags : 0u);
    driver->beginBackground();
    // Draw lists are numbered material class x 2 + blended: 0 and 1 background, 2 and 3 normal, 4
    // and 5 text, 10 and 11 particles. Opaque background items take the place of the clear, which
    // happens only when there are none.
    if (drawLists[0].isEmpty(0)) {
        host->clear(clear);
    } else {
        drawSorted(drawLists[0]);
    }
    if (!drawLists[1].isEmpty(0)) {
        driver->enableAlphaBlend();
        drawAlphaOrder(drawLists[1]);
        driver->disableAlphaBlend();
    }
    driver->endBackground();

    drawSorted(drawLists[2]);
    drawBatched(batchLists[0]);
    if (!drawLists[3].isEmpty(0)) {
        driver->enableAlphaBlend();
        drawAlphaOrder(drawLists[3]);
        drawBatched(batchLists[1]);
        driver->disableAlphaBlend();
    }

    // Comes after updateObjects, where prepareEntry hands over the matrices for the decals of each
    // prepared instance.
    rnd_system.drawOneFrameDecals();

    if (rnd_shadows != 0) {
        drawShadows();
    }

    // Particles, then texts, blended.
    driver->enableAlphaBlend();
    drawParticleList(drawLists[10]);
    drawParticleList(drawLists[11]);
    driver->disableAlphaBlend();
    driver->enableAlphaBlend();
    drawTextList(drawLists[4]);
    drawTextList(drawLists[5]);
    driver->disableAlphaBlend();

    // Switches off exactly the indices prepareLights used, so a view drawn next does not inherit
    // them.
    for (int n = 0; n < lights; ++n) {
        driver->enableLight(n, 0);
    }
    rnd_count(rnd_statistics.visibleObjects, visibleObjects);
    rnd_count(rnd_statistics.visibleStatic, visibleStatic);
}
