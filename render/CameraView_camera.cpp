/*
 * Ties a view to its camera and to the world around it. The constructor and setupCamera both feed
 * applyCamera with a placement and a camera type; setupCamera first resolves them again through
 * rnd_camera_data, then follows the camera's world tree root to the world's render instance and
 * type. The file also covers the end of a view's life, where its entries go in a fixed order and
 * the last view frees the index buffer all views share.
 */
#include "render/CameraView.h"

#include "host/d3d8/d3d8_types.h"
#include "platform/sys_token.h"
#include "render/LightEntry.h"
#include "render/ObjectEntry.h"
#include "render/PolyEntry.h"
#include "render/ShadowEntry.h"
#include "render/d3d8/IndexBuffer.h"
#include "resources/CameraTypeResource.h"
#include "resources/GameInstanceData.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/ViewportResource.h"
#include "resources/res_types.h"

namespace {

// Acquiring a camera's records: at once when loaded, else queued.
constexpr float kAcquireB = 0.0f;
constexpr float kAcquireC = 10.0f;

// The camera placement: the first bone's world matrix, or the identity.
Matrix4 placement_of(const RenderInstanceData* instance) {
    Matrix4 placement;
    RenderBone* bone = instance->firstBone();
    if (bone != nullptr) {
        return bone->world;
    }
    placement.setIdentity();
    return placement;
}

} // namespace

// Both data pointers are nulled first and filled only after the last check, so a caller never sees
// half a camera. On failure, record is left untouched, not nulled.
bool rnd_camera_data(ResourceRef& camera, RenderInstanceData** instance, CameraTypeData** type,
                     Resource** record) {
    *instance = nullptr;
    *type = nullptr;
    Resource* cameraRecord = camera.getResource();
    // Only a render instance of a camera type is read as a camera.
    if (cameraRecord == nullptr || cameraRecord->type != UC_IRENDER) {
        return false;
    }
    auto* data =
        static_cast<RenderInstanceData*>(camera.acquire(ACQ_SELF, 1.0f, kAcquireB, kAcquireC));
    if (data == nullptr) {
        return false;
    }
    // The type is checked before the cast below, which has no check of its own.
    Resource* typeRecord = data->renderType.getResource();
    if (typeRecord == nullptr || typeRecord->type != UC_TRCAMERA) {
        return false;
    }
    auto* typeData = static_cast<CameraTypeData*>(
        data->renderType.acquire(ACQ_SELF, 1.0f, kAcquireB, kAcquireC));
    // An angle of view outside (0, 180) degrees gives no usable far plane or
    // projection: such a type counts as not loaded.
    if (typeData == nullptr || !(typeData->aov > 0.0f && typeData->aov < 180.0f)) {
        // Written as a negated range, the test also turns away a NaN angle, for which both
        // comparisons are false.
        return false;
    }
    *instance = data;
    *type = typeData;
    if (record != nullptr) {
        *record = cameraRecord;
    }
    return true;
}

// The instance and type must be non-null, as both are used unchecked. The aspect of 1 serves until
// setupCamera supplies the viewport's.
CameraView::CameraView(const ResourceRef& handle, RenderInstanceData* instance,
                       CameraTypeData* type) {
    camera.assign(handle);
    instance->views.append(RES_VIEW_LIST_SLOT, &instanceLink);
    applyCamera(placement_of(instance), *type, 1.0f);
    if (++liveViews == 1) {
        sortIndices = new IndexBuffer(RND_VIEW_SORT_TRIANGLES, D3DUSAGE_WRITEONLY);
        // If the driver gave no buffer, the pointer goes back to null, which is what users of
        // sortIndices test. No later view tries again until the count has dropped to 0 and risen
        // to 1.
        if (sortIndices->d3dBuffer == nullptr) {
            delete sortIndices;
            sortIndices = nullptr;
        }
    }
}

CameraView::~CameraView() {
    releaseEntries();
    if (--liveViews == 0) {
        delete sortIndices;
        sortIndices = nullptr;
    }
}

