/*
 * Lets a test read what the world asks of its traffic and pedestrian managers. Constructing
 * RecordingTrafficBindings resets traffic_log and installs two factories in world_bindings; the
 * managers these make append to the log, and the destructor takes the factories out again. Names,
 * times and vectors from both managers go into the same log, so entries follow the order of calls
 * and not the manager. The element pointers in the log are borrowed from the RecordingTraffic that
 * made them.
 */
#pragma once

// Stand-ins of the traffic folder's managers: each logs its calls, in order,
// to one shared log, and counts its deletion. world_bindings' traffic entries
// make them while a RecordingTrafficBindings lives. The traffic manager binds
// objects to elements of its network 7: element references "K;7,N" give a
// new element of kind K (a light crossing's lamps have the kinds 1, 1 and 0
// and the phases 0, 1 and 0); the manager deletes its elements with itself.

#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "resources/ResourceRef.h"
#include "world/WorldBindings.h"
#include "world/WorldTraffic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Declared early because TrafficLog holds pointers to elements that are defined after it.
class RecordingElement;

struct TrafficLog {
    std::vector<std::string> calls;
    std::vector<uint8_t> network; // the bytes of the last loadNetwork
    // Positions, velocities and radii grow together, so entry i of each belongs to the same call,
    // be it noteObstacleContact or addObstacle.
    std::vector<Vector3> positions;
    std::vector<Vector3> velocities;
    std::vector<float> radii;
    std::vector<float> times; // of setup, update and the pedestrians' start
    // The deletion counts live in the log because the managers are gone by the time they are read.
    int trafficDeleted = 0;
    int pedestriansDeleted = 0;
    // The live elements in the order they were made.
    std::vector<RecordingElement*> elements;
    // Of each noteObstacleContact: the element and the obstacle's id.
    std::vector<WorldTrafficElement*> notedElements;
    // Ids are stored instead of handles, so they stay readable after the obstacle has died.
    std::vector<uint32_t> notedObstacles;
    // The owner id of each addWalkNetwork.
    std::vector<uint32_t> walkOwners;
};

// Being inline, this is one object shared by every source file that includes the header.
inline TrafficLog traffic_log;

class RecordingElement : public WorldTrafficElement {
public:
    // Only a light crossing gets lamps, at x = 0, 10 and 20; the first faces +z and the other two
    // +x. Any other kind reports a lamp count of 0.
    explicit RecordingElement(int kind) : elementKind(kind) {
        if (kind == WORLD_ELEMENT_LIGHT_CROSSING) {
            const int kinds[3] = {1, 1, 0};
            const int phases[3] = {0, 1, 0};
            for (int i = 0; i < 3; ++i) {
                WorldTrafficLamp lamp;
                lamp.kind = kinds[i];
                lamp.start = {10.0f * static_cast<float>(i), 0.5f, 0.0f};
                lamp.direction = i == 0 ? Vector3{0.0f, 0.0f, 1.0f} : Vector3{1.0f, 0.0f, 0.0f};
                lamp.phase = phases[i];
                lamps.push_back(lamp);
            }
        }
    }
    // Detaching is only logged: the element stays owned by its manager and listed in
    // traffic_log.elements.
    void detach() override { traffic_log.calls.push_back("detach"); }
    void update() override { traffic_log.calls.push_back("element.update"); }
    int kind() const override { return elementKind; }
    int currentPhase() const override { return phase; }
    float allStopTime() const override { return allStop; }
    int lampCount() const override { return static_cast<int>(lamps.size()); }
    bool lamp(int index, WorldTrafficLamp* out) const override {
        // An index out of range gives false and leaves *out untouched.
        if (index < 0 || index >= lampCount()) {
            return false;
        }
        *out = lamps[static_cast<size_t>(index)];
        return true;
    }

    int elementKind;
    // Nothing in this class changes phase or allStop; a test sets them to choose what currentPhase
    // and allStopTime report.
    int phase = 0;
    float allStop = 0.0f;
    std::vector<WorldTrafficLamp> lamps;
};

