/*
 * Turns meshes, boxes, points and segments into a graph of vertex, edge and face features linked
 * to their neighbours. Each link holds a plane between two features, with its normal pointing to
 * the side of the feature that owns the link. Boxes become eight corners and then pass through
 * buildFaces as meshes do, while points and segments are written directly. Links and features
 * point into the feature and vertex arrays, so neither array may move while the graph is in use.
 * The ownership bits tell clear which of them to free.
 */
#include "physics/Polyhedron.h"

#include "platform/sys_memory.h"

namespace {

// The box's faces over corners numbered by bits (x bit 0, y bit 1, z bit 2),
// each counter-clockwise seen from outside: -z, +z, -y, +y, +x, -x.
const uint32_t box_faces[6][4] = {
    {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {7, 3, 2, 6}, {1, 3, 7, 5}, {0, 4, 6, 2},
};

Vector3 difference(const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 negated(const Vector3& v) {
    return Vector3{-v.x, -v.y, -v.z};
}

// Adds an entry, growing a full list by one. An entry that cannot be stored is
// dropped: the result says whether it was added.
bool add_neighbour(PolyFeature& owner, PolyFeature* neighbour, const Vector3* point,
                   const Vector3& normal) {
    // The list pointer is replaced only after the reallocation succeeds, so a failure keeps the
    // earlier entries. Features of a segment come here with a null list and capacity 0.
    if (owner.neighbourCount >= owner.neighbourCapacity) {
        int capacity = owner.neighbourCount + 1;
        void* grown = sys_realloc(owner.neighbours, capacity * int(sizeof(PolyNeighbour)));
        if (grown == nullptr) {
            return false;
        }
        owner.neighbours = static_cast<PolyNeighbour*>(grown);
        owner.neighbourCapacity = capacity;
    }
    owner.neighbours[owner.neighbourCount++] = PolyNeighbour{neighbour, point, normal};
    return true;
}

} // namespace

void Polyhedron::clear() {
    if (ownership & OWNS_FEATURES) {
        // The neighbour lists go first, because their only pointers are inside the feature array
        // freed next.
        for (int i = 0; i < featureCount; ++i) {
            sys_free(features[i].neighbours);
        }
        sys_free(features);
    }
    // Vertices borrowed by buildFromTriangles do not carry this bit and stay with the caller.
    if (ownership & OWNS_VERTICES) {
        sys_free(const_cast<Vector3*>(vertices));
    }
    vertexCount = 0;
    vertices = nullptr;
    featureCount = 0;
    featureCapacity = 0;
    features = nullptr;
    ownership = 0;
}

int Polyhedron::buildFromTriangles(int count, const Vector3* positions, int faceCount,
                                   const MeshTriangle* faces) {
    clear();
    if (count < 0 || faceCount < 0) {
        return BUILD_OVERFLOW;
    }
    vertexCount = count;
    // The positions are borrowed, not copied, and features will point into them: the caller must
    // keep the array in place as long as the polyhedron is used.
    vertices = positions;
    // A closed triangle mesh has 3 edges for every 2 faces, so a tetrahedron needs 4 + 6 + 4 = 14
    // features. Two triangles joined over 4 vertices are an open sheet with 5 edges, where the
    // formula would give only 3. Other open meshes and meshes with quads can need more than this;
    // the overload with a capacity serves them.
    int edges = count == 4 && faceCount == 2 ? 5 : int(long(faceCount) * 3 / 2);
    long capacity = long(count) + edges + faceCount;
    // Keeps the byte size of the feature array within an int, as buildFaces computes it.
    if (capacity > 0x7fffffffL / int(sizeof(PolyFeature))) {
        return BUILD_OVERFLOW;
    }
    return buildFaces(int(capacity), faceCount, faces);
}

// The capacity counts vertices, edges and faces together: a lone triangle needs 3 + 3 + 1 = 7.
int Polyhedron::buildFromTriangles(int count, const Vector3* positions, int faceCount,
                                   const MeshTriangle* faces, int capacity) {
    clear();
    if (count < 0 || faceCount < 0 || capacity < 0 ||
        capacity > 0x7fffffff / int(sizeof(PolyFeature))) {
        return BUILD_OVERFLOW;
    }
    vertexCount = count;
    vertices = positions;
    return buildFaces(capacity, faceCount, faces);
}

// On an invalid face or too little capacity the result is BUILD_OVERFLOW and the features made so
// far stay in place, owned, until the next clear.
int Polyhedron::buildFaces(int capacity, int faceCount, const MeshTriangle* faces) {
    if (capacity > 0) {
        // Allocated once at full size and never grown, because links and vertexFeature keep
        // pointers to its elements.
        features = static_cast<PolyFeature*>(sys_alloc(capacity * int(sizeof(PolyFeature))));
        if (features == nullptr) {
            return BUILD_OVERFLOW;
        }
    }
    featureCapacity = capacity;
    ownership |= OWNS_FEATURES;
    // The vertex feature of each vertex index, found without a search.
    PolyFeature** vertexFeature = nullptr;
    if (vertexCount > 0) {
        int bytes = vertexCount * int(sizeof(PolyFeature*));
        vertexFeature = static_cast<PolyFeature**>(sys_alloc(bytes));
        if (vertexFeature == nullptr) {
            return BUILD_OVERFLOW;
        }
        // Null means that the vertex has no feature yet. It gets one at the first face that uses
        // it, so an unused vertex gets none.
        sys_zero(vertexFeature, unsigned(bytes));
    }
    auto add_feature = [&](int type, const Vector3* point, const Vector3& vector,
                           int neighbours) -> PolyFeature* {
        if (featureCount >= featureCapacity) {
            return nullptr;
        }
        PolyFeature& f = features[featureCount++];
        f.type = type;
        f.point = point;
        f.vector = vector;
        f.neighbourCount = 0;
        // The requested number is only a starting size. When this allocation fails the capacity is
        // 0, and the first add_neighbour tries again.
        f.neighbours =
            static_cast<PolyNeighbour*>(sys_alloc(neighbours * int(sizeof(PolyNeighbour))));
        f.neighbourCapacity = f.neighbours != nullptr ? neighbours : 0;
        return &f;
    };
    auto vertex_of = [&](uint32_t index) -> PolyFeature* {
        if (vertexFeature[index] == nullptr) {
            vertexFeature[index] = add_feature(POLY_VERTEX, &vertices[index], Vector3{0, 0, 0}, 6);
        }
        return vertexFeature[index];
    };
    int result = 0;
    // Failures leave by break rather than return, so that vertexFeature is freed at the end. The
    // test of result also stops this loop after a break out of the corner loop.
    for (int i = 0; i < faceCount && result == 0; ++i) {
        const MeshTriangle& face = faces[i];
        uint32_t corners = face.cornerCount;
        bool valid = corners == 3 || corners == 4;
        // Runs before any vertex is read. A bad corner count ends it at once, so the corners array
        // is not read past its end.
        for (uint32_t j = 0; valid && j < corners; ++j) {
            valid = face.corners[j] < uint32_t(vertexCount);
        }
        if (!valid) {
            result = BUILD_OVERFLOW;
            break;
        }
        const Vector3& v0 = vertices[face.corners[0]];
        const Vector3& v1 = vertices[face.corners[1]];
        const Vector3& v2 = vertices[face.corners[2]];
        Vector3 e1 = difference(v1, v0);
        Vector3 e2 = difference(v2, v0);
        Vector3 normal;
        // Corners that run counter-clockwise seen from outside give an outward normal; the normal
        // stored in the input face is not used.
        normal.setCross(e1, e2);
        normal.normalize();
        // A point well inside the face, to tell which way "into the face" is.
        Vector3 inner = v0;
        // This puts weights of 0.5, 0.25 and 0.25 on v0, v1 and v2, which is inside their triangle
        // and so inside a convex quad too.
        inner.addScaled(e1, 0.25f);
        inner.addScaled(e2, 0.25f);
        // Room for three edges; the fourth edge of a quad makes the list grow.
        PolyFeature* faceFeature = add_feature(POLY_FACE, &v0, normal, 3);
        if (faceFeature == nullptr) {
            result = BUILD_OVERFLOW;
            break;
        }
        for (uint32_t j = 0; j < corners; ++j) {
            uint32_t ia = face.corners[j];
            uint32_t ib = face.corners[(j + 1) % corners];
            PolyFeature* a = vertex_of(ia);
            PolyFeature* b = a != nullptr ? vertex_of(ib) : nullptr;
            if (b == nullptr) {
                result = BUILD_OVERFLOW;
                break;
            }
            PolyFeature* edge = nullptr;
            // An edge already made by another face is found through a's links, which lead only to
            // edges. The first two links of an edge are its end vertices. Both orders are
            // compared, because two faces with the same winding run along their common edge in
            // opposite directions.
            for (int k = 0; k < a->neighbourCount && edge == nullptr; ++k) {
                PolyFeature* candidate = a->neighbours[k].feature;
                if (candidate->neighbourCount >= 2) {
                    PolyFeature* first = candidate->neighbours[0].feature;
                    PolyFeature* second = candidate->neighbours[1].feature;
                    if ((first == a && second == b) || (first == b && second == a)) {
                        edge = candidate;
                    }
                }
            }
            if (edge == nullptr) {
                Vector3 d = difference(*b->point, *a->point);
                d.normalize();
                edge = add_feature(POLY_EDGE, a->point, d, 4);
                if (edge == nullptr) {
                    result = BUILD_OVERFLOW;
                    break;
                }
                // The vertices are linked before any face, as the search above relies on. With d
                // pointing from a to b, the edge keeps the side between its ends and each vertex
                // the side beyond its own end. A vertex lists the edge only when the edge has
                // listed the vertex.
                if (add_neighbour(*edge, a, a->point, d)) {
                    add_neighbour(*a, edge, a->point, negated(d));
                }
                if (add_neighbour(*edge, b, b->point, negated(d))) {
                    add_neighbour(*b, edge, b->point, d);
                }
            }
            // The plane through the edge that contains the face's normal; its
            // normal c points from the edge into the face.
            const Vector3* p = &vertices[ia];
            Vector3 c;
            // The sign depends on the direction the edge was first made in. On a box, the -z face
            // makes edge 0-2 along +y, and the product is +x, into that face. For the -x face the
            // same edge gives -z, out of the face, so it is turned to +z.
            c.setCross(normal, edge->vector);
            if (dot(difference(inner, *p), c) < 0) {
                c = negated(c);
            }
            add_neighbour(*edge, faceFeature, p, negated(c));
            add_neighbour(*faceFeature, edge, p, c);
        }
    }
    sys_free(vertexFeature);
    return result;
}

// Does not clear, so the caller must do it first, as buildFromBounds does: the assignments below
// would lose older storage. The corners must follow the bit numbering of box_faces.
void Polyhedron::buildBoxCorners(const Vector3* corners) {
    Vector3* owned = static_cast<Vector3*>(sys_alloc(8 * int(sizeof(Vector3))));
    if (owned == nullptr) {
        return;
    }
    for (int i = 0; i < 8; ++i) {
        owned[i] = corners[i];
    }
    vertexCount = 8;
    vertices = owned;
    ownership = OWNS_VERTICES;
    MeshTriangle faces[6];
    for (int i = 0; i < 6; ++i) {
        faces[i].cornerCount = 4;
        for (int j = 0; j < 4; ++j) {
            faces[i].corners[j] = box_faces[i][j];
        }
        faces[i].normal = Vector3{0, 0, 0};
    }
    // 8 vertices, 12 edges and 6 faces make 26 features.
    buildFaces(26, 6, faces);
}

// The sizes are half extents: 1, 2, 3 give a box from (-1, -2, -3) to (1, 2, 3).
void Polyhedron::buildBox(float a, float b, float c) {
    Vector3 minimum{-a, -b, -c};
    Vector3 maximum{a, b, c};
    buildFromBounds(minimum, maximum);
}

void Polyhedron::buildFromBounds(const Vector3& minimum, const Vector3& maximum) {
    clear();
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // Corner 5 is binary 101, so it takes the maximum x, the minimum y and the maximum z.
        corners[i].x = (i & 1) ? maximum.x : minimum.x;
        corners[i].y = (i & 2) ? maximum.y : minimum.y;
        corners[i].z = (i & 4) ? maximum.z : minimum.z;
    }
    buildBoxCorners(corners);
}

void Polyhedron::buildPoint() {
    clear();
    Vector3* owned = static_cast<Vector3*>(sys_alloc(int(sizeof(Vector3))));
    features = static_cast<PolyFeature*>(sys_alloc(int(sizeof(PolyFeature))));
    // Set before the null test, so that clear frees whichever allocation succeeded. The counts are
    // still 0 then, which keeps clear from reading features that were never filled in.
    ownership = OWNS_FEATURES | OWNS_VERTICES;
    vertices = owned;
    if (owned == nullptr || features == nullptr) {
        return;
    }
    owned[0] = Vector3{0, 0, 0};
    vertexCount = 1;
    featureCapacity = 1;
    featureCount = 1;
    // A lone vertex has no neighbours, so no plane limits its region.
    features[0] = PolyFeature{POLY_VERTEX, &owned[0], Vector3{0, 0, 0}, 0, 0, nullptr};
}

void Polyhedron::buildSegment(const Vector3& p, const Vector3& q) {
    clear();
    Vector3* owned = static_cast<Vector3*>(sys_alloc(2 * int(sizeof(Vector3))));
    features = static_cast<PolyFeature*>(sys_alloc(3 * int(sizeof(PolyFeature))));
    // As in buildPoint, ownership comes before the null test so that a half-failed build can still
    // be freed.
    ownership = OWNS_FEATURES | OWNS_VERTICES;
    vertices = owned;
    if (owned == nullptr || features == nullptr) {
        return;
    }
    owned[0] = p;
    owned[1] = q;
    vertexCount = 2;
    featureCapacity = 3;
    featureCount = 3;
    Vector3 d = difference(q, p);
    d.normalize();
    PolyFeature* vp = &features[0];
    PolyFeature* vq = &features[1];
    PolyFeature* edge = &features[2];
    *vp = PolyFeature{POLY_VERTEX, &owned[0], Vector3{0, 0, 0}, 0, 0, nullptr};
    *vq = PolyFeature{POLY_VERTEX, &owned[1], Vector3{0, 0, 0}, 0, 0, nullptr};
    *edge = PolyFeature{POLY_EDGE, &owned[0], d, 0, 0, nullptr};
    // For p at x = 0 and q at x = 2, d is +x: vp keeps the side below 0, the edge the slab from 0
    // to 2, and vq the side above 2.
    add_neighbour(*vp, edge, &owned[0], negated(d));
    add_neighbour(*edge, vp, &owned[0], d);
    add_neighbour(*edge, vq, &owned[1], negated(d));
    add_neighbour(*vq, edge, &owned[1], d);
}
