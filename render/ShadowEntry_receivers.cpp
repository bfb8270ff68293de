/*
 * Keeps a shadow's two receiver lists in step with the world tree. A collection marks the
 * receivers it already has, walks the tree with a sphere test, adds receivers for newly reached
 * instances and deletes those the walk did not reach. Two flag bits on the resource records carry
 * this: RIF_OBJINSHADOWFRUSTUM says that a receiver exists, RIF_OBJINSHADOWREADY that the walk has
 * accepted the instance. As the bits sit on the records and not in the entry, one entry's
 * collection must finish before another's begins.
 */
#include "platform/CullBatch.h"
#include "platform/CullTester.h"
#include "render/DrawItem.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/ShadowEntry.h"
#include "render/rnd_poly_records.h"
#include "render/rnd_settings.h"
#include "render/rnd_walk.h"
#include "resources/GameInstanceData.h"
#include "resources/InstanceResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"

namespace {

// The codes a cull test leaves in an entry. Outside drops a resource together with its children,
// inside can spare the children their own tests, and crossing has them tested one by one.
constexpr int kCrossing = 0;
constexpr int kOutside = 1;
constexpr int kInside = 2;
constexpr std::uint32_t kMarks = RIF_OBJINSHADOWFRUSTUM | RIF_OBJINSHADOWREADY;

// A handle whose record is gone has no marks left to clear, so that case is passed over.
void clear_marks(ResourceRef& handle) {
    if (Resource* record = handle.getResource()) {
        record->flags &= ~kMarks;
    }
}

// The caller fills the entries and their count first. Resetting the test count leaves the sphere
// as the batch's sole test.
void run_sphere(CullBatch& batch, const CullVolume& sphere) {
    batch.testCount = 0;
    batch.addTest(sphere, CULL_CONTAIN, kCrossing, kOutside, kInside, kCrossing);
    sys_cull_tester.run(batch);
}

// The texture set a receiver vertex carries.
constexpr int kReceiverSets = 1;

} // namespace

ShadowObjectReceiver::ShadowObjectReceiver(Resource* objectInstance,
                                           const ResourceRef& objectType) {
    instance.bind(objectInstance);
    type.assign(objectType);
    placement.setIdentity();
}

// The marks are cleared while the handle is still bound, since the record is found through it. A
// mark left behind would keep a later walk from making a new receiver for the instance.
ShadowObjectReceiver::~ShadowObjectReceiver() {
    clear_marks(instance);
    deleteItems();
    instance.release();
    type.release();
}

// Takes the first item again and again, so it relies on an item leaving the list when it is
// deleted.
void ShadowObjectReceiver::deleteItems() {
    while (DualListNode* node = items.first(1)) {
        delete static_cast<DrawItem*>(node);
    }
}

ShadowPolyReceiver::ShadowPolyReceiver(Resource* gameInstance, const ResourceRef& gameType) {
    instance.bind(gameInstance);
    type.assign(gameType);
}

// The subsets belong to the receiver, although they lie in the shared section, so its ground
// leaves the shadow mesh with it.
ShadowPolyReceiver::~ShadowPolyReceiver() {
    clear_marks(instance);
    for (MeshSubset* subset : subsets) {
        CMS_Removesubset(subset);
    }
    subsets.clear();
    instance.release();
    type.release();
}

void ShadowEntry::collectReceivers() {
    for (T_List* list : {&objectReceivers, &polyReceivers}) {
        for (T_ListNode* node = list->first(); node != nullptr; node = node->next()) {
            ResourceRef& handle = list == &objectReceivers
                                      ? static_cast<ShadowObjectReceiver*>(node)->instance
                                      : static_cast<ShadowPolyReceiver*>(node)->instance;
            if (Resource* record = handle.getResource()) {
                // States the starting point for the walk: this instance has a receiver, but has
                // not been reached yet.
                record->flags = (record->flags & ~RIF_OBJINSHADOWREADY) | RIF_OBJINSHADOWFRUSTUM;
            }
        }
    }
    // Geometry is built before the walk, so a polygon receiver that the walk appends gets its own
    // at the next collection.
    for (T_ListNode* node = polyReceivers.first(); node != nullptr; node = node->next()) {
        auto* receiver = static_cast<ShadowPolyReceiver*>(node);
        if (Resource* record = receiver->instance.getResource()) {
            receiver->instanceData = rnd_walk_game_data(record);
            buildPolyReceiver(receiver);
        }
    }
    // The root is tested as a batch of one. Without a root nothing is marked as reached, and the
    // retiring step below deletes every receiver.
    Resource* root = worldRoot.getResource();
    if (root != nullptr) {
        CullBatch batch;
        batch.entryCount = 1;
        rnd_walk_fill_entry(batch.entries[0], root);
        run_sphere(batch, sphere);
        walkTested(batch, &root, 1);
    }
    retireReceivers();
}

