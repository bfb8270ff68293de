/*
 * Gathers the scene instances a view can draw and turns them into entries of that view.
 * collectVisible calls markSeen on the entries it already has, tests the world root and lets
 * walkTested descend the instance tree in groups; a subtree found wholly inside goes to
 * walkInside, which tests nothing more. Accepted objects, lights and polygon holders without
 * RIF_INFRUSTUM become candidates in the render system's scene arrays, counted in candidateCounts.
 * createEntries then turns the candidates into entries and empties the arrays, and retireEntries
 * follows it, dropping entries that are not kept and pairing shadow casters with lights.
 */
#include "render/CameraView.h"

#include "platform/CullTester.h"
#include "render/LightEntry.h"
#include "render/ObjectEntry.h"
#include "render/PolyEntry.h"
#include "render/RenderSystem.h"
#include "render/ShadowEntry.h"
#include "render/rnd_settings.h"
#include "render/rnd_walk.h"
#include "resources/GameInstanceData.h"
#include "resources/InstanceResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"

#include <cmath>

std::uint32_t CameraView::testedChildren = 0;
std::uint32_t CameraView::insideChildren = 0;

namespace {

// Result codes of the walk's tests.
constexpr int kCrossing = 0;
constexpr int kOutside = 1;
constexpr int kInside = 2;
// The frustum test's kind: the tester has no such test and leaves the codes
// as the distance test set them, so the distance sphere alone decides.
constexpr int kFrustumTest = 3;

// Scene arrays of the render system.
constexpr int kObjectCandidates = 0;
// Objects and lights take two handles per candidate, the instance at 2n and its type at 2n + 1;
// polygon holders take one, at n. release_candidates loops from the first array number to the
// last, so the three must stay consecutive.
constexpr int kLightCandidates = 1;
constexpr int kPolygonCandidates = 2;

// How many candidates each array holds this frame.
int candidateCounts[3] = {};

// testCount goes back to zero first so that the batch holds these two tests alone. Verdicts land
// in the entries themselves, which is why walkTested can read entries[n].code for resources[n].
void run_tests(CullBatch& batch, const CameraView& view) {
    batch.testCount = 0;
    batch.addTest(view.distanceVolume, CULL_CONTAIN, kCrossing, kOutside, kInside, kCrossing);
    batch.addTest(view.frustumVolume, kFrustumTest, kCrossing, kOutside, kInside, kCrossing);
    sys_cull_tester.run(batch);
}

// Whether the walk goes into the game instance's children.
bool descends(Resource* resource, GameInstanceData* data) {
    return (resource->flags & RIF_WORLDTREELEAF) == 0 && data != nullptr &&
           !rnd_walk_has_polygons(data);
}

// A render instance new to the view takes its extent from its object
// type's mesh: an "#INF" mesh replaces the bound, otherwise the instance
// keeps its centre and mode and takes the mesh's size in that mode.
void fix_extent(Resource* child) {
    // createEntries sets RIF_INFRUSTUM when it makes an entry, so an instance with the flag keeps
    // the bound it has, and an unloaded one waits until a later walk finds it loaded.
    if (child->type != UC_IRENDER || (child->flags & RIF_INFRUSTUM) != 0 || !child->isLoaded()) {
        return;
    }
    auto* render = static_cast<RenderInstanceResource*>(child);
    if (render->data.kind != RES_KIND_OBJECT) {
        return;
    }
    ObjectTypeData* type = res_acquire_object_type(render->data.renderType, 0, 10.0f);
    if (type == nullptr) {
        return;
    }
    auto* meshRecord = dynamic_cast<MeshResource*>(type->mesh.getResource());
    // The mesh bound is used only when acquire hands back this record's own data; null or another
    // pointer leaves the instance's bound as it is.
    if (meshRecord == nullptr || type->mesh.acquire(0, 0.0f, 0.0f, 10.0f) != &meshRecord->data) {
        return;
    }
    const Bound& meshBound = meshRecord->data.bound;
    Bound& bound = render->bound;
    if (meshBound.mode == BOUND_INF) {
        bound = meshBound;
        return;
    }
    rnd_fit_bound(bound, meshBound);
}

// The marks and candidate of a game instance once its children are done.
void finish_game(Resource* resource, GameInstanceData* data) {
    if ((resource->flags & RIF_INFRUSTUM) != 0) {
        resource->flags |= RIF_READY;
    }
    if (!rnd_walk_has_polygons(data)) {
        return;
    }
    resource->flags |= RIF_READY;
    // A holder with RIF_INFRUSTUM has already been through createPolyEntry and must not be queued
    // twice. With the array full the holder is passed over and, still without the flag, can be
    // queued by a later walk.
    if ((resource->flags & RIF_INFRUSTUM) == 0 &&
        candidateCounts[kPolygonCandidates] < rnd_system.sceneArrayCapacity(kPolygonCandidates)) {
        rnd_system.sceneArray(kPolygonCandidates)[candidateCounts[kPolygonCandidates]++].bind(
            resource);
    }
}

// A pair candidate while twice the pairs stay below the array's capacity.
void add_pair(int array, Resource* instance, Resource* type) {
    int& count = candidateCounts[array];
    ResourceRef* pairs = rnd_system.sceneArray(array);
    // Two free places are needed. With a capacity of 8 the fourth pair has count 3, 6 >= 7 fails
    // and places 6 and 7 are filled; the next pair meets 8 >= 7 and is dropped. With a capacity of
    // 7 the fourth pair already stops at 6 >= 6.
    if (pairs == nullptr || 2 * count >= rnd_system.sceneArrayCapacity(array) - 1) {
        return;
    }
    pairs[2 * count].bind(instance);
    pairs[2 * count + 1].bind(type);
    ++count;
}

void release_candidates() {
    for (int array = kObjectCandidates; array <= kPolygonCandidates; ++array) {
        ResourceRef* handles = rnd_system.sceneArray(array);
        int used =
            array == kPolygonCandidates ? candidateCounts[array] : 2 * candidateCounts[array];
        for (int n = 0; handles != nullptr && n < used; ++n) {
            handles[n].release();
        }
        candidateCounts[array] = 0;
    }
}

} // namespace