// Each loop takes the first node until the list is empty, so deleting an entry has to unlink it or
// the loop would not end.
void CameraView::releaseEntries() {
    // Objects go before shadows, because deleteObjectEntry marks the object's caster records in
    // the shadow entries, which must still exist.
    while (!objectEntries.isEmpty()) {
        deleteObjectEntry(static_cast<ObjectEntry*>(objectEntries.first()));
    }
    while (T_ListNode* node = shadowEntries.first()) {
        auto* shadow = static_cast<ShadowEntry*>(node);
        // The key is read from the entry, so the index lets go of it before the delete.
        shadowIndex.remove(shadow->group, shadow->lightId);
        delete shadow;
    }
    while (!lightEntries.isEmpty()) {
        auto* entry = static_cast<LightEntry*>(lightEntries.first());
        entry->clearMarks();
        // The instance may no longer resolve; the entry is deleted either way.
        if (Resource* instance = entry->instance.getResource()) {
            instance->requestDetail(0.0f);
        }
        delete entry;
    }
    while (!polyEntries.isEmpty()) {
        deletePolyEntry(static_cast<PolyEntry*>(polyEntries.first()));
    }
    shadowIndex.clear();
}

void CameraView::setupCamera(float viewportAspect) {
    RenderInstanceData* instance = nullptr;
    CameraTypeData* type = nullptr;
    Resource* record = nullptr;
    if (!rnd_camera_data(camera, &instance, &type, &record)) {
        return;
    }
    // Applied before the world lookup, so a camera without a world root still gets its matrices
    // and planes.
    applyCamera(placement_of(instance), *type, viewportAspect);

    res_engine.touch(record);
    record->flags |= RIF_INFRUSTUM | RIF_READY;
    ResourceRef* root = record->getWorldTreeRootRef();
    if (root == nullptr || root->id() == 0) {
        worldRoot.release();
        return;
    }
    worldRoot.assign(*root);
    bindWorld();
}

// The answer lands in a local reference first and reaches out only on success.
bool rnd_ask_world_instance(ResourceRef& owner, ResourceRef* out) {
    Resource* record = owner.getResource();
    if (record == nullptr || record->type != UC_IGAME) {
        return false;
    }
    auto* ownerData =
        static_cast<GameInstanceData*>(owner.acquire(ACQ_SELF, 1.0f, kAcquireB, kAcquireC));
    if (ownerData == nullptr || ownerData->nativeInstance == nullptr ||
        res_services.gameInfo == nullptr) {
        return false;
    }
    ResourceRef answer;
    // The token stands for the local reference while the game code answers query 23.
    int token = sys_token_of(&answer, TOKEN_RESOURCE);
    int answered = res_services.gameInfo(owner, 23, token);
    // Dropped before the result is looked at, so on either path no token outlives the local it
    // refers to.
    sys_token_drop(&answer);
    if (answered == 0) {
        return false;
    }
    out->assign(answer);
    return true;
}

// Follows a chain: the root's game instance, its owner, the render instance that owner names, and
// that instance's render type. Any link that is missing or not loaded ends the walk, and worldType
// changes only when all of them hold.
void CameraView::bindWorld() {
    Resource* root = worldRoot.getResource();
    if (root == nullptr || root->type != UC_IGAME) {
        return;
    }
    auto* rootData =
        static_cast<GameInstanceData*>(worldRoot.acquire(ACQ_SELF, 1.0f, kAcquireB, kAcquireC));
    if (rootData == nullptr || !rnd_ask_world_instance(rootData->owner, &worldInstance)) {
        return;
    }
    Resource* worldRecord = worldInstance.getResource();
    if (worldRecord == nullptr || worldRecord->type != UC_IRENDER) {
        return;
    }
    auto* worldData = static_cast<RenderInstanceData*>(
        worldInstance.acquire(ACQ_SELF, 1.0f, kAcquireB, kAcquireC));
    if (worldData == nullptr) {
        return;
    }
    worldType.assign(worldData->renderType);
    // The result is not needed here; the call asks for the type to be loaded.
    worldType.acquire(ACQ_SELF, 1.0f, kAcquireB, kAcquireC);
}
