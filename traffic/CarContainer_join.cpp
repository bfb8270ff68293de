// A computer driver's car joining the traffic.
#include "traffic/CarContainer.h"
#include "traffic/traffic_car_object.h"
#include "traffic/traffic_messages.h"

#include "world/GameWorld.h"

#include "platform/sys_token.h"

#include <cmath>
#include <cstdlib>

namespace {

// About 1/32767, which maps the 15 random bits kept below to 0 to 1.
constexpr float kRandomScale = 0.00003051851f;
// Joining cars drive at (0.7 + 0.4 r) x 100 km/h.
constexpr float kJoinSpeed = 27.777779f;

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 horizontal_unit(Vector3 v) {
    v.y = 0.0f;
    v.normalize();
    return v;
}

// A null track means no candidate yet. A lower score is better, and s is the distance along the
// track's path.
struct Best {
    TrafficTrack* track = nullptr;
    float score = 0.0f;
    float s = 0.0f;
};

} // namespace

TrafficCar* CarContainer::joinTraffic(Vector3* position, const Vector3& direction,
                                      const Vector3& velocity, float time, ResourceRef& object,
                                      ResourceRef& carType, std::uint32_t colour, float frontExtent,
                                      float axleDistance, float rearExtent, float gap) {
    makeCurrent();
    Vector3& p = *position;
    Vector3 d = horizontal_unit(direction);

    // 1. The probe point between the axles.
    Vector3 axle{axleDistance, 0.0f, 0.0f};
    // The object answers through an identifier for this local vector. It must be dropped before
    // the function returns, or it would go on naming a dead stack variable. An answer of 0 keeps
    // the caller's axle distance.
    int token = sys_token_of(&axle, TOKEN_VECTOR);
    if (world_game.getInfo(object, TRAFFIC_INFO_AXLE, token) != 0) {
        axleDistance = axle.x;
    }
    sys_token_drop(&axle);
    Vector3 probe = p;
    probe.x += d.x * axleDistance / 2.0f;
    probe.z += d.z * axleDistance / 2.0f;

    // 2, 3. The tracks whose x range holds the point.
    Best best;
    int count = tracks.size();
    if (count > 0) {
        int low = 0;
        int high = count - 1;
        int middle = 0;
        // The search needs rangeLow to rise with the pool index. It ends on the last entry below
        // p.x or the first one at or above it, and the scan then goes down until an entry's
        // rangeHigh is not above p.x.
        while (low <= high) {
            middle = (low + high) / 2;
            if (tracks.at(middle)->rangeLow >= p.x) {
                high = middle - 1;
            } else {
                low = middle + 1;
            }
        }
        for (int i = middle; i >= 0 && tracks.at(i)->rangeHigh > p.x; --i) {
            // The entry at i lends its slot to a sorted range, and rangeTrack names the track that
            // range belongs to, often not track i itself.
            int index = tracks.at(i)->rangeTrack;
            if (index < 0 || index >= count) {
                continue;
            }
            TrafficTrack* track = tracks.at(index);
            float s = 0.0f;
            float l = 0.0f;
            if (!track->path.project(probe.x, probe.z, &s, &l)) {
                continue;
            }
            // Cars travel towards smaller s, so the path's direction is turned round to get the
            // direction of travel.
            Vector3 along = track->path.directionAt(s);
            along.scale(-1.0f);
            Vector3 t = horizontal_unit(along);
            float w = dot(t, d);
            // Within one metre sideways and 60 degrees of the travel direction (cosine 0.5) the
            // car counts as on the track. Up to 0.99, about 8 degrees, it is not yet lined up and
            // gets a point ahead instead. The first track that fits ends the search.
            if (std::fabs(l) < 1.0f && w > 0.5f) {
                if (w <= 0.99f) {
                    p.x += t.x;
                    p.z += t.z;
                    return nullptr;
                }
                // 6. The car.
                TrafficCar* car = takeCar();
                if (car == nullptr) {
                    return nullptr;
                }
                float r = float(std::rand() & 0x7fff) * kRandomScale;
                float r2 = float(std::rand() & 0x7fff) * kRandomScale;
                // Gives 19.4 m/s (70 km/h) for r = 0 and 30.6 m/s (110 km/h) for r = 1.
                car->maximumSpeed = (0.7f + 0.4f * r) * kJoinSpeed;
                car->acceleration = 0.7f + 0.4f * r2;
                car->frontExtent = frontExtent;
                car->axleDistance = axleDistance;
                car->rearExtent = rearExtent;
                car->gap = gap;
                car->current = track->position();
                car->updateTime = time;
                car->placementTime = time;
                car->objectTime = time;
                car->distance = s;
                car->frontPoint = p;
                car->rearX = p.x - d.x * axleDistance;
                car->rearZ = p.z - d.z * axleDistance;
                car->lateralOffset = l;
                // Just the part of the velocity along the track counts; sideways motion is lost.
                car->speed = dot(velocity, t);
                car->object.assign(object);
                car->carType.assign(carType);
                car->colour = colour;
                // The record is filled in completely before the track is told of it, since the
                // message hands over the car itself.
                TrafficCarArgument entering{car, -1};
                track->message(TRAFFIC_MSG_ENTER_PLACED, &entering);
                return car;
            }
            // Sideways distance is weighed against heading. Two metres off, a track running the
            // car's way scores 2.01 / 2.001, about 1, while an opposite one scores 2.01 / 0.001,
            // about 2010. The small constants keep the divisor above 0 and let heading matter even
            // at no offset.
            float score = (std::fabs(l) + 0.01f) / (w + 1.001f);
            if (best.track == nullptr || score < best.score) {
                best = {track, score, s};
            }
        }
    }

    // 4. An outgoing arm of the nearest crossing.
    if (TrafficCrossing* crossing = findNearestCrossing(p, 0.0f)) {
        TrafficTrack* chosen = nullptr;
        float largest = 0.0f;
        for (int a = 0; a < crossing->armCount; ++a) {
            TrafficTrack* track = crossing->arms[a].track;
            if (crossing->arms[a].end != 0 || flagClosed(track->road->flagIndex) != 0) {
                continue;
            }
            Vector3 towards{track->path.endPoint.x - p.x, 0.0f, track->path.endPoint.z - p.z};
            towards.normalize();
            // Here the larger score wins. Each factor shrinks as the directions part, and the
            // second is 0 when the track's end lies straight behind the car.
            float score = (dot(d, track->path.endDirection) + 1.0f) * (dot(towards, d) + 1.0f);
            if (chosen == nullptr || score > largest) {
                chosen = track;
                largest = score;
            }
        }
        if (chosen != nullptr) {
            Vector3 gapTo{chosen->entryPoint.x - p.x, chosen->entryPoint.y - p.y,
                          chosen->entryPoint.z - p.z};
            if (best.track == nullptr || gapTo.length() < best.score) {
                // The entry is at the far end of the path, so s starts at the total length. A
                // score of 0 gives the longest step forward below.
                best = {chosen, 0.0f, chosen->path.totalLength};
            }
        }
    }

    // 5. The point to head for.
    if (best.track == nullptr) {
        return nullptr;
    }
    // The target moves ahead by up to 5 metres, less for a poor score: from s = 40, a score of 0
    // leads to 35 and a score of 4 to 39. The test keeps more than one metre of path in front of
    // it.
    float k = 5.0f / (std::fabs(best.score) + 1.0f);
    if (best.s > k + 1.0f) {
        best.s -= k;
    }
    p = best.track->path.pointAt(best.s);
    return nullptr;
}
