#pragma once

#include "traffic/ObjectBinding.h"
#include "traffic/TrafficPath.h"

#include "resources/ResourceRef.h"

#include "platform/Vector3.h"

class TrafficCar;
class TrafficCrossing;
class TrafficTrack;

// A road between two crossings: its tracks (chained through their nextTrack),
// its centre line, which runs from end B (distance 0) to end A, and its flag
// index (positive: closed). The road object of the game binds to it and
// refreshes it while it is updated, which keeps the road's tracks active;
// once the refreshes stop, the tracks switch off by themselves. Owned by the
// traffic manager's road pool.
class TrafficRoad : public ObjectBinding {
public:
    // Forgets the bound road object only.
    void detachObject() override;
    // Activates every track of the road.
    void refresh() override;
    int kind() const override;
    // The number of tracks on the road's track list.
    int trackCount() const;
    // A new car on a track of the road drawn at random, at a random free
    // place between its cars, standing at maximum speed 5 and acceleration
    // 1; null when the road is closed, has no tracks or no room.
    TrafficCar* spawnCar(float frontExtent, float axleDistance, float rearExtent, float gap);

    TrafficTrack* firstTrack = nullptr;
    TrafficCrossing* endA = nullptr;
    TrafficCrossing* endB = nullptr;
    Vector3 point1{}; // stored with the road; nothing reads them
    Vector3 point2{};
    TrafficPath path;
    int flagIndex = 0;
    ResourceRef object;
};
