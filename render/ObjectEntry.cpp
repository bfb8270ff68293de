/*
 * Keeps one visible object's record in step with its resources from frame to frame. update takes
 * instance data, render type, textures and mesh in that order, then the bound and the matrices,
 * because the later stages read data the earlier ones acquired. A missing instance ends the entry,
 * while missing instance, type or mesh data only hides it for the frame. The entry's flags and
 * rebuildItems carry the outcome to the item building that follows. Draw items point into the
 * mesh's sections and the matrix array, so hiding the entry deletes them.
 */
#include "render/ObjectEntry.h"

#include "render/CameraView.h"
#include "render/DrawItem.h"
#include "render/rnd_walk.h"
#include "resources/InstanceResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/TextureResource.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"

#include <cmath>
#include <cstring>

namespace {

// Type flags that keep an "#INF" instance as it is.
constexpr std::int32_t kKeepsInfinite =
    RES_OBJECT_BACKGROUND | RES_OBJECT_TINT | RES_OBJECT_TEXT | RES_OBJECT_PARTICLE;

Matrix4 identity_matrix() {
    Matrix4 m;
    m.setIdentity();
    return m;
}

int count_bones(const RenderInstanceData* data) {
    int count = 0;
    for (const RenderBone* bone = data->firstBone(); bone != nullptr;
         bone = RenderInstanceData::nextBone(bone)) {
        ++count;
    }
    return count;
}

} // namespace

ObjectEntry::ObjectEntry(const ResourceRef& objectInstance, const ResourceRef& objectType,
                         CameraView* view) {
    (void)view;
    instance.assign(objectInstance);
    type.assign(objectType);
    world.setIdentity();
}

ObjectEntry::~ObjectEntry() {
    // The items go first, while the mesh is still held and the matrix array they point to still
    // exists.
    deleteItems();
    instance.release();
    type.release();
    mesh.release();
    delete[] textures;
    delete[] boneMatrices;
}

void ObjectEntry::markSeen() {
    SceneEntry::markSeen();
    // Without a record behind the handle the last known value stays.
    if (Resource* record = instance.getResource()) {
        hiddenByOwner = (record->flags & RIF_INVISIBLE) != 0 ? 1 : 0;
    }
}

void ObjectEntry::deleteItems() {
    // The loop relies on a deleted item leaving the list; otherwise it would never end.
    while (DualListNode* node = items.first(1)) {
        delete static_cast<DrawItem*>(node);
    }
}

bool ObjectEntry::bindType() {
    // A failed acquire leaves typeData null, so the next update tries again.
    typeData = res_acquire_object_type(type, 0, 10.0f);
    return typeData != nullptr;
}

bool ObjectEntry::checkTextures() {
    // A different count makes fresh records with only their ids set and reports a change at once,
    // without looking at the textures.
    if (typeData->textureCount != textureCount) {
        delete[] textures;
        textureCount = typeData->textureCount;
        textures = textureCount > 0 ? new ObjectTexture[textureCount] : nullptr;
        for (int i = 0; i < textureCount; ++i) {
            textures[i].id = typeData->textures[i].id();
        }
        return true;
    }
    bool changed = false;
    int present = 0;
    for (int i = 0; i < textureCount; ++i) {
        ObjectTexture& record = textures[i];
        Resource* texture = typeData->textures[i].getResource();
        // acquireTextures leaves data null for a texture that no item used in its frame, so such a
        // texture also counts as changed here.
        if (record.id != typeData->textures[i].id() || record.data == nullptr) {
            record.id = typeData->textures[i].id();
            changed = true;
        }
        if (texture != nullptr && texture->isLoaded() &&
            (texture->state & RES_STATE_LOAD_FAILED) == 0) {
            ++present;
            // A texture below the wanted detail asks again.
            if (!(texture->detail > 0.0f) || texture->detail < weight) {
                changed = true;
            }
        }
    }
    // Not one texture is loaded without failure, so the answer is a change even when the ids all
    // match.
    if (present == 0 && textureCount > 0) {
        changed = true;
    }
    if (!changed) {
        for (int i = 0; i < textureCount; ++i) {
            if (Resource* texture = typeData->textures[i].getResource()) {
                res_engine.touch(texture);
            }
        }
    }
    return changed;
}

int ObjectEntry::hide() {
    // Items point into the mesh's sections, which may go with its data.
    deleteItems();
    flags |= RND_ENTRY_HIDDEN;
    return RND_ENTRY_RESULT_HIDDEN;
}

