#pragma once

#include <cstdint>

struct Vector3;

// What the world's types ask of the traffic folder above them: the traffic
// manager that runs a city's traffic cars on its road network, and the
// pedestrian manager. The ground makes one of each through world_bindings
// (makeTraffic, makePedestrians) and owns what it gets: it deletes them when
// it goes. Game thread only.

class WorldTrafficManager {
public:
    virtual ~WorldTrafficManager() = default;
    // Hands over the bytes of a road network file (the buffer is the
    // caller's and lives only during the call).
    virtual void loadNetwork(const uint8_t* data, uint32_t length) = 0;
    // Places the first traffic at the physics time now.
    virtual void setup(float now) = 0;
    // One frame of traffic at the physics time now.
    virtual void update(float now) = 0;
    // Forgets the obstacles of the last frame.
    virtual void purgeObstacles() = 0;
};

class WorldPedestrianManager {
public:
    virtual ~WorldPedestrianManager() = default;
    // Forgets the obstacles of the last frame.
    virtual void clearObstacles() = 0;
    // An obstacle for this frame: a sphere of radius round position, moving
    // with velocity.
    virtual void addObstacle(const Vector3& position, const Vector3& velocity, float radius) = 0;
    // One frame of pedestrians at the physics time now.
    virtual void update(float now) = 0;
};
