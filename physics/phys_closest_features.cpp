/*
 * Finds the closest points of two polyhedra by walking from one pair of features (vertex, edge or
 * face) to a neighbouring pair until neither feature has a better neighbour. phys_closest_features
 * loads the static query from the caller's slots, then step() picks a routine by the types of the
 * pair. A routine either replaces one feature and asks for another step, or fills an Ending. The
 * final pair is written back to the slots, so a later query can start where this one stopped.
 * phys_check_features instead applies a single test to the given pair and returns 0 when it does
 * not hold. Penetration shows as a negative distance.
 */
#include "physics/phys_closest_features.h"

#include "platform/sys_main_log.h"

#include <cmath>

namespace {

// STEP_MOVED means that a slot of query.feature was replaced and the Ending holds no answer yet;
// STEP_DONE means that the Ending is filled; STEP_MISSING means that the walk cannot go on from
// this pair.
enum StepResult { STEP_MOVED, STEP_DONE, STEP_MISSING };

// The ending of a walk: the closest points in their own body's axes (slot 0 is
// A, slot 1 is B), the result value and the world normal from B towards A.
struct Ending {
    // Negative when the bodies penetrate. The points are kept in body axes, while the normal is in
    // world axes.
    float distance;
    Vector3 point[2];
    Vector3 normal;
};

// The working state of the running query (static: queries are not reentrant).
struct Query {
    const CorePose* pose[2];
    const Polyhedron* core[2];
    // The current pair. Steps overwrite these entries, and the caller's slots change only through
    // write_back.
    PolyFeature* feature[2];
};

Query query;
// The slot whose feature took the first role in the latest test. The two-pass steps begin with
// this slot, so it decides which move wins when both sides offer one. It outlives the query for
// phys_feature_role_slot.
int role_slot = 0;
int last_steps = 0;

Vector3 sub(const Vector3& a, const Vector3& b) {
    return Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 add_scaled(const Vector3& a, const Vector3& d, float k) {
    return Vector3{a.x + d.x * k, a.y + d.y * k, a.z + d.z * k};
}

Vector3 negated(const Vector3& v) {
    return Vector3{-v.x, -v.y, -v.z};
}

float dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 cross(const Vector3& a, const Vector3& b) {
    Vector3 c;
    c.setCross(a, b);
    return c;
}

Vector3 to_world(int slot, const Vector3& p) {
    Vector3 w;
    w.setRotated(query.pose[slot]->rotation, p);
    w.add(query.pose[slot]->position);
    return w;
}

// Undoes to_world in reverse order: the position comes off first, then the rotation is inverted.
Vector3 to_local(int slot, const Vector3& w) {
    Vector3 p;
    p.setInverseRotated(query.pose[slot]->rotation, sub(w, query.pose[slot]->position));
    return p;
}

// Directions are rotated only; adding the position would be wrong for a normal or an edge
// direction.
Vector3 world_vector(int slot, const Vector3& v) {
    Vector3 w;
    w.setRotated(query.pose[slot]->rotation, v);
    return w;
}

// A point of one body's axes in the other body's axes.
Vector3 map(int from, int to, const Vector3& p) {
    return to_local(to, to_world(from, p));
}

// Signed offset of p from the plane between a feature and one neighbour: zero or more keeps p on
// the feature's own side, below zero points to entry.feature. The point must be in the axes of the
// body that owns the entry, and planePoint must not be null.
float plane_value(const PolyNeighbour& entry, const Vector3& p) {
    return dot(sub(p, *entry.planePoint), entry.planeNormal);
}

const Vector3& tail(const PolyFeature* edge) {
    return *edge->point;
}

// An edge stores its tail as its own point and reaches its head through neighbour 1, so neighbours
// 0 and 1 must be its end vertices, in that order. The faces beside it follow from index 2.
const Vector3& head(const PolyFeature* edge) {
    return *edge->neighbours[1].feature->point;
}

bool has_end(const PolyFeature* edge, const PolyFeature* vertex) {
    return edge->neighbours[0].feature == vertex || edge->neighbours[1].feature == vertex;
}

// Guards the pointers that tail() and head() follow. A step runs this on both features first,
// because a move may have stored a null neighbour in the slot.
bool usable(const PolyFeature* f) {
    if (f == nullptr || f->point == nullptr) {
        return false;
    }
    if (f->type == POLY_EDGE) {
        return f->neighbourCount >= 2 && f->neighbours[0].feature != nullptr &&
               f->neighbours[1].feature != nullptr && f->neighbours[1].feature->point != nullptr;
    }
    return f->type == POLY_VERTEX || f->type == POLY_FACE;
}

// Whether the distance to vertex v grows along the segment direction d at p.
float vertex_derivative(const Vector3& v, const Vector3& p, const Vector3& d) {
    return dot(sub(p, v), d);
}

// Only the sign matters: it is positive when the distance to the face plane grows along d on
// whichever side p lies. At height -2 with slope -1 the product is 2, as the point is sinking
// further away.
float face_derivative(const PolyFeature* face, const Vector3& p, const Vector3& d) {
    return dot(sub(p, *face->point), face->vector) * dot(d, face->vector);
}

// The parameter is 0 at p0 and 1 at p1, the same scale as the lmin and lmax of phys_clip_edge.
Vector3 along(const Vector3& p0, const Vector3& p1, float l) {
    return add_scaled(p0, sub(p1, p0), l);
}

// Separated endings: distance and normal from the two points.
void finish_points(Ending& end) {
    Vector3 d = sub(to_world(0, end.point[0]), to_world(1, end.point[1]));
    float length = d.length();
    end.distance = length;
    // Coinciding points leave the normal as the zero vector and the distance 0, which avoids a
    // division by zero.
    if (length > 0) {
        d.scale(1.0f / length);
    }
    end.normal = d;
}

// The normal of the face in slot faceSlot in world axes, from B towards A.
Vector3 face_normal_b_to_a(int faceSlot) {
    Vector3 n = world_vector(faceSlot, query.feature[faceSlot]->vector);
    // A face vector points out of its own body, so a face of B already points towards A, while a
    // face of A has to be turned round.
    return faceSlot == 1 ? n : negated(n);
}

// Crosses d with the axis along which d is smallest, so that the two are far from parallel and the
// product does not vanish. For d = (0, 0, 1) the x axis is taken.
Vector3 any_perpendicular(const Vector3& d) {
    Vector3 axis = std::fabs(d.x) <= std::fabs(d.y) && std::fabs(d.x) <= std::fabs(d.z)
                       ? Vector3{1, 0, 0}
                       : (std::fabs(d.y) <= std::fabs(d.z) ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
    Vector3 n = cross(d, axis);
    n.normalize();
    return n;
}

// The closest points of A's and B's edge segments, in world axes. Exactly
// parallel edges overlapping along their direction meet at the middle of the
// overlap; otherwise the nearest pair of end points is taken.
void edge_edge_ending(Ending& end) {
    const PolyFeature* ea = query.feature[0];
    const PolyFeature* eb = query.feature[1];
    Vector3 a0 = to_world(0, tail(ea)), a1 = to_world(0, head(ea));
    Vector3 b0 = to_world(1, tail(eb)), b1 = to_world(1, head(eb));
    Vector3 da = sub(a1, a0), db = sub(b1, b0);
    Vector3 dirA = world_vector(0, ea->vector), dirB = world_vector(1, eb->vector);
    Vector3 n = cross(dirA, dirB);
    Vector3 r = sub(a0, b0);
    float a = dot(da, da), b = dot(da, db), e = dot(db, db);
    float c = dot(da, r), f = dot(db, r);
    float denom = a * e - b * b;
    Vector3 pa, pb;
    // Either test suffices: the stored directions may cross to exactly zero, or rounding may leave
    // denom at zero or below, and the division further down needs it positive.
    bool parallel = (n.x == 0 && n.y == 0 && n.z == 0) || !(denom > 0);
    if (!parallel) {
        // Each parameter is clamped on its own, which suits pairs whose nearest line points
        // already lie within both edges, as the end plane tests demand.
        float s = std::fmin(1.0f, std::fmax(0.0f, (b * f - c * e) / denom));
        float t = std::fmin(1.0f, std::fmax(0.0f, (a * f - b * c) / denom));
        pa = add_scaled(a0, da, s);
        pb = add_scaled(b0, db, t);
        n.normalize();
        // The cross product may point either way, so it is turned to run from B towards A. Unlike
        // the difference of the points, it still gives a direction when the edges touch.
        if (dot(n, sub(pa, pb)) < 0) {
            n = negated(n);
        }
    } else {
        // B's ends as parameters along A's segment.
        float t0 = a > 0 ? dot(sub(b0, a0), da) / a : 0;
        float t1 = a > 0 ? dot(sub(b1, a0), da) / a : 0;
        // The overlap in A's parameters. B's ends may run either way, hence the sorting: t0 = 1.5
        // and t1 = 0.5 give lo = 0.5 and hi = 1, so A's point lies at 0.75.
        float lo = std::fmax(0.0f, std::fmin(t0, t1));
        float hi = std::fmin(1.0f, std::fmax(t0, t1));
        if (lo <= hi) {
            pa = add_scaled(a0, da, (lo + hi) * 0.5f);
            float t = e > 0 ? dot(sub(pa, b0), db) / e : 0;
            pb = add_scaled(b0, db, t);
            n = sub(pa, pb);
            float length = n.length();
            if (length > 0) {
                n.scale(1.0f / length);
            } else {
                // Parallel edges on one line have no separating direction of their own, so one
                // square to the edge is used.
                n = any_perpendicular(dirA);
            }
        } else {
            const Vector3* ends[2][2] = {{&a0, &a1}, {&b0, &b1}};
            // A negative value marks that no pair has been taken yet, since squared lengths are
            // never negative. On a tie the earlier pair stays.
            float best = -1;
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    Vector3 d = sub(*ends[0][i], *ends[1][j]);
                    float lengthSq = dot(d, d);
                    if (best < 0 || lengthSq < best) {
                        best = lengthSq;
                        pa = *ends[0][i];
                        pb = *ends[1][j];
                    }
                }
            }
            n = sub(pa, pb);
            n.normalize();
        }
    }
    end.point[0] = to_local(0, pa);
    end.point[1] = to_local(1, pb);
    end.distance = sub(pa, pb).length();
    end.normal = n;
}

// Each vertex is tested against the planes of the other, starting with the marked slot. The first
// violated plane moves the other vertex to the neighbour behind it; if no plane is violated in
// both passes, the two vertices are the closest points.
StepResult step_vertex_vertex(Ending& end) {
    int marked = role_slot;
    for (int pass = 0; pass < 2; ++pass) {
        int k = pass == 0 ? marked : 1 - marked;
        int o = 1 - k;
        role_slot = k;
        Vector3 p = map(k, o, *query.feature[k]->point);
        PolyFeature* other = query.feature[o];
        for (int j = 0; j < other->neighbourCount; ++j) {
            // The test is strict, so a point exactly on a shared plane stays put and does not
            // bounce between the two features.
            if (plane_value(other->neighbours[j], p) < 0) {
                query.feature[o] = other->neighbours[j].feature;
                return STEP_MOVED;
            }
        }
    }
    // The passes changed the role, so the slot that was marked on entry is restored before the
    // step ends.
    role_slot = marked;
    end.point[0] = *query.feature[0]->point;
    end.point[1] = *query.feature[1]->point;
    finish_points(end);
    return STEP_DONE;
}

// The vertex in slot k against the edge in the other slot; checkOnly tests only
// the edge's planes.
StepResult step_vertex_edge(int k, Ending& end, bool checkOnly) {
    role_slot = k;
    int o = 1 - k;
    PolyFeature* v = query.feature[k];
    PolyFeature* e = query.feature[o];
    Vector3 p = map(k, o, *v->point);
    for (int j = 0; j < e->neighbourCount; ++j) {
        if (plane_value(e->neighbours[j], p) < 0) {
            query.feature[o] = e->neighbours[j].feature;
            return STEP_MOVED;
        }
    }
    if (!checkOnly) {
        Vector3 p0 = map(o, k, tail(e)), p1 = map(o, k, head(e));
        float lmin = 0, lmax = 1;
        PolyFeature *in, *out;
        // Clips the edge, in the vertex's axes, to the region of the vertex. The part left runs
        // from lmin to lmax, with in and out naming the neighbours whose planes cut it, or null
        // where the edge's own end remains.
        bool survives = phys_clip_edge(p0, p1, *v, 0, v->neighbourCount, lmin, lmax, in, out);
        Vector3 d = sub(p1, p0);
        // Both names are equal when the whole edge lies beyond a single plane, so that neighbour
        // takes over without a derivative test.
        if (!survives && in != nullptr && in == out) {
            query.feature[k] = in;
            return STEP_MOVED;
        }
        // If the distance to the vertex already grows where the edge enters the region, the
        // nearest point lies before the entry, on the neighbour's side. The test at lmax mirrors
        // this for the exit.
        if (in != nullptr && vertex_derivative(*v->point, along(p0, p1, lmin), d) > 0) {
            query.feature[k] = in;
            return STEP_MOVED;
        }
        if (out != nullptr && vertex_derivative(*v->point, along(p0, p1, lmax), d) < 0) {
            query.feature[k] = out;
            return STEP_MOVED;
        }
    }
    Vector3 a = tail(e), ab = sub(head(e), a);
    float lengthSq = dot(ab, ab);
    // Projects the vertex onto the edge; an edge of zero length answers with its tail.
    float t = lengthSq > 0 ? dot(sub(p, a), ab) / lengthSq : 0;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    end.point[o] = add_scaled(a, ab, t);
    end.point[k] = *v->point;
    finish_points(end);
    return STEP_DONE;
}

// The slots must hold the final pair on entry, since the face vector is read from the query. The
// face point is p moved back along the normal by its height: h = -0.3 lifts it 0.3 up to the
// plane.
void vertex_face_ending(int k, const Vector3& p, float h, Ending& end) {
    int o = 1 - k;
    end.point[k] = *query.feature[k]->point;
    end.point[o] = add_scaled(p, query.feature[o]->vector, -h);
    end.distance = h;
    end.normal = face_normal_b_to_a(o);
}

// The vertex in slot k against the face in the other slot; checkOnly tests only
// the face's planes.
StepResult step_vertex_face(int k, Ending& end, bool checkOnly) {
    role_slot = k;
    int o = 1 - k;
    PolyFeature* v = query.feature[k];
    PolyFeature* f = query.feature[o];
    Vector3 p = map(k, o, *v->point);
    float lowest = 0;
    PolyFeature* worst = nullptr;
    for (int j = 0; j < f->neighbourCount; ++j) {
        float value = plane_value(f->neighbours[j], p);
        // Takes the most violated plane rather than the first: values of -0.2 and -0.5 move to the
        // neighbour of the second.
        if (value < lowest) {
            lowest = value;
            worst = f->neighbours[j].feature;
        }
    }
    if (worst != nullptr) {
        query.feature[o] = worst;
        return STEP_MOVED;
    }
    float h = dot(sub(p, *f->point), f->vector);
    if (!checkOnly) {
        for (int j = 0; j < v->neighbourCount; ++j) {
            PolyFeature* edge = v->neighbours[j].feature;
            if (!usable(edge) || edge->type != POLY_EDGE) {
                continue;
            }
            PolyFeature* far = edge->neighbours[0].feature == v ? edge->neighbours[1].feature
                                                                : edge->neighbours[0].feature;
            float h2 = dot(sub(map(k, o, *far->point), *f->point), f->vector);
            // The vertex gives way to an edge whose far end is nearer to the face plane or on its
            // other side. With h = 0.5, both h2 = 0.2 and h2 = -0.9 cause the move, the latter
            // because the edge crosses the plane.
            if (std::fabs(h2) < std::fabs(h) || h2 * h < 0) {
                query.feature[k] = edge;
                return STEP_MOVED;
            }
        }
        if (!(h > 0)) {
            // A local minimum below the face: the face of the whole core that
            // has the vertex highest above it decides.
            const Polyhedron* core = query.core[o];
            float best = -100000000.0f;
            PolyFeature* face = nullptr;
            for (int i = 0; i < core->featureCount; ++i) {
                PolyFeature* candidate = &core->features[i];
                if (candidate->type != POLY_FACE) {
                    continue;
                }
                float height = dot(sub(p, *candidate->point), candidate->vector);
                if (height > best) {
                    best = height;
                    face = candidate;
                }
            }
            if (face != nullptr) {
                query.feature[o] = face;
                // A positive height means that the vertex is still outside the core, so the walk
                // resumes from that face. Otherwise the highest value is the shallowest depth:
                // heights of -0.7 and -0.2 give a distance of -0.2.
                if (best > 0) {
                    return STEP_MOVED;
                }
                h = best;
            }
        }
    }
    vertex_face_ending(k, p, h, end);
    return STEP_DONE;
}

// Clips each edge against the region of the other, marked slot first. A violated end plane moves
// to a vertex and a violated side plane to a face; the pair is final when neither pass finds a
// nearer neighbour.
StepResult step_edge_edge(Ending& end) {
    int marked = role_slot;
    for (int pass = 0; pass < 2; ++pass) {
        int k = pass == 0 ? marked : 1 - marked;
        int o = 1 - k;
        role_slot = k;
        PolyFeature* e = query.feature[k];
        PolyFeature* g = query.feature[o];
        Vector3 p0 = map(o, k, tail(g)), p1 = map(o, k, head(g));
        Vector3 d = sub(p1, p0);
        float lmin = 0, lmax = 1;
        PolyFeature *in, *out;
        // The end vertices are tried before the faces, because each group needs its own distance
        // derivative.
        bool survives = phys_clip_edge(p0, p1, *e, 0, 2, lmin, lmax, in, out);
        if (!survives && in != nullptr && in == out) {
            query.feature[k] = in;
            return STEP_MOVED;
        }
        if (in != nullptr && vertex_derivative(*in->point, along(p0, p1, lmin), d) > 0) {
            query.feature[k] = in;
            return STEP_MOVED;
        }
        if (out != nullptr && vertex_derivative(*out->point, along(p0, p1, lmax), d) < 0) {
            query.feature[k] = out;
            return STEP_MOVED;
        }
        // The range already cut by the end planes is carried on, while in and out start again at
        // null. A name set here therefore belongs to a face that cut the range further.
        survives = phys_clip_edge(p0, p1, *e, 2, e->neighbourCount, lmin, lmax, in, out);
        if (!survives && in != nullptr && in == out) {
            query.feature[k] = in;
            return STEP_MOVED;
        }
        if (in != nullptr && face_derivative(in, along(p0, p1, lmin), d) > 0) {
            query.feature[k] = in;
            return STEP_MOVED;
        }
        if (out != nullptr && face_derivative(out, along(p0, p1, lmax), d) < 0) {
            query.feature[k] = out;
            return STEP_MOVED;
        }
    }
    role_slot = marked;
    edge_edge_ending(end);
    return STEP_DONE;
}

// The boundary edge of face f that replaces it when the whole edge (p0 to p1
// in f's axes) lies outside f's region; start is the entry whose plane
// excluded it. The walk stops after one round of the face's edges at the entry
// it has reached, so inconsistent planes cannot hold it.
int boundary_walk(const PolyFeature* f, const Vector3& p0, const Vector3& p1, int start) {
    int count = f->neighbourCount;
    Vector3 d = sub(p1, p0);
    int present = start;
    int previous = -1;
    bool found = false;
    bool moved = false;
    for (int round = 0; round < count; ++round) {
        // The neighbours of a face are taken as a ring of edges, with consecutive entries sharing
        // a vertex.
        const PolyNeighbour& b = f->neighbours[present];
        float g0 = plane_value(b, p0), g1 = plane_value(b, p1);
        // The segment lies inside this plane, so this edge cannot be the nearest. Before any
        // progress the walk tries the next edge; afterwards it settles on the one it came from.
        if (g0 >= 0 && g1 >= 0) {
            if (found || moved) {
                return previous >= 0 ? previous : present;
            }
            present = (present + 1) % count;
            continue;
        }
        moved = true;
        // Keeps the part of the segment outside this plane, the opposite of what phys_clip_edge
        // keeps. With g0 = -1 and g1 = 3 the outside part runs from 0 to 0.25.
        float lo = 0, hi = 1;
        if (g0 < 0 && g1 >= 0) {
            hi = g0 / (g0 - g1);
        } else if (g0 >= 0 && g1 < 0) {
            lo = g0 / (g0 - g1);
        }
        PolyFeature* edge = b.feature;
        if (!usable(edge) || edge->type != POLY_EDGE) {
            return present;
        }
        PolyFeature *s, *t;
        bool survives = phys_clip_edge(p0, p1, *edge, 0, 2, lo, hi, s, t);
        PolyFeature* toward = nullptr;
        if (!survives && s != nullptr && s == t) {
            toward = s;
        } else if (!survives) {
            if (found) {
                return previous >= 0 ? previous : present;
            }
            toward = s != nullptr ? s : t;
        } else {
            // Part of the segment faces this edge between its ends. The walk goes on only if the
            // distance still falls towards one end vertex; otherwise this edge is the answer.
            found = true;
            if (s != nullptr && vertex_derivative(*s->point, along(p0, p1, lo), d) > 0) {
                toward = s;
            } else if (t == nullptr) {
                return present;
            } else if (vertex_derivative(*t->point, along(p0, p1, hi), d) >= 0) {
                return present;
            } else {
                toward = t;
            }
        }
        if (toward == nullptr) {
            return present;
        }
        int next = (present + 1) % count;
        const PolyFeature* nextEdge = f->neighbours[next].feature;
        // Turns to the adjacent edge that shares the vertex ahead. Adding count before the
        // remainder keeps the index from going negative: entry 0 of 4 steps back to 3.
        int step = usable(nextEdge) && nextEdge->type == POLY_EDGE && has_end(nextEdge, toward)
                       ? next
                       : (present + count - 1) % count;
        // Turning straight back would swing between two edges, so the walk ends here.
        if (step == previous) {
            return previous;
        }
        previous = present;
        present = step;
    }
    return present;
}

void edge_face_penetration(int k, const Vector3& p0, const Vector3& p1, Ending& end) {
    int o = 1 - k;
    const PolyFeature* f = query.feature[o];
    Vector3 d = sub(p1, p0);
    float h0 = dot(sub(p0, *f->point), f->vector);
    float h1 = dot(sub(p1, *f->point), f->vector);
    // The heights differ in sign, so the divisor h1 - h0 is not zero. For h0 = 0.3 and h1 = -0.1,
    // t is 0.75, and the distance is the height of the end below the face, -0.1.
    float t = -h0 / dot(d, f->vector);
    Vector3 x = add_scaled(p0, d, t);
    end.point[o] = x;
    end.point[k] = map(o, k, x);
    end.normal = face_normal_b_to_a(o);
    end.distance = h0 <= 0 ? h0 : h1;
}

// The edge in slot k against the face in the other slot.
StepResult step_edge_face(int k, Ending& end) {
    role_slot = k;
    int o = 1 - k;
    PolyFeature* e = query.feature[k];
    PolyFeature* f = query.feature[o];
    Vector3 p0 = map(k, o, tail(e)), p1 = map(k, o, head(e));
    Vector3 d = sub(p1, p0);
    float lmin = 0, lmax = 1;
    PolyFeature *in, *out;
    if (phys_clip_edge(p0, p1, *f, 0, f->neighbourCount, lmin, lmax, in, out)) {
        float hmin = dot(sub(along(p0, p1, lmin), *f->point), f->vector);
        float hmax = dot(sub(along(p0, p1, lmax), *f->point), f->vector);
        if (hmin * hmax < 0) {
            edge_face_penetration(k, p0, p1, end);
            return STEP_DONE;
        }
        // Decides which end of the clipped part is nearer the plane. With hmin = 0.2 and hmax =
        // 0.5 the product is positive, so the entry end wins: its boundary edge if a plane cut it,
        // else the tail vertex. A parallel edge gives 0 and also takes the entry end.
        if (hmin * dot(d, f->vector) >= 0) {
            if (in != nullptr) {
                query.feature[o] = in;
            } else {
                query.feature[k] = e->neighbours[0].feature;
            }
        } else if (out != nullptr) {
            query.feature[o] = out;
        } else {
            query.feature[k] = e->neighbours[1].feature;
        }
        return STEP_MOVED;
    }
    if (f->neighbourCount == 0) {
        return STEP_MISSING;
    }
    int start = 0;
    for (int j = 0; j < f->neighbourCount; ++j) {
        if (f->neighbours[j].feature == in) {
            start = j;
            break;
        }
    }
    query.feature[o] = f->neighbours[boundary_walk(f, p0, p1, start)].feature;
    return STEP_MOVED;
}

// Combines both types into one value, so that each ordered pair has its own case and mixed pairs
// tell the routine which slot holds the simpler feature.
StepResult step(Ending& end) {
    PolyFeature* a = query.feature[0];
    PolyFeature* b = query.feature[1];
    if (!usable(a) || !usable(b)) {
        return STEP_MISSING;
    }
    switch (a->type * 4 + b->type) {
    case POLY_VERTEX * 4 + POLY_VERTEX:
        return step_vertex_vertex(end);
    case POLY_VERTEX * 4 + POLY_EDGE:
        return step_vertex_edge(0, end, false);
    case POLY_EDGE * 4 + POLY_VERTEX:
        return step_vertex_edge(1, end, false);
    case POLY_VERTEX * 4 + POLY_FACE:
        return step_vertex_face(0, end, false);
    case POLY_FACE * 4 + POLY_VERTEX:
        return step_vertex_face(1, end, false);
    case POLY_EDGE * 4 + POLY_EDGE:
        return step_edge_edge(end);
    case POLY_EDGE * 4 + POLY_FACE:
        return step_edge_face(0, end);
    case POLY_FACE * 4 + POLY_EDGE:
        return step_edge_face(1, end);
    default: // face-face: A's face gives way to its first edge
        if (a->neighbourCount == 0) {
            return STEP_MISSING;
        }
        query.feature[0] = a->neighbours[0].feature;
        return STEP_MOVED;
    }
}

// The query keeps pointers to the arguments, so these must live until the query ends. An empty
// slot starts at the core's first feature, and a core without features leaves null, which usable()
// then refuses.
void start_query(const CorePose& poseA, const CorePose& poseB, const Polyhedron& coreA,
                 const Polyhedron& coreB, PolyFeature** slotA, PolyFeature** slotB) {
    // Every query starts with A in the first role: what an earlier query left
    // must not change this one's answer.
    role_slot = 0;
    query.pose[0] = &poseA;
    query.pose[1] = &poseB;
    query.core[0] = &coreA;
    query.core[1] = &coreB;
    PolyFeature** slots[2] = {slotA, slotB};
    for (int s = 0; s < 2; ++s) {
        PolyFeature* f = slots[s] != nullptr ? *slots[s] : nullptr;
        if (f == nullptr && query.core[s]->featureCount > 0) {
            f = query.core[s]->features;
        }
        query.feature[s] = f;
    }
}

void write_back(PolyFeature** slotA, PolyFeature** slotB) {
    if (slotA != nullptr) {
        *slotA = query.feature[0];
    }
    if (slotB != nullptr) {
        *slotB = query.feature[1];
    }
}

float deliver(const Ending& end, Vector3* pointA, Vector3* pointB, Vector3* normal) {
    if (pointA != nullptr) {
        *pointA = end.point[0];
    }
    if (pointB != nullptr) {
        *pointB = end.point[1];
    }
    if (normal != nullptr) {
        *normal = end.normal;
    }
    return end.distance;
}

// The verification of an edge-edge pair: each edge (the marked one first) must
// hold the point of the other edge's line nearest its own line between its end
// planes; only then is the pair still the closest one, and it penetrates when
// that point lies below all the faces next to either edge.
float check_edge_edge(PolyFeature** slotA, PolyFeature** slotB, Vector3* pointA, Vector3* pointB,
                      Vector3* normal) {
    int marked = role_slot;
    bool penetrates = false;
    for (int pass = 0; pass < 2; ++pass) {
        int k = pass == 0 ? marked : 1 - marked;
        int o = 1 - k;
        role_slot = k;
        const PolyFeature* e = query.feature[k];
        const PolyFeature* g = query.feature[o];
        Vector3 e0 = tail(e), u = sub(head(e), e0);
        Vector3 g0 = map(o, k, tail(g)), v = sub(map(o, k, head(g)), g0);
        Vector3 w0 = sub(e0, g0);
        float a = dot(u, u), b = dot(u, v), c = dot(v, v);
        float dd = dot(u, w0), ee = dot(v, w0);
        float denom = a * c - b * b;
        Vector3 n = cross(u, v);
        Vector3 x;
        if (!(n.x == 0 && n.y == 0 && n.z == 0) && denom > 0) {
            // The point on the other edge's line nearest this edge's line. It is not clamped, so a
            // crossing beyond this edge's ends fails the plane test below instead of being pulled
            // into range.
            x = add_scaled(g0, v, (a * ee - b * dd) / denom);
        } else {
            // Parallel: the point of the other edge nearest this edge's middle,
            // which lies between this edge's end planes exactly when the two
            // overlap along their direction, whichever way either runs.
            float t = c > 0 ? dot(sub(add_scaled(e0, u, 0.5f), g0), v) / c : 0;
            x = add_scaled(g0, v, std::fmin(1.0f, std::fmax(0.0f, t)));
        }
        // The slots and outputs stay unwritten on this exit.
        if (plane_value(e->neighbours[0], x) < 0 || plane_value(e->neighbours[1], x) < 0) {
            return 0;
        }
        bool below = true;
        for (int j = 2; j < e->neighbourCount && below; ++j) {
            const PolyFeature* face = e->neighbours[j].feature;
            below = dot(sub(x, *face->point), face->vector) < 0;
        }
        penetrates = penetrates || below;
    }
    role_slot = marked;
    Ending end;
    edge_edge_ending(end);
    // The distance was measured as a length and the normal ran from B's point to A's. Inside the
    // body the two points have passed each other, so both change sign.
    if (penetrates) {
        end.distance = -end.distance;
        end.normal = negated(end.normal);
    }
    write_back(slotA, slotB);
    return deliver(end, pointA, pointB, normal);
}

} // namespace