int ObjectEntry::update(CameraView* view, T_List* occlusion) {
    // Kept from before the flags are touched; the comparison after updateMatrices needs the old
    // state.
    const bool wasStatic = (flags & RND_ENTRY_STATIC) != 0;
    flags &= ~(0x1u | RND_ENTRY_HIDDEN | RND_ENTRY_DEAD);
    weight = 0.0f;
    loaded = 0.0f;
    Resource* record = instance.getResource();
    if (instance.id() == 0 || type.id() == 0 || record == nullptr) {
        flags |= RND_ENTRY_DEAD | RND_ENTRY_HIDDEN;
        return RND_ENTRY_RESULT_DEAD;
    }
    weight = record->requestedDetail;
    if (record->type != UC_IRENDER) {
        instanceData = nullptr;
    } else if (instanceData == nullptr || !record->isLoaded()) {
        instanceData =
            static_cast<RenderInstanceData*>(instance.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f));
    }
    if (instanceData == nullptr) {
        return hide();
    }
    // An instance last set in frame 100 is not yet static in frame 132 (difference 32) and becomes
    // static in frame 133.
    if (world_frame_counter - instanceData->lastSetFrame > RND_STATIC_FRAMES) {
        flags |= RND_ENTRY_STATIC;
    } else {
        flags &= ~(RND_ENTRY_STATIC | RND_ENTRY_STATIC_FOOTPRINT);
    }
    if ((record->flags & RIF_IN_LOAD_QUEUE) == 0) {
        res_engine.touch(record);
    }
    shadowGroup = instanceData->shadowGroup;

    // Clearing typeData forces the bind below, so that the old type's data is not used with the
    // new handle.
    if (instanceData->renderType.id() != type.id()) {
        type.assign(instanceData->renderType);
        typeData = nullptr;
        typeChanged = 1;
    }
    Resource* typeRecord = type.getResource();
    if (typeData == nullptr || typeRecord == nullptr || !typeRecord->isLoaded()) {
        if (!bindType()) {
            return hide();
        }
        typeRecord = type.getResource();
    }

    if ((typeData->flags & RES_OBJECT_PARTICLE) != 0 && instanceData->emitter == nullptr) {
        // The emitter died: so does the particle instance.
        instanceData = nullptr;
        delete record;
        flags |= RND_ENTRY_DEAD | RND_ENTRY_HIDDEN;
        return RND_ENTRY_RESULT_DEAD;
    }
    res_engine.touch(typeRecord);
    // These types count at full weight whatever detail was requested. This comes before
    // checkTextures, which compares the reached detail with weight.
    if ((typeData->flags & (RES_OBJECT_BACKGROUND | RES_OBJECT_TEXT)) != 0) {
        weight = 1.0f;
    }
    castsShadows = (typeData->flags & RES_OBJECT_CASTS_SHADOWS) != 0 ? 1 : 0;

    if (checkTextures()) {
        texturesChanged = 1;
    }

    Resource* meshRecord = typeData->mesh.getResource();
    if (meshRecord != nullptr) {
        res_engine.touch(meshRecord);
    }
    // An empty item list also asks for a rebuild, which is how an entry hidden in an earlier frame
    // gets its items back.
    if (meshRecord == nullptr || typeData->mesh.id() != mesh.id() || !(meshRecord->detail > 0.0f) ||
        items.isEmpty(1)) {
        rebuildItems = 1;
        mesh.assign(typeData->mesh);
    }
    if (rebuildItems != 0 || meshData == nullptr) {
        // The mesh counts as usable only when the resource really is a mesh and the acquire
        // answers that resource's own data; anything else leaves meshData null and hides the
        // entry.
        auto* meshResource = dynamic_cast<MeshResource*>(mesh.getResource());
        meshData = meshResource != nullptr &&
                           mesh.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f) == &meshResource->data
                       ? &meshResource->data
                       : nullptr;
        if (meshData == nullptr) {
            return hide();
        }
    }

    // A skinned mesh is never left static: updateMatrices returns early for static entries, which
    // would freeze its bones.
    if ((meshData->flags & RES_MESH_SKINNED) != 0) {
        flags &= ~(RND_ENTRY_STATIC | RND_ENTRY_STATIC_FOOTPRINT);
    }
    // updateBound reads meshData and typeData without a check, so it must follow the steps that
    // acquire them.
    updateBound();
    typeData->lastUsedFrame = world_frame_counter;
    updateMatrices();
    // Merged geometry is already in world space and the batch lists hold
    // only static items: a change of the static state, either way, files
    // the items again.
    if (wasStatic != ((flags & RND_ENTRY_STATIC) != 0)) {
        rebuildItems = 1;
    }

    // Tested after the bound and matrices, which therefore stay current while the object is
    // hidden. The loaded value equals what prepare gives for an average texture detail of 0: a
    // weight of 0.8 gives 0.4.
    if (hiddenByOwner != 0) {
        deleteItems();
        flags |= RND_ENTRY_HIDDEN;
        loaded = weight * 0.5f;
        return RND_ENTRY_RESULT_HIDDEN;
    }
    if (view != nullptr && view->occlusion != 0) {
        registerOcclusion(view, occlusion);
    }
    return RND_ENTRY_RESULT_DRAWABLE;
}