class RecordingTraffic : public WorldTrafficManager {
public:
    // This body runs before the member owned is destroyed, so the log's list is emptied while its
    // pointers are still valid. notedElements is not emptied; after this its pointers must not be
    // followed.
    ~RecordingTraffic() override {
        ++traffic_log.trafficDeleted;
        traffic_log.elements.clear();
    }
    void loadNetwork(const uint8_t* data, uint32_t length) override {
        traffic_log.calls.push_back("loadNetwork");
        // The bytes are copied, so the caller's buffer need not outlive the call, and a second
        // load replaces the first.
        traffic_log.network.assign(data, data + length);
    }
    void setup(float now) override {
        traffic_log.calls.push_back("setup");
        traffic_log.times.push_back(now);
    }
    void update(float now) override {
        traffic_log.calls.push_back("traffic.update");
        traffic_log.times.push_back(now);
    }
    void purgeObstacles() override { traffic_log.calls.push_back("purgeObstacles"); }
    WorldTrafficElement* attachObject(const char* reference, ResourceRef& object) override {
        (void)object;
        // Logged before parsing, so refused references show up too. The reference must not be
        // null, since it is appended to a string.
        traffic_log.calls.push_back(std::string("attachObject ") + reference);
        int kind = 0;
        int network = 0;
        int index = 0;
        // All three numbers must be read before they are compared. A reference with network 8
        // parses but is refused. The index is not looked at further, so the same reference given
        // twice makes two elements.
        if (sys_sscanf(reference, "%d;%d,%d", &kind, &network, &index) != 3 || network != 7 ||
            kind < WORLD_ELEMENT_ROAD || kind > WORLD_ELEMENT_LIGHT_CROSSING) {
            return nullptr;
        }
        // Growing the vector moves the unique_ptrs and not the elements, so pointers handed out
        // earlier stay valid.
        owned.push_back(std::make_unique<RecordingElement>(kind));
        traffic_log.elements.push_back(owned.back().get());
        return owned.back().get();
    }
    void clearObstacle(ResourceRef& obstacle) override {
        traffic_log.calls.push_back("clearObstacle " + std::to_string(obstacle.id()));
    }
    void noteObstacleContact(WorldTrafficElement* element, ResourceRef& obstacle,
                             const Vector3& position, const Vector3& velocity,
                             float radius) override {
        traffic_log.calls.push_back("noteObstacleContact");
        traffic_log.notedElements.push_back(element);
        traffic_log.notedObstacles.push_back(obstacle.id());
        traffic_log.positions.push_back(position);
        traffic_log.velocities.push_back(velocity);
        traffic_log.radii.push_back(radius);
    }

    std::vector<std::unique_ptr<RecordingElement>> owned;
};

class RecordingPedestrians : public WorldPedestrianManager {
public:
    // The construction is logged like a call, so its time comes before those of the updates that
    // follow.
    explicit RecordingPedestrians(float now) {
        traffic_log.calls.push_back("pedestrians");
        traffic_log.times.push_back(now);
    }
    ~RecordingPedestrians() override { ++traffic_log.pedestriansDeleted; }
    void clearObstacles() override { traffic_log.calls.push_back("clearObstacles"); }
    void addObstacle(const Vector3& position, const Vector3& velocity, float radius) override {
        // No element or id is noted here, so once both kinds of obstacle call occur, the indices
        // of positions no longer match those of notedObstacles.
        traffic_log.calls.push_back("addObstacle");
        traffic_log.positions.push_back(position);
        traffic_log.velocities.push_back(velocity);
        traffic_log.radii.push_back(radius);
    }
    void update(float now) override {
        traffic_log.calls.push_back("pedestrians.update");
        traffic_log.times.push_back(now);
    }
    int addWalkNetwork(int key, const char* text, ResourceRef& owner) override {
        traffic_log.calls.push_back("addWalkNetwork " + std::to_string(key) + " " + text);
        traffic_log.walkOwners.push_back(owner.id());
        // Every network is accepted, and the result is always 1.
        return 1;
    }
    void removeWalkNetwork(int key) override {
        traffic_log.calls.push_back("removeWalkNetwork " + std::to_string(key));
    }
};

// Puts the recording managers into world_bindings for its lifetime and
// empties the log.
class RecordingTrafficBindings {
public:
    RecordingTrafficBindings() {
        // Assigning a fresh log also sets the deletion counts back to 0.
        traffic_log = TrafficLog{};
        // The factory returns a bare new object and keeps no pointer to it, so deleting it is up
        // to whoever called the factory.
        world_bindings.makeTraffic = []() -> WorldTrafficManager* { return new RecordingTraffic; };
        world_bindings.makePedestrians = [](float now) -> WorldPedestrianManager* {
            return new RecordingPedestrians(now);
        };
    }
    // The log is left as it is, so it can still be read after the bindings are gone.
    ~RecordingTrafficBindings() {
        world_bindings.makeTraffic = nullptr;
        world_bindings.makePedestrians = nullptr;
    }
    // A copy's destructor would remove the factories while the first object still lives.
    RecordingTrafficBindings(const RecordingTrafficBindings&) = delete;
    RecordingTrafficBindings& operator=(const RecordingTrafficBindings&) = delete;
};
