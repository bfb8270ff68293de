#pragma once

#include "traffic/Pedestrian.h"
#include "traffic/PedestrianForces.h"
#include "traffic/RecordPool.h"
#include "traffic/WalkNetwork.h"
#include "traffic/walk_data.h"

#include "platform/Vector3.h"
#include "resources/ResourceRef.h"
#include "world/WorldTraffic.h"

#include <cstdint>
#include <vector>

// One moving obstacle of the frame in world coordinates: its horizontal
// direction of travel (unit; as given when the velocity is about vertical),
// radius and speed.
struct PedestrianObstacle {
    float x = 0.0f;
    float z = 0.0f;
    float directionX = 0.0f;
    float directionZ = 0.0f;
    float radius = 0.0f;
    float speed = 0.0f;
};

constexpr int PEDESTRIAN_TYPE_SLOTS = 32;
constexpr int PEDESTRIAN_KEY_BUCKETS = 1024;
// The most pedestrians one manager keeps, whatever the density and area.
constexpr int PEDESTRIAN_LIMIT = 1024;

// The pedestrians of a city ground: walk networks (one per walk object), the
// pedestrians walking inside them and their "ped" objects, made under the
// walk objects with a registered pedestrian type. Pedestrians keep away
// from each other, from walls and from the obstacles the ground feeds in
// each frame, pass through doorways into neighbouring networks, and their
// number follows the density per square metre of walkway. Records come
// from pools of 1024 that never move or shrink. The ground creates, feeds
// and deletes the manager; the newest manager is the current one. Game
// thread only.
class PedestrianManager : public WorldPedestrianManager {
public:
    explicit PedestrianManager(float time);
    // Empties every handle (the ped objects belong to the walk objects) and
    // frees the pools.
    ~PedestrianManager() override;
    PedestrianManager(const PedestrianManager&) = delete;
    PedestrianManager& operator=(const PedestrianManager&) = delete;

    // The newest manager that still lives; null when none does.
    static PedestrianManager* current();

    // Builds the network of key from text for the walk object owner, with
    // its pedestrians and their objects. A key already present keeps its
    // network unchanged. 1 when key has a network afterwards; 0 when the
    // text was refused (a character other than 'A' to 'P', more than
    // TRAFFIC_WALK_DATA_SIZE bytes, data shorter than its counts call for,
    // a number or an area that is not finite): then nothing was made.
    int addWalkNetwork(int key, const char* text, ResourceRef& owner) override;
    // Takes the network of key out: its area from the total, its edges and
    // links back to their pools, its pedestrians' objects queued for
    // destruction and their records back to the pool. The emptied network
    // leaves the list at the next update. Nothing for an unknown key.
    void removeWalkNetwork(int key) override;
    // The loaded network of key, or null.
    WalkNetwork* network(int key) const;

    // Registers a pedestrian game type (at most PEDESTRIAN_TYPE_SLOTS, a
    // type already registered not again).
    void addType(ResourceRef& type);
    // Empties the slot of type, moving the last slot into it.
    void removeType(ResourceRef& type);
    int typeCount() const { return typeSlots; }
    ResourceRef& type(int index) { return types[index]; }

    // The densities of all managers: d pedestrians per square metre of all
    // walkways together, e per square metre of one network.
    static void setDensity(float d, float e);
    static float density();
    static float networkDensity();

    // The distance from point to the nearest pedestrian of the type key (0:
    // any), in world positions at the plane height; -1.0 when there is none.
    float distanceTo(uint32_t typeKey, const Vector3& point) const;

    void clearObstacles() override;
    void addObstacle(const Vector3& position, const Vector3& velocity, float radius) override;
    // The frame step at the physics time now: nothing unless time advanced.
    void update(float now) override;

    float walkArea() const { return totalArea; }
    int pedestrianCount() const { return count; }
    WalkNetwork* firstNetwork() const { return networks; }
    int obstacleCount() const { return static_cast<int>(obstacles.size()); }
    const PedestrianObstacle& obstacle(int index) const { return obstacles[index]; }
    const PedestrianForces& forces() const { return forceTable; }

private:
    // The network built from data for key and owner, in the list and table.
    WalkNetwork* build(int key, const WalkData& data, ResourceRef& owner);
    void makePedestrians(WalkNetwork* network, float area);
    void makeObject(WalkNetwork* network, Pedestrian* pedestrian);
    // Queues the pedestrian's object for destruction, lowers the count and
    // returns the record.
    void dropPedestrian(Pedestrian* pedestrian);
    void unlinkKey(WalkNetwork* network);
    void freeEdges(WalkNetwork* network);
    void freeNetwork(WalkNetwork* network);

    // The steps of update.
    void refreshNetworks();
    void findNeighbours(Pedestrian* pedestrian);
    void offer(Pedestrian* pedestrian, const WalkElement* other);
    void steer(Pedestrian* pedestrian);
    void avoidObstacles(Pedestrian* pedestrian, WalkVector* sum, float* weight) const;
    // Walls and doorways; false when the pedestrian left the manager.
    bool meetEdges(Pedestrian* pedestrian, float dt);
    void showMovement(Pedestrian* pedestrian, float dt);

    RecordPool<WalkEdge> edgePool;
    RecordPool<WalkNeighbourLink> linkPool;
    RecordPool<WalkNetwork> networkPool;
    RecordPool<Pedestrian> pedestrianPool;
    PedestrianForces forceTable;
    WalkNetwork* byKey[PEDESTRIAN_KEY_BUCKETS] = {};
    WalkNetwork* networks = nullptr;
    float lastUpdate = 0.0f;
    float totalArea = 0.0f;
    int count = 0;
    std::vector<PedestrianObstacle> obstacles; // grows by 1024 entries
    bool networksChanged = true;
    int typeSlots = 0;
    ResourceRef types[PEDESTRIAN_TYPE_SLOTS];
    // The pedestrians of a frame, in the order they move.
    std::vector<Pedestrian*> walking;
    uint8_t walkData[TRAFFIC_WALK_DATA_SIZE] = {};
};