void rnd_walk_fill_entry(CullEntry& entry, Resource* resource) {
    entry.code = kCrossing;
    entry.owner = resource;
    const Bound* bound =
        resource->isInstance() != 0 ? &static_cast<InstanceResource*>(resource)->bound : nullptr;
    if (bound == nullptr) {
        entry.kind = CULL_ENTRY_EVERYTHING;
        return;
    }
    // The entry kinds follow the bound modes; a sphere or box carries its volume.
    entry.kind = bound->mode;
    entry.center[0] = bound->center.x;
    entry.center[1] = bound->center.y;
    entry.center[2] = bound->center.z;
    entry.extent[0] = bound->extent.x;
    entry.extent[1] = bound->extent.y;
    entry.extent[2] = bound->extent.z;
}

// The data of a game instance when it can be acquired, else null.
GameInstanceData* rnd_walk_game_data(Resource* resource) {
    return static_cast<GameInstanceData*>(resource->acquireData(ACQ_SELF, 1.0f, 0.0f, 10.0f));
}

bool rnd_walk_has_polygons(const GameInstanceData* data) {
    return data != nullptr && data->polygonCount > 0;
}

bool rnd_walk_child(const Resource* child) {
    return child->type == UC_IRENDER || child->type == UC_IGAME;
}

// For a box this is the length of the extent vector, so extent 3, 4, 12 gives 13 and the sphere
// reaches the corners. A sphere keeps its radius in extent.x, and every other mode gives 0.
float rnd_bound_radius(const Bound& bound) {
    if (bound.mode == BOUND_AABB) {
        const Vector3& e = bound.extent;
        return std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    }
    return bound.mode == BOUND_SPHERE ? bound.extent.x : 0.0f;
}

// With a mesh box of 3, 4, 12 a sphere instance gets radius 13 and a box instance gets 3, 4, 12.
// With a mesh sphere of radius 5 they get 5 and 5, 5, 5. An instance bound in another mode is left
// alone.
void rnd_fit_bound(Bound& bound, const Bound& meshBound) {
    const Vector3& e = meshBound.extent;
    if (bound.mode == BOUND_SPHERE) {
        bound.extent.x = meshBound.mode == BOUND_AABB ? rnd_bound_radius(meshBound) : e.x;
    } else if (bound.mode == BOUND_AABB) {
        bound.extent = meshBound.mode == BOUND_AABB ? e : Vector3{e.x, e.x, e.x};
    }
}

MeshData* rnd_loaded_mesh(ResourceRef& handle) {
    auto* record = dynamic_cast<MeshResource*>(handle.getResource());
    if (record == nullptr || handle.acquire(ACQ_SELF, 1.0f, 0.0f, 10.0f) != &record->data) {
        return nullptr;
    }
    return &record->data;
}

// Collects the next fitting siblings and leaves *child on the first one not yet looked at, so the
// caller repeats the call until it returns 0. With 2 * kMaxEntries + 1 fitting children the calls
// return kMaxEntries twice, then 1, then 0.
int rnd_walk_next_group(Resource** child, Resource** group) {
    int count = 0;
    while (*child != nullptr && count < CullBatch::kMaxEntries) {
        if (rnd_walk_child(*child)) {
            group[count++] = *child;
        }
        *child = (*child)->nextSibling();
    }
    return count;
}