namespace {

// The marks of an accepted game instance once its children are done; a new
// polygon receiver when it holds ground polygons.
void finish_game(ShadowEntry* entry, Resource* r, GameInstanceData* data) {
    // An instance that already has a receiver counts as reached even when it holds no polygons
    // now.
    if ((r->flags & RIF_OBJINSHADOWFRUSTUM) != 0) {
        r->flags |= RIF_OBJINSHADOWREADY;
    }
    if (!rnd_walk_has_polygons(data)) {
        return;
    }
    r->flags |= RIF_OBJINSHADOWREADY;
    // Setting the bit together with the append keeps an instance from getting a second receiver
    // when it is met again.
    if ((r->flags & RIF_OBJINSHADOWFRUSTUM) == 0) {
        r->flags |= RIF_OBJINSHADOWFRUSTUM;
        entry->polyReceivers.append(new ShadowPolyReceiver(r, data->gameType));
    }
}

// The walk stops at tree leaves, at instances without data and at those with ground polygons,
// whose children are not visited.
bool descends(Resource* r, GameInstanceData* data) {
    return (r->flags & RIF_WORLDTREELEAF) == 0 && data != nullptr && !rnd_walk_has_polygons(data);
}

} // namespace

// Entry n of the batch holds the result for resource n, so both must be in the same order and the
// test must have run already.
void ShadowEntry::walkTested(const CullBatch& batch, Resource* const* resources, int count) {
    for (int n = 0; n < count; ++n) {
        Resource* r = resources[n];
        const int code = batch.entries[n].code;
        if (code == kOutside || (r->flags & RIF_MANUALREG) != 0) {
            continue;
        }
        res_engine.touch(r);
        if (r->type == UC_IGAME) {
            GameInstanceData* data = rnd_walk_game_data(r);
            if (descends(r, data)) {
                // An infinite bound says nothing about where the children lie, so they are tested
                // even when the code says inside.
                const bool inside =
                    code == kInside && static_cast<InstanceResource*>(r)->bound.mode != BOUND_INF;
                Resource* child = r->firstChild();
                // A group is no larger than one cull batch can hold. The call that fills it also
                // moves child along, so the loop ends when no siblings are left.
                Resource* group[CullBatch::kMaxEntries];
                int size = 0;
                while ((size = rnd_walk_next_group(&child, group)) > 0) {
                    if (inside) {
                        walkInside(group, size);
                        continue;
                    }
                    // Each group gets a batch of its own, because the outer loop still has codes
                    // to read from the one it was given.
                    CullBatch tested;
                    tested.entryCount = size;
                    for (int k = 0; k < size; ++k) {
                        rnd_walk_fill_entry(tested.entries[k], group[k]);
                    }
                    run_sphere(tested, sphere);
                    walkTested(tested, group, size);
                }
            }
            finish_game(this, r, data);
        } else if (r->type == UC_IRENDER) {
            acceptRenderInstance(r);
        }
    }
}

// Used below a bound that lies wholly within the sphere. It makes the same choices as walkTested
// without cull tests, and its recursion stays untested all the way down.
void ShadowEntry::walkInside(Resource* const* resources, int count) {
    for (int n = 0; n < count; ++n) {
        Resource* r = resources[n];
        if ((r->flags & RIF_MANUALREG) != 0) {
            continue;
        }
        res_engine.touch(r);
        if (r->type == UC_IGAME) {
            GameInstanceData* data = rnd_walk_game_data(r);
            if (descends(r, data)) {
                Resource* child = r->firstChild();
                Resource* group[CullBatch::kMaxEntries];
                int size = 0;
                while ((size = rnd_walk_next_group(&child, group)) > 0) {
                    walkInside(group, size);
                }
            }
            finish_game(this, r, data);
        } else if (r->type == UC_IRENDER) {
            acceptRenderInstance(r);
        }
    }
}

void ShadowEntry::acceptRenderInstance(Resource* instance) {
    // The mark is set before the check, so a receiver made just now survives the retiring step of
    // the same collection.
    instance->flags |= RIF_OBJINSHADOWREADY;
    if ((instance->flags & RIF_OBJINSHADOWFRUSTUM) == 0) {
        checkObjectReceiver(instance);
    }
}

// Makes a receiver only if the instance's data and type can be acquired and the type is flagged to
// receive shadows. When data is not there yet, the instance stays without the frustum mark and is
// checked again at the next walk that reaches it.
void ShadowEntry::checkObjectReceiver(Resource* instance) {
    auto* data =
        static_cast<RenderInstanceData*>(instance->acquireData(ACQ_SELF, 1.0f, 0.0f, 10.0f));
    if (data == nullptr) {
        return;
    }
    Resource* typeRecord = data->renderType.getResource();
    if (typeRecord == nullptr || typeRecord->type != UC_TROBJECT) {
        return;
    }
    ObjectTypeData* typeData = res_acquire_object_type(data->renderType, 0, 10.0f);
    if (typeData == nullptr || (typeData->flags & RES_OBJECT_RECEIVES_SHADOWS) == 0) {
        return;
    }
    instance->flags |= RIF_OBJINSHADOWFRUSTUM;
    objectReceivers.append(new ShadowObjectReceiver(instance, data->renderType));
}

