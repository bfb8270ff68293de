/*
 * Builds walk networks from decoded text, fills them with pedestrians and their objects, and takes
 * both apart again. Records come from pools and hang in linked lists: networks in one list and in
 * a key table, edges, links and pedestrians under their network. Removal is split in two:
 * removeWalkNetwork empties a network and hides its key, and the next update unlinks and frees the
 * record, since other networks may still point at it. The networksChanged flag tells that update
 * to look up the neighbour keys again.
 */
#include "traffic/PedestrianManager.h"

#include "platform/sys_text.h"
#include "resources/GameInstanceResource.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "world/types/PedType.h"

#include <cmath>
#include <cstdlib>

namespace {

PedestrianManager* current_manager = nullptr;
float overall_density = 0.01f;
float per_network_density = 0.011f;

// Edges shorter than this are dropped.
constexpr float kShortestEdge = 0.0001f;
// A ped object stands this far above its walk plane when it is made.
constexpr float kObjectLift = 2.0f;

// Gives 0 to 1, both ends included: the mask limits rand to 0..32767 and the factor is about
// 1/32767.
float random_fraction() {
    return static_cast<float>(std::rand() & 0x7fff) * 0.00003051851f;
}

// v rounded towards zero, kept inside the int range (NaN gives 0).
int truncated(float v) {
    // The negated test also catches NaN. Both limits lie inside the int range, so the cast below
    // cannot overflow.
    if (!(v > -2e9f)) {
        return v < 0.0f ? -2000000000 : 0;
    }
    if (v >= 2e9f) {
        return 2000000000;
    }
    return static_cast<int>(v);
}

// Gives record back to pool holding nothing: its handle is emptied and its
// token dropped now, not when the record is taken again.
template <typename T>
void give_emptied(RecordPool<T>& pool, T* record) {
    // The reset clears the links too, so callers read a record's next pointer before they pass it
    // here.
    record->~T();
    new (record) T();
    pool.give(record);
}

// The mask needs a power of two for the bucket count; negative keys work as well, -1 landing in
// bucket 1023.
int bucket_of(int key) {
    return key & (PEDESTRIAN_KEY_BUCKETS - 1);
}

} // namespace

PedestrianManager::PedestrianManager(float time) : lastUpdate(time) {
    // With radius 1 the walker law gives 2.2222 / 0.6667 - 0.3333 = 3 at term 0 and fades to 0 at
    // term 6. The wall law gives 1.875 / 0.75 - 0.5 = 2 at term 1 and fades to 0 at term 4.
    PedestrianForceLaw walker = {2.2222223f, 0.33333334f, 1.6666666f};
    PedestrianForceLaw wall = {1.875f, 0.5f, 0.75f};
    forceTable.add(1, WALK_PEDESTRIAN, 0, walker, walker);
    forceTable.add(1, WALK_WALL, 1, wall, wall);
    current_manager = this;
}

PedestrianManager::~PedestrianManager() {
    // The test keeps the deletion of an older manager from clearing a newer one.
    if (current_manager == this) {
        current_manager = nullptr;
    }
}

PedestrianManager* PedestrianManager::current() {
    return current_manager;
}

// Read only while a network is being built, so a change leaves pedestrians already made as they
// are.
void PedestrianManager::setDensity(float d, float e) {
    overall_density = d;
    per_network_density = e;
}

float PedestrianManager::density() {
    return overall_density;
}

float PedestrianManager::networkDensity() {
    return per_network_density;
}

// Searches the key table, not the network list: a removed network is no longer found even while
// its record waits for the next update.
WalkNetwork* PedestrianManager::network(int key) const {
    for (WalkNetwork* n = byKey[bucket_of(key)]; n != nullptr; n = n->nextByKey) {
        if (n->key == key) {
            return n;
        }
    }
    return nullptr;
}

int PedestrianManager::addWalkNetwork(int key, const char* text, ResourceRef& owner) {
    if (network(key) != nullptr) {
        return 1;
    }
    // walkData is one buffer shared by all calls; build copies what it needs into pool records, so
    // the next call may overwrite it.
    int length = traffic_walk_decode(text != nullptr ? text : "", walkData, TRAFFIC_WALK_DATA_SIZE);
    WalkData data;
    if (length < 0 || traffic_walk_read(walkData, length, &data) < 0) {
        return 0;
    }
    return build(key, data, owner) != nullptr ? 1 : 0;
}