void CameraView::collectVisible() {
    for (T_ListNode* node = objectEntries.first(); node != nullptr; node = node->next()) {
        static_cast<ObjectEntry*>(node)->markSeen();
    }
    for (T_List* list : {&lightEntries, &polyEntries}) {
        for (T_ListNode* node = list->first(); node != nullptr; node = node->next()) {
            static_cast<SceneEntry*>(node)->markSeen();
        }
    }
    Resource* root = worldRoot.getResource();
    if (root != nullptr) {
        CullBatch batch;
        batch.entryCount = 1;
        rnd_walk_fill_entry(batch.entries[0], root);
        run_tests(batch, *this);
        walkTested(batch, &root, 1);
    }
    // New entries join the lists before retirement, so a light found by this walk already takes
    // part when retireEntries pairs shadows.
    createEntries();
    retireEntries();
}

// Expects codes that run_tests has already written. Each level of the recursion keeps its own
// sibling cursor and group on the stack, so a deeper tree costs more stack.
void CameraView::walkTested(const CullBatch& batch, Resource* const* resources, int count) {
    for (int n = 0; n < count; ++n) {
        Resource* r = resources[n];
        int code = batch.entries[n].code;
        ++frameCounters[0];
        // An instance flagged RIF_MANUALREG is counted and treated like one outside, whatever its
        // code, and nothing below it is walked.
        if (code == kOutside || (r->flags & RIF_MANUALREG) != 0) {
            ++frameCounters[2];
            requestInstanceDetail(r, 1);
            continue;
        }
        ++frameCounters[1];
        res_engine.touch(r);
        requestInstanceDetail(r, 0);
        if (r->requestedDetail < rnd_object_detail) {
            continue;
        }
        if (r->type == UC_IGAME) {
            GameInstanceData* data = rnd_walk_game_data(r);
            if (descends(r, data)) {
                // Children of a contained instance are taken as contained too, which saves their
                // tests. A BOUND_INF bound says nothing about where the children are, so they
                // still go through the tester.
                const bool inside =
                    code == kInside && static_cast<InstanceResource*>(r)->bound.mode != BOUND_INF;
                Resource* child = r->firstChild();
                Resource* group[CullBatch::kMaxEntries];
                int size = 0;
                while ((size = rnd_walk_next_group(&child, group)) > 0) {
                    if (inside) {
                        insideChildren += static_cast<std::uint32_t>(size);
                        walkInside(group, size);
                        continue;
                    }
                    CullBatch tested;
                    tested.entryCount = size;
                    for (int k = 0; k < size; ++k) {
                        // The bound has to be fitted before rnd_walk_fill_entry copies it into the
                        // entry, or the test would run on the old size.
                        fix_extent(group[k]);
                        rnd_walk_fill_entry(tested.entries[k], group[k]);
                    }
                    testedChildren += static_cast<std::uint32_t>(size);
                    run_tests(tested, *this);
                    walkTested(tested, group, size);
                }
            }
            finish_game(r, data);
        } else if (r->type == UC_IRENDER) {
            acceptRenderInstance(r);
        }
    }
}

void CameraView::walkInside(Resource* const* resources, int count) {
    for (int n = 0; n < count; ++n) {
        Resource* r = resources[n];
        ++frameCounters[1];
        res_engine.touch(r);
        requestInstanceDetail(r, 0);
        if ((r->flags & RIF_MANUALREG) != 0) {
            continue;
        }
        if (r->type == UC_IGAME) {
            GameInstanceData* data = rnd_walk_game_data(r);
            if (descends(r, data)) {
                Resource* child = r->firstChild();
                Resource* group[CullBatch::kMaxEntries];
                int size = 0;
                while ((size = rnd_walk_next_group(&child, group)) > 0) {
                    insideChildren += static_cast<std::uint32_t>(size);
                    walkInside(group, size);
                }
            }
            finish_game(r, data);
        } else if (r->type == UC_IRENDER) {
            acceptRenderInstance(r);
        }
    }
}

void CameraView::acceptRenderInstance(Resource* instance) {
    instance->flags |= RIF_READY;
    ++frameCounters[3];
    // An instance with the flag already has its entry, or is a camera, which gets none;
    // classifying it again would queue a second entry.
    if ((instance->flags & RIF_INFRUSTUM) == 0) {
        classifyRenderInstance(instance);
    }
}

void CameraView::classifyRenderInstance(Resource* instance) {
    auto* data =
        static_cast<RenderInstanceData*>(instance->acquireData(ACQ_SELF, 1.0f, 0.0f, 10.0f));
    if (data == nullptr) {
        return;
    }
    Resource* type = data->renderType.getResource();
    if (type == nullptr) {
        return;
    }
    switch (type->type) {
    case UC_TRCAMERA:
        instance->flags |= RIF_INFRUSTUM | RIF_READY;
        break;
    case UC_TRLIGHT:
        add_pair(kLightCandidates, instance, type);
        break;
    case UC_TROBJECT:
        add_pair(kObjectCandidates, instance, type);
        break;
    default:
        break;
    }
}

