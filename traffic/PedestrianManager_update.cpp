// The frame step of the pedestrians: networks brought up to date, hit
// pedestrians taken out, neighbours chosen, steering, moving, walls and
// doorways, and the ped objects moved.
#include "traffic/PedestrianManager.h"

#include "platform/ArgPack.h"
#include "world/GameRef.h"
#include "world/TrafficStatistics.h"

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// The share of the way the heading turns towards the movement each frame.
constexpr float kTurn = 0.3f;
// Obstacles push pedestrians within this many seconds of their way.
constexpr float kLookAhead = 5.0f;

// A vector no longer than least becomes zero; with least 0 only the zero vector does, which avoids
// dividing by 0.
WalkVector unit_or_zero(WalkVector v, float least) {
    float length = walk_length(v);
    if (length <= least) {
        return {};
    }
    return {v.x / length, v.z / length};
}

} // namespace

void PedestrianManager::refreshNetworks() {
    // Emptied networks go first, so that no link found below names one.
    for (WalkNetwork** at = &networks; *at != nullptr;) {
        WalkNetwork* n = *at;
        // An empty edge list marks a network emptied by removeWalkNetwork, or one built without
        // usable edges.
        if (n->edges != nullptr) {
            at = &n->next;
            continue;
        }
        *at = n->next;
        n->object.release();
        // The list was relinked past n first, because freeNetwork resets the record and its next
        // pointer.
        freeNetwork(n);
    }
    for (WalkNetwork* n = networks; n != nullptr; n = n->next) {
        // Pointers are looked up again only when a network came or went. A wall (key -1) and a
        // doorway to a network that is not loaded both end with a null neighbour; neighbourKey
        // still tells them apart.
        if (networksChanged) {
            for (WalkEdge* edge = n->edges; edge != nullptr; edge = edge->next) {
                edge->neighbour = edge->neighbourKey == -1 ? nullptr : network(edge->neighbourKey);
            }
            for (WalkNeighbourLink* link = n->neighbours; link != nullptr; link = link->next) {
                link->network = network(link->key);
            }
        }
        for (Pedestrian** at = &n->pedestrians; *at != nullptr;) {
            Pedestrian* p = *at;
            // This must run before findNeighbours, which sets neighbourCount to 0 and would erase
            // the hit mark.
            if (p->neighbourCount != -1) {
                at = &p->next;
                continue;
            }
            *at = p->next;
            dropPedestrian(p);
        }
    }
    networksChanged = false;
}

// Keeps the strongest PEDESTRIAN_NEIGHBOURS influences without sorting: free slots fill first,
// then a newcomer replaces the weakest if it is stronger.
void PedestrianManager::offer(Pedestrian* pedestrian, const WalkElement* other) {
    if (other == pedestrian) {
        return;
    }
    const PedestrianForce* force = forceTable.find(1, other->kind());
    if (force == nullptr) {
        return;
    }
    PedestrianNeighbour entry;
    entry.other = other;
    entry.gap2 = other->distanceTo(*pedestrian, &entry.vector, &entry.velocity);
    // The ranking law takes the squared gap: for the walker law, radius 1 and a gap of 2, the term
    // is 4 and the strength about 0.14.
    entry.strength = force->ranking.strength(entry.gap2, pedestrian->radius);
    if (pedestrian->neighbourCount < PEDESTRIAN_NEIGHBOURS) {
        pedestrian->neighbours[pedestrian->neighbourCount++] = entry;
        return;
    }
    int weakest = 0;
    for (int i = 1; i < PEDESTRIAN_NEIGHBOURS; ++i) {
        if (pedestrian->neighbours[i].strength < pedestrian->neighbours[weakest].strength) {
            weakest = i;
        }
    }
    // On a tie the earlier entry stays.
    if (pedestrian->neighbours[weakest].strength < entry.strength) {
        pedestrian->neighbours[weakest] = entry;
    }
}

