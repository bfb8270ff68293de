/*
 * Builds the per-frame data of one shadow, for a shadow group and a light: which objects cast it,
 * the bound around them, its detail and the mesh sections to draw. Casters come in through
 * addCaster and are flagged by markCasterDead. Each frame update finds the light again by id,
 * deletes dead casters, reloads the data of the others, merges their bounds and copies their
 * matrices, then collects receivers while casters remain. Casters point to object entries they do
 * not own, so an entry must be reported dead before it goes.
 */
#include "render/ShadowEntry.h"

#include "render/CameraView.h"
#include "render/LightEntry.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/ObjectEntry.h"
#include "render/rnd_walk.h"
#include "resources/InstanceResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/world_frame_counter.h"

#include <cmath>

namespace {

// The receiver section's vertex record in a mesh file: position, normal,
// colour and one (u, v, w, q) set.
constexpr std::int32_t kReceiverVertexSize = 52;

// The placement a caster's section is drawn with: the bone matrix the
// section names (matrix 0 when it names none), after the world matrix when
// the object is skinned.
Matrix4 section_matrix(const ShadowCaster& caster, const MeshSection* section, bool skinned) {
    std::int32_t bone = section->material.bones[0];
    const auto count = static_cast<std::int32_t>(caster.boneMatrices.size());
    // A negative or too large index falls back to matrix 0, so the caster needs at least one
    // matrix; updateCasters skips casters without.
    const Matrix4& own = caster.boneMatrices[bone >= 0 && bone < count ? bone : 0];
    if (!skinned) {
        return own;
    }
    Matrix4 product;
    product.setProduct(own, caster.world);
    return product;
}

} // namespace

float rnd_shadow_detail_of(float radius, const Vector3& centre, const Vector3& camera,
                           float halfCotangent) {
    const float dx = centre.x - camera.x;
    const float dy = centre.y - camera.y;
    const float dz = centre.z - camera.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    // Nearer than about 0.32 the quotient is not taken, which also keeps a zero distance out of
    // the division.
    if (squared < 0.1f) {
        return 1.0f;
    }
    // Radius 1 and cotangent 2 at distance 4 give 0.5; at distance 1 the result 2 is clamped to 1.
    const float d = radius * halfCotangent / std::sqrt(squared);
    return d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
}

float rnd_shadow_extent(float radius, int size) {
    if (size <= 2) {
        return 0.0f;
    }
    const auto s = static_cast<float>(size);
    // Radius 1 at size 66 gives 10 x 66 / 64 = 10.3125. At size 2 the divisor would be 0, hence
    // the early return.
    return radius * 10.0f * s / (s - 2.0f);
}

ShadowEntry::ShadowEntry(LightEntry* lightEntry, std::uint32_t shadowGroup)
    : light(lightEntry), group(shadowGroup) {
    if (lightEntry != nullptr) {
        // The id outlives the pointer: updateCasters looks the light up by it each frame.
        lightId = lightEntry->instance.id();
    }
    // Not updated yet: the first update comes in the frame of creation.
    updatedFrame = world_frame_counter - 1;
    bound.mode = BOUND_SPHERE;
    receiverMesh = CM_Init(RND_SECTION_FLAGS, RND_VF_PLAIN, RND_INDEX_16);
    // White at half alpha, without textures or bones.
    MeshMaterial material = {};
    material.headerSize = RND_MESH_MATERIAL_BYTES;
    for (float& c : material.diffuse) {
        c = 1.0f;
    }
    material.diffuse[3] = 0.5f;
    material.baseTexture = material.secondTexture = material.thirdTexture = -1;
    material.lightMapTexture = material.glossTexture = material.reflectionTexture = -1;
    material.keptIndex = material.index78 = -1;
    material.vertexSize = kReceiverVertexSize;
    for (std::int16_t& b : material.bones) {
        b = -1;
    }
    if (receiverMesh != nullptr) {
        receiverSection = CM_Addsection(receiverMesh, RND_SECTION_FLAGS, material, RND_VF_PLAIN,
                                        RND_INDEX_16, 0, 0);
    }
}

ShadowEntry::~ShadowEntry() {
    for (ShadowCaster* caster : casters) {
        delete caster;
    }
    casters.clear();
    while (T_ListNode* node = objectReceivers.first()) {
        delete static_cast<ShadowObjectReceiver*>(node);
    }
    // Before the receiver mesh is deleted, since these receivers take their subsets out of its
    // section as they go.
    while (T_ListNode* node = polyReceivers.first()) {
        delete static_cast<ShadowPolyReceiver*>(node);
    }
    casterItems.clear();
    if (receiverMesh != nullptr) {
        delete receiverMesh;
        receiverMesh = nullptr;
        receiverSection = nullptr;
    }
    worldRoot.release();
}