void CameraView::createEntries() {
    ResourceRef* objects = rnd_system.sceneArray(kObjectCandidates);
    for (int n = 0; n < candidateCounts[kObjectCandidates]; ++n) {
        Resource* instance = objects[2 * n].getResource();
        if (instance != nullptr) {
            // Setting RIF_INFRUSTUM here, and not when the pair was added, leaves an instance that
            // was dropped for want of room unflagged.
            instance->flags |= RIF_INFRUSTUM | RIF_READY;
            objectEntries.append(new ObjectEntry(objects[2 * n], objects[2 * n + 1], this));
        }
    }
    ResourceRef* lights = rnd_system.sceneArray(kLightCandidates);
    for (int n = 0; n < candidateCounts[kLightCandidates]; ++n) {
        Resource* instance = lights[2 * n].getResource();
        if (instance != nullptr) {
            instance->flags |= RIF_INFRUSTUM;
            lightEntries.append(new LightEntry(lights[2 * n], lights[2 * n + 1], this));
            ++lightEntryCount;
        }
    }
    ResourceRef* polygons = rnd_system.sceneArray(kPolygonCandidates);
    for (int n = 0; n < candidateCounts[kPolygonCandidates]; ++n) {
        Resource* holder = polygons[n].getResource();
        if (holder == nullptr) {
            continue;
        }
        // Both flags start cleared, and createPolyEntry sets them again only once the world mesh
        // is loaded. A holder whose mesh is not there yet thus stays eligible for finish_game.
        holder->flags &= ~(RIF_INFRUSTUM | RIF_READY);
        GameInstanceData* data = holder->type == UC_IGAME ? rnd_walk_game_data(holder) : nullptr;
        if (rnd_walk_has_polygons(data)) {
            createPolyEntry(holder, data);
        }
    }
    release_candidates();
}

void CameraView::retireEntries() {
    T_ListNode* node = objectEntries.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        auto* entry = static_cast<ObjectEntry*>(node);
        if (entry->isKept()) {
            entry->clearMarks();
            if (entry->castsShadows != 0 && entry->shadowGroup != 0) {
                pairShadows(entry);
            }
        } else {
            deleteObjectEntry(entry);
        }
        node = following;
    }
    node = lightEntries.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        auto* entry = static_cast<LightEntry*>(node);
        bool kept = entry->isKept();
        entry->clearMarks();
        if (!kept) {
            if (Resource* instance = entry->instance.getResource()) {
                instance->requestDetail(0.0f);
            }
            delete entry;
        }
        node = following;
    }
    node = polyEntries.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        auto* entry = static_cast<PolyEntry*>(node);
        if (entry->isKept()) {
            entry->clearMarks();
        } else {
            deletePolyEntry(entry);
        }
        node = following;
    }
}

// One shadow entry serves one shadow group under one light: three objects of the same group and
// two lights with nonzero ids make two shadow entries and six addCaster calls. retireEntries calls
// this for each kept caster on every pass, so casters are handed over again each time.
void CameraView::pairShadows(ObjectEntry* entry) {
    for (T_ListNode* node = lightEntries.first(); node != nullptr; node = node->next()) {
        auto* light = static_cast<LightEntry*>(node);
        const std::uint32_t lightId = light->instance.id();
        if (lightId == 0) {
            continue;
        }
        SceneEntry** slot = shadowIndex.find(entry->shadowGroup, lightId);
        ShadowEntry* shadow = nullptr;
        if (slot != nullptr) {
            shadow = static_cast<ShadowEntry*>(*slot);
        } else {
            shadow = new ShadowEntry(light, entry->shadowGroup);
            if (shadowIndex.insert(entry->shadowGroup, lightId, shadow) == nullptr) {
                delete shadow;
                continue;
            }
            shadowEntries.append(shadow);
        }
        shadow->addCaster(entry->instance, entry->type, entry->instanceData, entry->typeData,
                          entry);
    }
}

void CameraView::deleteObjectEntry(ObjectEntry* entry) {
    entry->clearMarks();
    if (Resource* instance = entry->instance.getResource()) {
        instance->requestDetail(0.0f);
    }
    // pairShadows handed this entry's pointer to shadow entries, so they have to be told before it
    // is deleted. The whole list is visited because the object may cast under several lights.
    if (entry->castsShadows != 0) {
        for (T_ListNode* node = shadowEntries.first(); node != nullptr; node = node->next()) {
            static_cast<ShadowEntry*>(node)->markCasterDead(entry);
        }
    }
    delete entry;
}