void PedestrianManager::findNeighbours(Pedestrian* pedestrian) {
    pedestrian->neighbourCount = 0;
    // Looks only at linked networks, so the pedestrian's own network counts only if its key is
    // among its links; offer then skips the pedestrian itself.
    for (WalkNeighbourLink* link = pedestrian->network->neighbours; link != nullptr;
         link = link->next) {
        WalkNetwork* other = link->network;
        if (other == nullptr) {
            continue;
        }
        for (Pedestrian* p = other->pedestrians; p != nullptr; p = p->next) {
            offer(pedestrian, p);
        }
        for (WalkEdge* edge = other->edges; edge != nullptr; edge = edge->next) {
            // Doorways into a loaded network exert no force. One that leads to no loaded network
            // repels like a wall.
            if (edge->neighbour == nullptr) {
                offer(pedestrian, edge);
            }
        }
    }
}

// Adds at most one push per obstacle: one for being close to it, or one for standing in its path,
// whichever weighs more. Results go into the running sum and weight of steer.
void PedestrianManager::avoidObstacles(Pedestrian* pedestrian, WalkVector* sum,
                                       float* weight) const {
    const WalkNetwork* n = pedestrian->network;
    WalkVector u = unit_or_zero(pedestrian->wish, 0.00001f);
    for (const PedestrianObstacle& o : obstacles) {
        // Points from the obstacle to the pedestrian, with the obstacle brought into the network's
        // local coordinates.
        WalkVector f = {pedestrian->x - (o.x - n->originX), pedestrian->z - (o.z - n->originZ)};
        float dx = o.directionX;
        float dz = o.directionZ;
        float d2 = walk_dot(f, f);
        float distance = std::sqrt(d2);
        // Splits f along the obstacle's travel: for direction (0, 1) and f = (2, 3), side is 2 and
        // ahead is 3. The sign of side tells on which side of the path the pedestrian stands.
        float side = f.x * dz - f.z * dx;
        float ahead = f.x * dx + f.z * dz;
        float reach = o.radius + pedestrian->radius;
        bool has = false;
        float w = 0.0f;
        float force = 0.0f;
        WalkVector push;
        if (d2 < reach + 1.0f) {
            if (distance < reach) {
                w = 1.0f;
            } else {
                // No weight when the wish does not lead towards the obstacle, or when there is no
                // wish; otherwise the weight falls as the gap grows.
                w = walk_dot(u, f) >= 0.0f ? 0.0f : 1.0f - (distance - reach);
            }
            // Picks the way round the obstacle that agrees with the wish: with u = (0, 1) and f =
            // (1, -1), k is 1 - w and the sideways part (1, 1) * k leads forward. At full weight k
            // is 0 and the push is straight outwards.
            float k = u.x * f.z - u.z * f.x <= 0.0f ? 1.0f - w : w - 1.0f;
            WalkVector e = unit_or_zero(f, 0.0f);
            push = {-f.z * k + e.x * w, e.z * w + f.x * k};
            force = 1.0f;
            has = true;
        }
        // Standing in the obstacle's way within the look-ahead.
        float span = o.speed * kLookAhead;
        if (std::fabs(side) < reach + 1.0f && ahead > 0.0f && ahead < span) {
            // Grows as the obstacle comes nearer: at speed 4 the span is 20, and 9.5 ahead gives 1
            // - 10.5 / 21 = 0.5.
            float w2 = 1.0f - (std::fabs(ahead) + 1.0f) / (span + 1.0f);
            if (std::fabs(side) > reach) {
                // Beyond the reach the weight fades to 0 over one more unit of sideways distance.
                w2 *= 1.0f - (std::fabs(side) - reach);
            }
            if (!has || w2 > w) {
                // Pushes out of the path on the side where the pedestrian already stands, mixed
                // with the obstacle's own direction while it is still far off.
                if (side >= 0.0f) {
                    push = {(1.0f - w2) * dx + w2 * dz, (1.0f - w2) * dz - w2 * dx};
                } else {
                    push = {(1.0f - w2) * dx - w2 * dz, (1.0f - w2) * dz + w2 * dx};
                }
                force = 7.0f * w2;
                w = w2;
                has = true;
            }
        }
        if (has) {
            push = walk_unit(push, 0.00001f);
            // The sum gets force * 10 times what the weight gets, so obstacles can raise the speed
            // and not just turn it. A path push with w = 0.5 has force 3.5 and adds 17.5; alone,
            // steer divides that by 0.5 and gets 35.
            sum->x += push.x * force * w * 10.0f;
            sum->z += push.z * force * w * 10.0f;
            *weight += w;
        }
    }
}