void ShadowEntry::retireReceivers() {
    T_ListNode* node = objectReceivers.first();
    while (node != nullptr) {
        // The next node is read first, because deleting the receiver takes this one's link with
        // it.
        T_ListNode* following = node->next();
        auto* receiver = static_cast<ShadowObjectReceiver*>(node);
        Resource* record = receiver->instance.getResource();
        if (record == nullptr || (record->flags & RIF_OBJINSHADOWREADY) == 0) {
            delete receiver;
        } else {
            // A receiver that stays gives up both marks, leaving the record ready for the next
            // collection, which sets them anew.
            record->flags &= ~kMarks;
        }
        node = following;
    }
    // Distant shadows lose their ground.
    const float least = rnd_shadow_detail;
    node = polyReceivers.first();
    while (node != nullptr) {
        T_ListNode* following = node->next();
        auto* receiver = static_cast<ShadowPolyReceiver*>(node);
        Resource* record = receiver->instance.getResource();
        // The detail limit applies to polygon receivers alone: with a detail of 0.3 and a limit of
        // 0.5 they all go, while object receivers remain.
        if (record == nullptr || (record->flags & RIF_OBJINSHADOWREADY) == 0 || detail < least) {
            delete receiver;
        } else {
            record->flags &= ~kMarks;
        }
        node = following;
    }
}

// Copies the ground polygons into subsets of the shared section, once per receiver. Each run of
// records is gone through twice, first to count vertices and indices, then to write them into a
// subset of that size.
void ShadowEntry::buildPolyReceiver(ShadowPolyReceiver* receiver) {
    const GameInstanceData* data = receiver->instanceData;
    if (receiver->built || receiverSection == nullptr || !rnd_walk_has_polygons(data)) {
        return;
    }
    // Set before the work, so subsets that cannot be made are not tried again. A receiver without
    // polygons returns above and is tried at the next collection.
    receiver->built = true;
    receiver->section = receiverSection;
    // Records in runs that fit one subset of 16-bit indices.
    constexpr std::uint32_t kMost = RND_BATCH_MOST_VERTICES;
    std::uint32_t offset = 0;
    std::uint32_t index = 0;
    while (index < data->polygonCount) {
        std::uint32_t runStart = offset;
        std::uint32_t vertices = 0;
        std::uint32_t indices = 0;
        std::uint32_t end = offset;
        PolyRecord record;
        std::uint32_t taken = 0;
        // Gathers records until the next would pass the limit. With a limit of 100 and records of
        // 60, 30 and 20 vertices, the first run takes 60 and 30, and the third record opens the
        // next run.
        while (index + taken < data->polygonCount) {
            std::uint32_t next = end;
            if (!rnd_next_poly_record(data, &next, &record)) {
                // A record that cannot be read ends the outer loop too, but the records already
                // counted in this run are still written.
                index = data->polygonCount;
                break;
            }
            // Empty or oversized records are stepped over without being counted. Any other record
            // fits an empty run, so each run takes at least one and the outer loop moves on.
            const bool used =
                record.vertexCount > 0 && record.triangleCount > 0 && record.vertexCount <= kMost;
            if (used && vertices + record.vertexCount > kMost) {
                break;
            }
            if (used) {
                vertices += record.vertexCount;
                indices += record.triangleCount * 3;
            }
            end = next;
            ++taken;
        }
        index += taken;
        offset = end;
        if (vertices == 0) {
            continue;
        }
        MeshSubset* subset = CMS_Addsubset(receiverSection, static_cast<int>(vertices),
                                           static_cast<int>(indices), 0);
        // Just this run's polygons are missing then; index and offset already stand at the next
        // run.
        if (subset == nullptr) {
            continue;
        }
        receiver->subsets.push_back(subset);
        std::uint32_t at = runStart;
        std::uint32_t firstVertex = 0;
        std::uint32_t firstIndex = 0;
        while (at < end && rnd_next_poly_record(data, &at, &record)) {
            // These must be the same exclusions as in the counting pass, or the writes would not
            // match the size of the subset.
            if (record.vertexCount == 0 || record.triangleCount == 0 ||
                record.vertexCount > kMost) {
                continue;
            }
            rnd_write_poly_record(subset, record, kReceiverSets, firstVertex, firstIndex,
                                  firstVertex);
            // Records lie end to end: after one of 4 vertices and 2 triangles, the next starts at
            // vertex 4 and index 6.
            firstVertex += record.vertexCount;
            firstIndex += record.triangleCount * 3;
        }
    }
}