WalkNetwork* PedestrianManager::build(int key, const WalkData& data, ResourceRef& owner) {
    WalkNetwork* n = networkPool.take();
    if (n == nullptr) {
        return nullptr;
    }
    n->key = key;
    n->object.assign(owner);
    n->originX = data.originX;
    n->originZ = data.originZ;
    n->planeA = data.planeA;
    n->planeB = data.planeB;
    n->planeC = data.planeC;
    // Appending through a tail pointer keeps the edges in the order of the data.
    WalkEdge** edgeTail = &n->edges;
    for (uint32_t i = 0; i < data.edgeCount; ++i) {
        const uint8_t* at = data.edges + i * TRAFFIC_WALK_EDGE_SIZE;
        float x1 = traffic_walk_f32(at);
        float z1 = traffic_walk_f32(at + 4);
        float x2 = traffic_walk_f32(at + 8);
        float z2 = traffic_walk_f32(at + 12);
        float dx = x2 - x1;
        float dz = z2 - z1;
        float length = std::sqrt(dx * dx + dz * dz);
        // Written negated so that a NaN length is dropped as well; the length divides the normal
        // below.
        if (!(length >= kShortestEdge)) {
            continue;
        }
        WalkEdge* edge = edgePool.take();
        // When the pool runs dry the network keeps the edges read so far.
        if (edge == nullptr) {
            break;
        }
        edge->network = n;
        edge->x1 = x1;
        edge->z1 = z1;
        edge->x2 = x2;
        edge->z2 = z2;
        edge->neighbourKey = traffic_walk_i32(at + 16);
        // The normal is the edge direction turned a quarter: an edge from (0, 0) to (3, 4) has
        // length 5 and normal (-0.8, 0.6).
        edge->normalX = -dz / length;
        edge->normalZ = dx / length;
        *edgeTail = edge;
        edgeTail = &edge->next;
    }
    WalkNeighbourLink** linkTail = &n->neighbours;
    for (uint32_t i = 0; i < data.neighbourCount; ++i) {
        WalkNeighbourLink* link = linkPool.take();
        if (link == nullptr) {
            break;
        }
        link->key = traffic_walk_i32(data.neighbours + 4 * i);
        *linkTail = link;
        linkTail = &link->next;
    }
    float area = n->area();
    // Tested before the network enters the list, the table or the total, so undoing it means only
    // returning records. The sum is tested too: a non-finite total could not be repaired by later
    // subtraction.
    if (!std::isfinite(area) || !std::isfinite(totalArea + area)) {
        freeEdges(n);
        give_emptied(networkPool, n);
        return nullptr;
    }
    networksChanged = true;
    // The total must include this network before makePedestrians, which derives the overall limit
    // from it.
    totalArea += area;
    n->next = networks;
    networks = n;
    n->nextByKey = byKey[bucket_of(key)];
    byKey[bucket_of(key)] = n;
    makePedestrians(n, area);
    return n;
}

void PedestrianManager::makePedestrians(WalkNetwork* network, float area) {
    // With the default densities and a first network of area 260, ownLimit is 2 (2.86) and
    // allLimit is 2 (2.6), so two are made. A second of the same size raises allLimit to 5 and
    // gets three, because made <= ownLimit admits one more than the truncated figure.
    int ownLimit = truncated(per_network_density * area);
    int allLimit = truncated(overall_density * totalArea);
    int made = 0;
    while (made <= ownLimit && made + count < allLimit && made + count < PEDESTRIAN_LIMIT) {
        Pedestrian* pedestrian = pedestrianPool.take();
        if (pedestrian == nullptr) {
            break;
        }
        float r1 = random_fraction();
        float r2 = random_fraction();
        pedestrian->network = network;
        // Starts lie within 0.5 of the local origin on each axis. The scatter matters, because two
        // pedestrians on exactly the same spot have no direction in which to push apart.
        pedestrian->x = 0.5f - r1;
        pedestrian->z = 0.5f - r2;
        pedestrian->previousX = pedestrian->x;
        pedestrian->previousZ = pedestrian->z;
        pedestrian->next = network->pedestrians;
        network->pedestrians = pedestrian;
        ++made;
    }
    // The network is new, so its list holds just the pedestrians made above. count rises only
    // here, which keeps made + count correct in the loop before.
    for (Pedestrian* p = network->pedestrians; p != nullptr; p = p->next) {
        makeObject(network, p);
        ++count;
    }
}

void PedestrianManager::makeObject(WalkNetwork* network, Pedestrian* pedestrian) {
    // Without a registered type the pedestrian still walks, but has no object to show it.
    if (typeSlots == 0) {
        return;
    }
    pedestrian->heading = std::atan2(pedestrian->velocity.x, pedestrian->velocity.z);
    int index = (std::rand() & 0x7fff) * typeSlots / 32767;
    // Only the highest random value, 32767, yields typeSlots itself, one past the last slot.
    if (index > typeSlots - 1) {
        index = typeSlots - 1;
    }
    char text[256];
    sys_snprintf(text, sizeof text, "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f",
                 static_cast<double>(network->originX + pedestrian->x),
                 static_cast<double>(network->height(pedestrian->x, pedestrian->z) + kObjectLift),
                 static_cast<double>(network->originZ + pedestrian->z),
                 static_cast<double>(pedestrian->heading), 0.0, 0.0);
    Resource* made = res_create_game_instance(network->object, types[index], text, "ped");
    // Stored even when creation failed, so distanceTo can still filter by type.
    pedestrian->typeKey = types[index].id();
    pedestrian->object.bind(made);
    if (made != nullptr && made->type == UC_IGAME) {
        auto* object = static_cast<GameInstanceResource*>(made);
        // Only a ped instance receives the token, by which it finds its record again.
        if (auto* ped = dynamic_cast<PedInstance*>(object->data.nativeInstance)) {
            ped->pedestrian = pedestrian->token();
        }
    }
}