// The new velocity is a weighted mean of the wish, weighted by its length, and the pushes,
// weighted by their strength. With wish (0, 4) and a push of strength 2 straight back, it is (0,
// (4 - 2) / (4 + 2)), about (0, 0.33).
void PedestrianManager::steer(Pedestrian* pedestrian) {
    WalkVector sum = pedestrian->wish;
    float weight = walk_length(pedestrian->wish);
    for (int i = 0; i < pedestrian->neighbourCount; ++i) {
        PedestrianNeighbour& entry = pedestrian->neighbours[i];
        // Within 0.01 m (overlapping included) the gap counts as 0 and the
        // push keeps the direction of the vector; a zero vector pushes nowhere.
        float gap = 0.0f;
        WalkVector toOther = unit_or_zero(entry.vector, 0.0f);
        if (entry.gap2 > 0.0001f) {
            gap = std::sqrt(entry.gap2);
            toOther = {entry.vector.x / gap, entry.vector.z / gap};
        }
        const PedestrianForce* force = forceTable.find(1, entry.other->kind());
        if (force == nullptr) {
            continue;
        }
        // Tests the velocity of the previous frame, which is replaced only at the end; a
        // pedestrian standing still also counts as moving towards the element.
        if (force->flag == 0 || walk_dot(toOther, pedestrian->velocity) >= 0.0f) {
            float strength = force->steering.strength(gap, pedestrian->radius);
            sum.x -= toOther.x * strength;
            sum.z -= toOther.z * strength;
            weight += strength;
        }
    }
    avoidObstacles(pedestrian, &sum, &weight);
    // With no wish and no push the weight is 0, and dividing would give NaN.
    if (weight > 0.0f) {
        pedestrian->velocity = {sum.x / weight, sum.z / weight};
    } else {
        pedestrian->velocity = sum;
    }
}

// Walls correct the position and the loop goes on, so later edges see the corrected place; the
// first doorway crossed ends it. After false the record is back in its pool and must not be
// touched.
bool PedestrianManager::meetEdges(Pedestrian* p, float dt) {
    WalkNetwork* n = p->network;
    for (WalkEdge* edge = n->edges; edge != nullptr; edge = edge->next) {
        if (edge->neighbourKey == -1) {
            WalkVector v;
            WalkVector unused;
            float d2 = edge->distanceTo(*p, &v, &unused);
            if (!(d2 < p->radius * p->radius)) {
                continue;
            }
            float distance = std::sqrt(d2);
            WalkVector toWall = walk_unit(v, 0.0000001f);
            // Moves the pedestrian back until it is one radius from the wall: radius 1 at distance
            // 0.25 moves it by 0.75.
            p->x -= toWall.x * (p->radius - distance);
            p->z -= toWall.z * (p->radius - distance);
            WalkVector moved = {p->x - p->previousX, p->z - p->previousZ};
            // The length the wall took away is spent sliding along it, on the side already moved
            // to. A step of 1 cut to 0.8 along the wall gains 0.2 in that direction.
            float lost = walk_length(p->velocity) * dt - walk_length(moved);
            if (lost > 0.0f) {
                WalkVector tangent = {-toWall.z, toWall.x};
                float sign = walk_dot(moved, tangent) >= 0.0f ? 1.0f : -1.0f;
                p->x += tangent.x * lost * sign;
                p->z += tangent.z * lost * sign;
            }
            continue;
        }
        if (!edge->crossedBy(p->x, p->z)) {
            continue;
        }
        // Unlinked before anything else, because both dropping the record and joining another list
        // overwrite its next pointer.
        for (Pedestrian** at = &n->pedestrians; *at != nullptr; at = &(*at)->next) {
            if (*at == p) {
                *at = p->next;
                break;
            }
        }
        WalkNetwork* into = edge->neighbour;
        // The doorway leads to no loaded network, so the pedestrian is removed.
        if (into == nullptr) {
            dropPedestrian(p);
            return false;
        }
        // The world position stays the same: local x 45 with origin 100 becomes 5 with origin 140.
        // The previous position shifts too, or showMovement would read the change of origin as
        // movement.
        float shiftX = n->originX - into->originX;
        float shiftZ = n->originZ - into->originZ;
        p->x += shiftX;
        p->z += shiftZ;
        p->previousX += shiftX;
        p->previousZ += shiftZ;
        p->network = into;
        p->next = into->pedestrians;
        into->pedestrians = p;
        return true;
    }
    return true;
}