// Narrows lmin and lmax to the part of the segment inside planes first to end - 1. The caller sets
// the starting range, and the result is false when nothing remains. With g0 = 3 and g1 = -1 the
// segment leaves at 3 / 4 = 0.75, lowering lmax; with the signs swapped the other way, -1 and 3,
// it enters at 0.25, raising lmin.
bool phys_clip_edge(const Vector3& p0, const Vector3& p1, const PolyFeature& feature, int first,
                    int end, float& lmin, float& lmax, PolyFeature*& nIn, PolyFeature*& nOut) {
    nIn = nullptr;
    nOut = nullptr;
    for (int j = first; j < end; ++j) {
        const PolyNeighbour& entry = feature.neighbours[j];
        float g0 = plane_value(entry, p0);
        float g1 = plane_value(entry, p1);
        if (g0 >= 0) {
            if (g1 >= 0) {
                continue;
            }
            float l = g0 / (g0 - g1);
            if (l < lmax) {
                lmax = l;
                nOut = entry.feature;
                // Separate planes can empty the range between them. The names then usually differ,
                // and the callers go on to compare derivatives at the crossed limits.
                if (lmin > lmax) {
                    return false;
                }
            }
        } else {
            if (g1 < 0) {
                nIn = entry.feature;
                nOut = entry.feature;
                return false;
            }
            float l = g0 / (g0 - g1);
            if (l > lmin) {
                lmin = l;
                nIn = entry.feature;
                if (lmin > lmax) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Returns PHYS_FEATURES_FAR, with the point and normal outputs untouched, when a feature is
// missing or the step limit is reached. The slots are written back on each exit, so they hold the
// last pair reached.
float phys_closest_features(const CorePose& poseA, const CorePose& poseB, const Polyhedron& coreA,
                            const Polyhedron& coreB, PolyFeature** slotA, PolyFeature** slotB,
                            Vector3* pointA, Vector3* pointB, Vector3* normal) {
    start_query(poseA, poseB, coreA, coreB, slotA, slotB);
    // Bounds the walk in case rounding makes it cycle. Two boxes of 26 features each (8 vertices,
    // 12 edges, 6 faces) allow 26 + 52 + 1 = 79 steps.
    int limit = coreA.featureCount + 2 * coreB.featureCount + 1;
    Ending end;
    for (int steps = 1; steps <= limit; ++steps) {
        last_steps = steps;
        StepResult result = step(end);
        if (result == STEP_MISSING) {
            write_back(slotA, slotB);
            return PHYS_FEATURES_FAR;
        }
        if (result == STEP_DONE) {
            write_back(slotA, slotB);
            return deliver(end, pointA, pointB, normal);
        }
    }
    sys_main_log.write("Voronoi error (infinite loop)");
    sys_main_log.write("\r\n");
    write_back(slotA, slotB);
    return PHYS_FEATURES_FAR;
}

// Tests the given pair once, without walking on. A step that wants to move counts as a failure and
// returns 0; its change to the query is not written back, so the caller's slots keep their pair.
float phys_check_features(const CorePose& poseA, const CorePose& poseB, const Polyhedron& coreA,
                          const Polyhedron& coreB, PolyFeature** slotA, PolyFeature** slotB,
                          Vector3* pointA, Vector3* pointB, Vector3* normal) {
    start_query(poseA, poseB, coreA, coreB, slotA, slotB);
    PolyFeature* a = query.feature[0];
    PolyFeature* b = query.feature[1];
    if (!usable(a) || !usable(b)) {
        return 0;
    }
    Ending end;
    StepResult result = STEP_MOVED;
    switch (a->type * 4 + b->type) {
    case POLY_VERTEX * 4 + POLY_VERTEX:
        result = step_vertex_vertex(end);
        break;
    case POLY_VERTEX * 4 + POLY_EDGE:
        result = step_vertex_edge(0, end, true);
        break;
    case POLY_EDGE * 4 + POLY_VERTEX:
        result = step_vertex_edge(1, end, true);
        break;
    case POLY_VERTEX * 4 + POLY_FACE:
        result = step_vertex_face(0, end, true);
        break;
    case POLY_FACE * 4 + POLY_VERTEX:
        result = step_vertex_face(1, end, true);
        break;
    case POLY_EDGE * 4 + POLY_EDGE:
        return check_edge_edge(slotA, slotB, pointA, pointB, normal);
    case POLY_EDGE * 4 + POLY_FACE:
        // There is no reduced test for an edge and a face: the full step finishes only on
        // penetration, so a separated pair of this kind returns 0.
        result = step_edge_face(0, end);
        break;
    case POLY_FACE * 4 + POLY_EDGE:
        result = step_edge_face(1, end);
        break;
    default:
        return 0;
    }
    if (result != STEP_DONE) {
        return 0;
    }
    return deliver(end, pointA, pointB, normal);
}

int phys_feature_role_slot() {
    return role_slot;
}

// Counts the steps of the latest phys_closest_features call; phys_check_features leaves the number
// as it was.
int phys_feature_steps() {
    return last_steps;
}