void ObjectEntry::updateBound() {
    Resource* record = instance.getResource();
    if (record == nullptr || record->isInstance() == 0) {
        return;
    }
    auto* placed = static_cast<InstanceResource*>(record);
    const float radius = rnd_bound_radius(meshData->bound);
    // A sphere follows the mesh radius at every update. An infinite bound becomes a sphere only
    // once the mesh's detail is above 0.5, and never for a skinned mesh or the type flags in
    // kKeepsInfinite.
    if (placed->bound.mode == BOUND_SPHERE) {
        placed->bound.extent.x = radius;
    } else if (placed->bound.mode == BOUND_INF && (typeData->flags & kKeepsInfinite) == 0 &&
               mesh.getResource() != nullptr && mesh.getResource()->detail > 0.5f &&
               (meshData->flags & RES_MESH_SKINNED) == 0) {
        placed->updateWorldTreeNode();
        placed->bound.mode = BOUND_SPHERE;
        placed->bound.extent = Vector3{radius, 0.0f, 0.0f};
    }
    if ((typeData->flags & RES_OBJECT_PARTICLE) != 0) {
        res_engine.queueUpdate(record, 1.0f, 0.0f, 10.0f);
    }
    boundFrame = world_frame_counter;
}

void ObjectEntry::updateMatrices() {
    // A move wins over the static state and restarts the frame count. New entries start with this
    // flag, so their first pass fills the matrices even if the instance has long been unchanged.
    if ((flags & RND_ENTRY_MOVED) != 0) {
        flags &= ~(RND_ENTRY_MOVED | RND_ENTRY_STATIC | RND_ENTRY_STATIC_FOOTPRINT);
        instanceData->lastSetFrame = world_frame_counter;
    } else if ((flags & RND_ENTRY_STATIC) != 0) {
        return;
    }
    const int bones = count_bones(instanceData);
    skinned = instanceData->animations.isEmpty() ? 0 : 1;
    // The mapped bone count may exceed the instance's bones: the array covers both.
    const int mapped = static_cast<int>(instanceData->meshBoneCount);
    // With 3 bones and 5 mapped ones the array needs 5 matrices. The least is 1, because prepare
    // falls back on matrix 0.
    int needed = bones > mapped ? bones : mapped;
    if (needed < 1) {
        needed = 1;
    }
    // The array only grows. New slots start as identity, and slots not written below keep their
    // value. Growing moves the array, so item pointers into it must be set again, as prepare does.
    if (needed > boneCapacity) {
        Matrix4* grown = new Matrix4[needed];
        for (int i = 0; i < needed; ++i) {
            grown[i] = i < boneCapacity ? boneMatrices[i] : identity_matrix();
        }
        delete[] boneMatrices;
        boneMatrices = grown;
        boneCapacity = needed;
    }
    matrixCount = needed;
    // With one bone or none only matrix 0 is written, and world keeps its value.
    if (bones < 2) {
        const RenderBone* first = instanceData->firstBone();
        boneMatrices[0] = first != nullptr ? first->world : identity_matrix();
        return;
    }
    const RenderBone* root = instanceData->findBoneByName("bone00");
    world = root != nullptr ? root->world : identity_matrix();
    // Without mapped bones every slot gets the root's matrix, so any bone index a material names
    // places the section at the root.
    if (mapped == 0) {
        for (int i = 0; i < matrixCount; ++i) {
            boneMatrices[i] = world;
        }
        return;
    }
    // The instance's bone map is used only if it was made for this very mesh, with the same id and
    // bone count. Otherwise its entries could name the wrong bones, and the lookup goes by name.
    const bool mappedForMesh = meshData != nullptr && instanceData->meshId == mesh.id() &&
                               instanceData->meshBoneCount == meshData->boneCount &&
                               instanceData->meshBoneMap != nullptr;
    for (int i = 0; i < mapped; ++i) {
        const RenderBone* bone = nullptr;
        if (mappedForMesh) {
            bone = instanceData->findBone(instanceData->meshBoneMap[i]);
        } else if (meshData != nullptr && meshData->boneCount > 0) {
            // A slot beyond the mesh's bones keeps the root's name.
            char name[RES_BONE_NAME_SIZE] = "bone00";
            if (static_cast<std::uint32_t>(i) < meshData->boneCount) {
                std::memcpy(name, meshData->bones[i].name, RES_BONE_NAME_SIZE - 1);
                // The terminator is set first because strcspn needs one. The name is then cut at a
                // line end, so "bone03\r\n" is looked up as "bone03".
                name[RES_BONE_NAME_SIZE - 1] = '\0';
                name[std::strcspn(name, "\r\n")] = '\0';
            }
            bone = instanceData->findBoneByName(name);
        } else {
            bone = instanceData->firstBone();
        }
        // A bone that is not found gives identity, so no stale matrix remains in a mapped slot.
        boneMatrices[i] = bone != nullptr ? bone->world : identity_matrix();
    }
}