// The caller must have unlinked the pedestrian from its network's list already, as the record is
// reset and returned here.
void PedestrianManager::dropPedestrian(Pedestrian* pedestrian) {
    pedestrian->object.destroy();
    --count;
    give_emptied(pedestrianPool, pedestrian);
}

// Leaves both lists empty; refreshNetworks takes a network without edges as one to be freed.
void PedestrianManager::freeEdges(WalkNetwork* network) {
    while (WalkEdge* edge = network->edges) {
        network->edges = edge->next;
        give_emptied(edgePool, edge);
    }
    while (WalkNeighbourLink* link = network->neighbours) {
        network->neighbours = link->next;
        give_emptied(linkPool, link);
    }
}

void PedestrianManager::unlinkKey(WalkNetwork* network) {
    // Finds nothing for a network already taken out of the table, so freeNetwork can call this
    // again after removeWalkNetwork.
    for (WalkNetwork** at = &byKey[bucket_of(network->key)]; *at != nullptr;
         at = &(*at)->nextByKey) {
        if (*at == network) {
            *at = network->nextByKey;
            network->nextByKey = nullptr;
            return;
        }
    }
}

void PedestrianManager::removeWalkNetwork(int key) {
    WalkNetwork* n = network(key);
    if (n == nullptr) {
        return;
    }
    networksChanged = true;
    // The area is taken while the edges are still attached, as it was in build.
    totalArea -= n->area();
    freeEdges(n);
    while (Pedestrian* pedestrian = n->pedestrians) {
        n->pedestrians = pedestrian->next;
        dropPedestrian(pedestrian);
    }
    // The key is free for a new network at once, although this record stays in the list until
    // refreshNetworks.
    unlinkKey(n);
}

void PedestrianManager::freeNetwork(WalkNetwork* network) {
    unlinkKey(network);
    freeEdges(network);
    // Usually empty after removeWalkNetwork, but a network whose edges were all too short can
    // arrive here with pedestrians.
    while (Pedestrian* pedestrian = network->pedestrians) {
        network->pedestrians = pedestrian->next;
        dropPedestrian(pedestrian);
    }
    give_emptied(networkPool, network);
}

void PedestrianManager::addType(ResourceRef& type) {
    // A full table and an empty reference are ignored silently.
    if (typeSlots == PEDESTRIAN_TYPE_SLOTS || type.id() == 0) {
        return;
    }
    for (int i = 0; i < typeSlots; ++i) {
        if (types[i].id() == type.id()) {
            return;
        }
    }
    types[typeSlots++].assign(type);
}

void PedestrianManager::removeType(ResourceRef& type) {
    for (int i = 0; i < typeSlots; ++i) {
        if (types[i].id() == type.id()) {
            --typeSlots;
            // Slot order is not kept: removing the first of A, B, C leaves C, B. Pedestrians
            // already made keep their type key and object.
            types[i].assign(types[typeSlots]);
            types[typeSlots].release();
            return;
        }
    }
}

float PedestrianManager::distanceTo(uint32_t typeKey, const Vector3& point) const {
    float nearest = -1.0f;
    for (const WalkNetwork* n = networks; n != nullptr; n = n->next) {
        for (const Pedestrian* p = n->pedestrians; p != nullptr; p = p->next) {
            if (typeKey != 0 && p->typeKey != typeKey) {
                continue;
            }
            float dx = n->originX + p->x - point.x;
            float dy = n->height(p->x, p->z) - point.y;
            float dz = n->originZ + p->z - point.z;
            float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            // A real distance is never negative, so -1 can also mark that nothing has been found
            // yet.
            if (nearest < 0.0f || distance < nearest) {
                nearest = distance;
            }
        }
    }
    return nearest;
}

void PedestrianManager::clearObstacles() {
    obstacles.clear();
}

void PedestrianManager::addObstacle(const Vector3& position, const Vector3& velocity,
                                    float radius) {
    // Clearing keeps the capacity, so once grown, later frames add obstacles without allocating.
    if (obstacles.size() == obstacles.capacity()) {
        obstacles.reserve(obstacles.capacity() + 1024);
    }
    PedestrianObstacle o;
    o.x = position.x;
    o.z = position.z;
    WalkVector direction = walk_unit({velocity.x, velocity.z}, 0.00001f);
    o.directionX = direction.x;
    o.directionZ = direction.z;
    o.radius = radius;
    // The speed includes the vertical part, while the direction is horizontal only.
    o.speed = velocity.length();
    obstacles.push_back(o);
}