void PedestrianManager::showMovement(Pedestrian* p, float dt) {
    const WalkNetwork* n = p->network;
    // Replaces the steered velocity with the movement that really took place, walls included; the
    // next frame's neighbour search and steering see this one. update guarantees that dt is above
    // 0.
    p->velocity = {(p->x - p->previousX) / dt, (p->z - p->previousZ) / dt};
    if (p->object.id() == 0) {
        return;
    }
    float x = n->originX + p->x;
    float y = n->height(p->x, p->z);
    float z = n->originZ + p->z;
    float dx = p->x - p->previousX;
    float dy = y - n->height(p->previousX, p->previousZ);
    float dz = p->z - p->previousZ;
    // Wrapping makes the heading turn the short way: from 3.0 to -3.0 the difference -6.0 becomes
    // about 0.283, and the heading moves to about 3.085. The heading itself is not wrapped, hence
    // loops rather than a single step.
    float turn = std::atan2(dx, dz) - p->heading;
    while (turn > kPi) {
        turn -= kTwoPi;
    }
    while (turn < -kPi) {
        turn += kTwoPi;
    }
    p->heading += kTurn * turn;
    ArgPack pack;
    // The last value is the distance covered this frame, height change included.
    pack.build("fffffff", static_cast<double>(x), static_cast<double>(y), static_cast<double>(z),
               static_cast<double>(p->heading), 0.0, 0.0,
               static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz)));
    GameRef::reCreate(p->object, &pack);
}

void PedestrianManager::update(float now) {
    float dt = now - lastUpdate;
    // Also refuses NaN. lastUpdate stays as it was, so after a step back in time nothing moves
    // until the clock passes it again.
    if (!(dt > 0.0f)) {
        return;
    }
    lastUpdate = now;
    refreshNetworks();
    walking.clear();
    for (WalkNetwork* n = networks; n != nullptr; n = n->next) {
        for (Pedestrian* p = n->pedestrians; p != nullptr; p = p->next) {
            walking.push_back(p);
        }
    }
    // Neighbours are gathered for everyone before any velocity changes, so the result does not
    // depend on the order of the pedestrians.
    for (Pedestrian* p : walking) {
        findNeighbours(p);
    }
    for (Pedestrian* p : walking) {
        steer(p);
    }
    // Doorways move pedestrians between lists: each moves once, from the
    // frame's snapshot, and one that left is not looked at again.
    for (Pedestrian*& p : walking) {
        p->previousX = p->x;
        p->previousZ = p->z;
        p->x += dt * p->velocity.x;
        p->z += dt * p->velocity.z;
        WalkVector wish = unit_or_zero(p->wish, 0.0f);
        // The wish carries momentum: its old direction at length 1 plus four times the steered
        // velocity. From (0, 5) with velocity (0, 1.2) it becomes (0, 5.8). It is set before
        // meetEdges, which may give the record back.
        p->wish = {wish.x + 4.0f * p->velocity.x, wish.z + 4.0f * p->velocity.z};
        if (!meetEdges(p, dt)) {
            p = nullptr;
        }
    }
    for (Pedestrian* p : walking) {
        if (p != nullptr) {
            showMovement(p, dt);
        }
    }
    world_traffic_statistics.walkerValue = totalArea;
    world_traffic_statistics.walkerCount = count;
}
