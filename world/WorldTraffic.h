#pragma once

#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "platform/sys_token.h"

#include <cstdint>

class ResourceRef;

// What the world's types ask of the traffic folder above them: the traffic
// manager that runs a city's traffic cars on its road network, its network
// elements that road objects bind to, and the pedestrian manager. The ground
// makes one manager of each through world_bindings (makeTraffic,
// makePedestrians) and owns what it gets: it deletes them when it goes.
// Game thread only.

// Kinds of network element, as an element reference ("%d;%d,%d") names them
// and WorldTrafficElement::kind answers.
enum WorldTrafficElementKind {
    WORLD_ELEMENT_ROAD = 1,
    WORLD_ELEMENT_CROSSING = 2,
    WORLD_ELEMENT_LIGHT_CROSSING = 3,
};

// One lamp of a light crossing: its kind (1: a lamp that shows a light
// post), the start point of its path and the path's direction there, and
// the phase in which the path may go.
struct WorldTrafficLamp {
    int kind = 0;
    Vector3 start = {};
    Vector3 direction = {};
    int phase = 0;
};

// One element of a road network as the object bound to it sees it. The
// manager owns its elements and deletes them with itself; holders keep a
// TrackedPtr, which the element's death clears, and texts name an element by
// its token (TOKEN_TRAFFIC_ELEMENT), which its death drops, so nobody reaches
// an element after it is gone.
class WorldTrafficElement : public TrackedTarget {
public:
    WorldTrafficElement() = default;
    virtual ~WorldTrafficElement() { sys_token_drop(this); }
    WorldTrafficElement(const WorldTrafficElement&) = delete;
    WorldTrafficElement& operator=(const WorldTrafficElement&) = delete;

    // The token that names this element in a text.
    int token() { return sys_token_of(this, TOKEN_TRAFFIC_ELEMENT); }

    // Lets the bound object go (a road also deactivates its tracks). Called
    // once, when the object is destroyed.
    virtual void detach() = 0;
    // The bound object's update (roads update their tracks).
    virtual void update() = 0;
    // A WorldTrafficElementKind.
    virtual int kind() const = 0;

    // A light crossing's state; other kinds answer 0 and have no lamps.
    virtual int currentPhase() const { return 0; }
    // Seconds of all-stop left: above 0 while every path is stopped between
    // two phases.
    virtual float allStopTime() const { return 0.0f; }
    virtual int lampCount() const { return 0; }
    // Lamp index (0 to lampCount() - 1) into out; false, out untouched, for
    // an index outside.
    virtual bool lamp(int index, WorldTrafficLamp* out) const {
        (void)index;
        (void)out;
        return false;
    }
};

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
    // Binds object to the element the reference names ("%d;%d,%d": kind,
    // network id, element index); the element, or null when the reference
    // names none of the loaded network.
    virtual WorldTrafficElement* attachObject(const char* reference, ResourceRef& object) = 0;
    // Forgets the obstacle entry of the object with obstacle's id and every
    // contact noted for it; nothing when it has none.
    virtual void clearObstacle(ResourceRef& obstacle) = 0;
    // obstacle, at position and moving with velocity, overlaps the object
    // bound to element: a contact of radius on the element's crossings near
    // the position.
    virtual void noteObstacleContact(WorldTrafficElement* element, ResourceRef& obstacle,
                                     const Vector3& position, const Vector3& velocity,
                                     float radius) = 0;
};

// A pedestrian's record as its "ped" object sees it. A ped object links to
// its record by the record's token (TOKEN_PEDESTRIAN), which the record drops
// when it goes, so a late hit marks nothing.
class WorldPedestrian {
public:
    virtual ~WorldPedestrian() = default;
    // Marks the pedestrian as hit: the manager's next update takes it out
    // and queues its object for destruction.
    virtual void markHit() = 0;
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
    // Builds the walk network of text (letter pairs 'A' to 'P', read during
    // the call) under key, with its pedestrians ("ped" objects), for the
    // walk object owner. 1 when a network was built, else 0.
    virtual int addWalkNetwork(int key, const char* text, ResourceRef& owner) = 0;
    // Removes the walk network of key and queues its pedestrians' objects
    // for destruction; nothing for an unknown key.
    virtual void removeWalkNetwork(int key) = 0;
};

// The traffic manager the collision pass reports obstacles to: the one a
// ground made last and still owns; null while there is none.
WorldTrafficManager* world_traffic_current();
void world_set_traffic_current(WorldTrafficManager* manager);
// What fills physics' trafficManager entry: the current manager as the
// collision pass sees it, null while there is none.
class PhysicsTraffic;
PhysicsTraffic* world_physics_traffic();
// The id of the "road" game type resource (its load sets it); 0 before.
extern uint32_t world_road_type_id;
