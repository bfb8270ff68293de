#pragma once

#include "physics/CollisionShape.h"
#include "platform/T_List.h"
#include "platform/TrackedPtr.h"

#include <cstdint>

struct InstanceTriangle;
struct PairCacheEntry;
struct Vector3;

// Features of a triangle's two-faced polyhedron: three vertices, three edges
// and the front and back faces.
constexpr int PHYS_TRIANGLE_FEATURES = 8;

// The collision record physics keeps for one static triangle while it is
// tested: a shape whose core is the triangle as a two-faced polyhedron over
// its game instance's points (front face first, the points used in place).
// Entry and triangle point at each other or are both unbound. Contacts and
// pair entries refer to it through TrackedPtrs, which unbinding and
// destruction clear. Owned by the world's triangle cache. Game thread only.
class TriangleCacheEntry : public T_ListNode, public TrackedTarget {
public:
    TriangleCacheEntry() = default;
    // Unbinds, then clears the shape and every TrackedPtr still aimed here.
    ~TriangleCacheEntry() override;

    // Binds the entry and triangle (corners indexing vertices) to each other
    // and builds the polyhedron; friction 0.6, restitution 0.2.
    void build(InstanceTriangle* bound, const Vector3* vertices);
    // Forgets the triangle (clearing its cache field), removes the entry's
    // pair-cache entries, clears the polyhedron and every TrackedPtr to the
    // entry, so that whatever held its features lets go.
    void unbind();
    // How many times any entry was unbound by unbind(), so far.
    static uint32_t unbindCount();

    CollisionShape shape;
    InstanceTriangle* triangle = nullptr;
    // Simulation time of the last test that used the entry.
    float lastUse = 0.0f;
    PairCacheEntry* pairChain = nullptr;
    int pairCount = 0;

private:
    // unbind() without counting, for an entry about to be bound again.
    void detach();
};