void ShadowEntry::addCaster(const ResourceRef& objectInstance, const ResourceRef& objectType,
                            RenderInstanceData* instanceData, ObjectTypeData* typeData,
                            ObjectEntry* entry) {
    if (entry == nullptr || instanceData == nullptr || typeData == nullptr ||
        objectInstance.id() == 0 || objectType.id() == 0) {
        return;
    }
    for (const ShadowCaster* caster : casters) {
        // One record per object entry. A dead record has no owner, so it does not stop a new entry
        // at the same address from being added.
        if (caster->owner == entry) {
            return;
        }
    }
    auto* caster = new ShadowCaster;
    caster->instance.assign(objectInstance);
    caster->type.assign(objectType);
    caster->instanceData = instanceData;
    caster->typeData = typeData;
    caster->owner = entry;
    caster->world.setIdentity();
    casters.push_back(caster);
}

void ShadowEntry::markCasterDead(const ObjectEntry* entry) {
    for (ShadowCaster* caster : casters) {
        if (caster->owner == entry) {
            // Flagged here and deleted by a later updateCasters. Clearing the owner keeps the
            // entry's pointer from being followed or matched once the entry is gone.
            caster->dead = 1;
            caster->owner = nullptr;
        }
    }
}

int ShadowEntry::update(CameraView* view) {
    worldRoot.assign(view->worldRoot);
    updateCasters(view);
    viewMatrix = view->viewMatrix;
    if (casters.empty()) {
        return 0;
    }
    collectReceivers();
    return 1;
}

void ShadowEntry::updateCasters(CameraView* view) {
    // Further calls in the same frame keep the first call's results.
    if (updatedFrame == world_frame_counter) {
        return;
    }
    updatedFrame = world_frame_counter;
    // The old pointer may be stale, so the light is searched in this view's list; when it is
    // absent each caster is deleted below.
    light = nullptr;
    for (T_ListNode* node = view->lightEntries.first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<LightEntry*>(node);
        if (entry->instance.id() == lightId) {
            light = entry;
            break;
        }
    }
    std::size_t kept = 0;
    for (ShadowCaster* caster : casters) {
        if (light == nullptr || caster->dead != 0) {
            delete caster;
        } else {
            // Compacts in place, keeping the order: with A dead, B moves to slot 0 and C to slot
            // 1, and resize cuts the list to 2.
            casters[kept++] = caster;
        }
    }
    casters.resize(kept);
    // Items point into caster meshes, so the old ones go even when no caster is left.
    casterItems.clear();
    if (casters.empty()) {
        return;
    }

    bool first = true;
    for (ShadowCaster* caster : casters) {
        Resource* record = caster->instance.getResource();
        caster->instanceData = record != nullptr && caster->type.id() != 0
                                   ? static_cast<RenderInstanceData*>(
                                         caster->instance.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f))
                                   : nullptr;
        caster->typeData = caster->instanceData != nullptr
                               ? res_acquire_object_type(caster->type, 0, 10.0f)
                               : nullptr;
        caster->meshData =
            caster->typeData != nullptr ? rnd_loaded_mesh(caster->typeData->mesh) : nullptr;
        // Mesh data implies a record, instance data and type data, so the later tests may follow
        // those pointers. isInstance must hold before the cast to InstanceResource below.
        if (caster->meshData == nullptr || caster->owner == nullptr ||
            caster->instanceData->shadowGroup != group || record->isInstance() == 0) {
            // Skipped for the rest of this update and deleted by the next frame's.
            caster->dead = 1;
            continue;
        }
        // A reference: the fit updates the instance's own bound.
        Bound& placed = static_cast<InstanceResource*>(record)->bound;
        rnd_fit_bound(placed, caster->meshData->bound);
        // The first living caster replaces last frame's bound; merging into the old one would
        // never let it shrink.
        if (first) {
            bound = placed;
            first = false;
        } else {
            bound.merge(placed);
        }
    }
    if (first) {
        return;
    }
    const float r = rnd_bound_radius(bound);
    const Vector3 camera = view->position();
    // Camera coordinates are ten times the bound's metres: a camera at 50 counts as 5.
    detail = rnd_shadow_detail_of(r, bound.center,
                                  Vector3{camera.x * 0.1f, camera.y * 0.1f, camera.z * 0.1f},
                                  view->halfCotangent);
    sphere.setSphere(bound.center, r);

    for (ShadowCaster* caster : casters) {
        if (caster->dead != 0) {
            continue;
        }
        // The object entry computed the frame's matrices already.
        const ObjectEntry* owner = caster->owner;
        caster->matrixCount = owner->matrixCount;
        caster->world = owner->world;
        // A negative count is taken as 0, giving an empty list.
        caster->boneMatrices.assign(owner->boneMatrices,
                                    owner->boneMatrices +
                                        (owner->matrixCount > 0 ? owner->matrixCount : 0));
        Mesh* mesh = caster->meshData->mesh;
        if (caster->boneMatrices.empty() || mesh == nullptr) {
            continue;
        }
        for (std::uint32_t i = 0; i < mesh->sectionCount; ++i) {
            if (MeshSection* section = mesh->sections[i]) {
                casterItems.push_back(ShadowCasterItem{
                    section, section_matrix(*caster, section, owner->skinned != 0)});
            }
        }
    }
}
