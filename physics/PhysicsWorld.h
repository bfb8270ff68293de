#pragma once

#include "platform/T_List.h"
#include "platform/Vector3.h"

class BodyDefinition;
struct BodyState;
class CollisionShape;
class ContactJoint;
class Joint;
class Resource;
class ResourceRef;
class RigidBody;
class TriangleCacheEntry;
struct InstanceTriangle;
struct Matrix3;
struct OverlapRecord;
struct TriangleEdges;
struct PairCacheEntry;
struct PolyFeature;
class TrackedTarget;

// Indices of PhysicsWorld::statistics that the physics engine keeps; the
// others belong to the collision code.
enum PhysicsStatistic {
    PHYS_STAT_PAIR_TESTS = 0,
    PHYS_STAT_FEATURE_QUERIES = 1,
    PHYS_STAT_INTEGRATIONS = 2, // body integrations of the running step
    // Contact tests of the collision code that ran without a pair-cache
    // entry (the cache was full): their features were not kept.
    PHYS_STAT_UNCACHED_TESTS = 3,
};

// The one rigid-body world. It owns every body (as the subtrees of its two
// root containers), every definition and the shapes they own, every joint and
// every contact, and advances them one fixed sub-step at a time. Reached
// through phys_world. Usable after init; clear destroys everything and leaves
// it without root containers. Game thread only, no locks; the integrator and
// the collision code keep static scratch records, so no two physics
// operations may overlap.
class PhysicsWorld {
public:
    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Physics time in seconds, advanced by dt at the end of every step that runs.
    float time = 0.0f;
    // Length of one sub-step that the main loop asks for.
    float stepLength = 0.0f;
    // Length of the running step (stored also when the step is skipped).
    float dt = 0.0f;
    int passCount = 0;
    int impulseCount = 0;
    int contactsCreated = 0;
    int contactsRemoved = 0;
    // Averages (seconds, except loadAverage, which the main loop writes);
    // each moves by 0.1 x (sample - average) per step that runs.
    float loadAverage = 0.0f;
    float stepTimeAverage = 0.0f;
    float broadPhaseAverage = 0.0f;
    float treeAverage = 0.0f;
    float driveAverage = 0.0f;
    float forcesAverage = 0.0f;
    float jointsAverage = 0.0f;
    int statistics[12] = {};
    int bodyCount = 0;
    int jointCount = 0;
    int contactCount = 0;
    int overlapCount = 0;
    int triangleCacheCount = 0;
    int pairCacheCount = 0;
    // Head of the list of every pair-cache entry (PairCache).
    PairCacheEntry* pairCacheList = nullptr;
    int definitionCount = 0;
    int gravityOn = 0;
    int waterOn = 0;
    // Containers whose children are the awake and the sleeping root bodies.
    RigidBody* activeRoot = nullptr;
    RigidBody* sleepingRoot = nullptr;
    // Joints stepped by the world.
    T_List joints;
    Vector3 gravity = {};
    // Live contacts.
    T_List contacts;
    T_List triangleCache;
    T_List overlaps;
    T_List definitions;
    float airDensity = 0.0f;
    // The water surface normal, stored negated.
    Vector3 waterNormal = {};
    Vector3 waterPoint = {};
    Vector3 waterFlow = {};
    float waterCoefficient1 = 0.0f;
    float waterCoefficient2 = 0.0f;
    // 1 when the running pass produced no new work.
    int settled = 0;
    // 1 when a pair near enough to meet could not make its contact in the
    // running pass (a root already held an earlier new contact): the next
    // pass runs the detection pass again, whether it settles or not.
    int retestPending = 0;

    // Calls of step, skipped ones included.
    static int stepCounter;
    // Average passes per step that runs.
    static float passAverage;

    // Sets the defaults and creates the two root containers.
    void init();
    // One physics step of dt seconds. Result: 0 when skipped (dt below 0.005
    // or not a number), else 1.
    int step(float dt);
    // Destroys every body, joint, contact and definition.
    void clear();

    // A new root body at position with rotation (identity when null), the
    // first child of activeRoot unless its definition is massless (a massless
    // body stays out of the tree and is never stepped). Null for a null
    // definition or when memory runs out.
    RigidBody* createBody(BodyDefinition* definition, const Vector3& position,
                          const Matrix3* rotation);
    // A new body linked as the first child of parent, attached to it by the
    // current poses unless parent is a root container. Null for a null parent
    // or definition, or when memory runs out.
    RigidBody* createAttachedBody(RigidBody* parent, BodyDefinition* definition,
                                  const Vector3& position, const Matrix3* rotation);
    // Destroys the body and every body below it, clears every TrackedPtr to
    // them and destroys a BD_AUTODELETE definition with its last body.
    // Result: 0 for null, else 1.
    int destroyBody(RigidBody* body);
    // Unlinks body from its parent; an attached body loses its Attachment, its
    // former parent's compound mass is recomputed at once, and it keeps its
    // motion (angular momentum from its current angular velocity).
    void detachBody(RigidBody* body);
    // Rewrites body's definition to the compound mass of its attached
    // children (parallel-axis sum about their common centre), rebuilds its
    // own shape as their bounding sphere or box, moves the body's origin to
    // the centre (children stay where they are in the world) and goes on up
    // the chain of parents. With RB_MASSFROMSHAPE the body keeps its mass and
    // inertia and only the shape is rebuilt. Null is ignored.
    void updateCompoundMass(RigidBody* body);
    // After body was placed by hand: every attached descendant takes its
    // parent's current pose composed with its attachment into both states.
    // Result: 1 when the owner moved in the world tree, else 0.
    int propagatePose(RigidBody* body);

    // A definition with its own shape of type with sizes a, b, c: sphere
    // radius a; capsule half length a and radius b; box half extents a, b, c;
    // each with its core. Mass 0 makes it massless. A hull reads meshFile
    // (phys_read_mesh_file: a missing or invalid file ends the program) and
    // builds its core from the triangles ("Illegal shape (code): file" goes
    // to "error.log" when that fails, and the definition is made all the
    // same), re-centred on the mesh's centre of mass (coreOffset); without a
    // file it has unit-sphere mass properties. A mesh keeps the file's
    // vertices as they are and takes the mass properties of the sphere of its
    // bounding radius (1.0 without a file), volume 0. Null when memory runs
    // out.
    BodyDefinition* createDefinition(float mass, int type, float a, float b, float c,
                                     const char* meshFile);
    // A definition sharing shape (the shape of an acquired shape resource),
    // with the inverse inertia of a unit sphere; null for a null shape.
    BodyDefinition* createShapeDefinition(float mass, CollisionShape* shape);
    // Frees an owned shape and the definition; null is ignored.
    void destroyDefinition(BodyDefinition* definition);

    // Appends joint to the joint list. Result: 1, or 0 for null or a joint
    // already in a list.
    int addJoint(Joint* joint);
    // Unlinks and deletes joint.
    void removeJoint(Joint* joint);

    // Stores both water coefficients and, when given, the surface normal
    // (negated), a surface point and the flow velocity; null keeps a value.
    // waterOn is left to the caller.
    void setWater(float coefficient1, float coefficient2, const Vector3* normal,
                  const Vector3* point, const Vector3* flow);

    // Step phases, per body and recursively over its children.
    void applyBodyForces(RigidBody* body);
    void integrateBody(RigidBody* body, float dt);
    void settleBody(RigidBody* body);

    // Pass phases over the contact, collision and overlap lists.
    void updateContacts();
    int resolveContacts();
    int detectCollisions();
    int resolveImpacts();
    void expireOverlaps();

    // Contacts, collisions and touches.
    //
    // A new contact (type 6) between the two bodies, or null: refused when an
    // attachment root of either already holds a new contact of this pass with
    // an earlier time of impact, or when an equal contact (bodies and
    // features) exists. Accepted, it replaces the roots' later new contacts,
    // and marks both bodies and their roots RB_INCONTACT with it.
    ContactJoint* addContact(RigidBody* bodyA, RigidBody* bodyB, TrackedTarget* triangleEntry,
                             PolyFeature* featureA, PolyFeature* featureB, const Vector3& pointA,
                             const Vector3& pointB, const Vector3& normal, float distance,
                             float timeOfImpact);
    // Releases, unlinks and deletes a contact of the contact list.
    void removeContact(ContactJoint* contact);
    // Whether two bodies meet during the running step: creates at most one
    // contact (or sends touches for touch-only bodies). Result: the number of
    // contacts created, summed over the sub-bodies of a compound.
    int collideBodies(RigidBody* bodyA, RigidBody* bodyB);
    // The touch test of a touch-only body against another body at their next
    // states; a touch sends event 0x20 to the touch-only body's owner.
    void touchBodies(RigidBody* touching, RigidBody* other, const BodyState& stateA,
                     const BodyState& stateB, const CollisionShape& shapeA,
                     const CollisionShape& shapeB);
    // Delivers touch event 0x20 to body's owner with a touch record (point A
    // in body's axes, point B in other's axes or in world axes for a static
    // triangle, normal from other towards body). A sensor reports each
    // overlap with a body (per owner) once and keeps an OverlapRecord for it.
    // triangle and surface describe a touched static triangle (null, 0 for
    // bodies). Result: 0.
    int sendTouch(RigidBody* body, RigidBody* other, const void* triangle, int surface,
                  const Vector3& pointA, const Vector3& pointB, const Vector3& normal,
                  float distance);
    // Delivers touch-ended event 0x40 for the record when its sensor still
    // exists, then unlinks and deletes the record.
    void endTouch(OverlapRecord* record);

    // The collision pass below one tree node, against one physics instance
    // and against one game instance's static triangles (data: its
    // GameInstanceData); results count the contacts created.
    int collideWithTree(Resource* object, Resource* node, RigidBody* worldBody, int depth);
    int collideWithInstance(Resource* object, Resource* instance);
    int collideWithTriangleList(Resource* object, Resource* node, const void* data,
                                RigidBody* worldBody);

    // Bodies against one static triangle (its corners index vertices, world
    // coordinates), the world body standing for the triangle's side.
    //
    // The segment a to b crossing the triangle from behind sends body (when
    // given) a touch at the crossing with distance 0, the triangle's normal
    // and its record. Result: the crossing fraction from a, 0 for none.
    float touchTriangleSegment(RigidBody* body, RigidBody* worldBody, const Vector3* vertices,
                               const InstanceTriangle& triangle, const Vector3& a,
                               const Vector3& b);
    // The triangle test of one body: nothing with BD_NOTRIANGLES; swept
    // points and wheel probes (touch-only capsules along y or z) only touch
    // through their segments; other bodies pass the sphere pre-test of their
    // bounding radius first. A compound is tested through its attached
    // bodies, gated by its own core unless that is a sphere. edges is the
    // triangle's edge record when the caller has built it. Result: the
    // contacts created.
    int collideBodyTriangle(RigidBody* body, const Vector3* vertices,
                            const InstanceTriangle& triangle, RigidBody* worldBody,
                            const TriangleEdges* edges);
    // The body's shape against the entry's polyhedron. Touch-only bodies
    // get a touch, a compound 1 while its core is within its swept radius
    // and the tolerance (it gates its attached bodies); others the
    // time-of-impact search through the pair cache and at most one contact
    // (none from behind the triangle, none while the pair is deep). Result:
    // 1 for a contact created or a compound within reach, else 0.
    int collideBodyTriangleEntry(RigidBody* body, const CollisionShape& shape,
                                 TriangleCacheEntry* entry, RigidBody* worldBody);

    // The most triangle cache entries that exist at once.
    static constexpr int TRIANGLE_CACHE_SIZE = 256;
    // An unbound triangle cache entry: a new one while fewer than 256 exist,
    // else a recycled one: the first not bound to a triangle, else the least
    // recently used one older than the current time (the first of equals),
    // else the first. Null when memory runs out.
    TriangleCacheEntry* allocTriangleCacheEntry();
    // Unbinds the entry, takes it out of the cache and deletes it; for every
    // cached triangle of a game instance that unloads. Null is ignored.
    void releaseTriangleCache(TriangleCacheEntry* entry);

    // Intersects the segment start to end with the static triangles of the
    // game instances and the mesh bodies of the physics instances below root,
    // hit only from their front; the details stay in phys_ray_hit. Without
    // fraction: 1 at the first hit found in tree order, else 0. With it: 0
    // when nothing is hit, else 1 with the nearest hit's fraction (measured
    // from the end) written there and in the record.
    int rayCast(const Vector3& start, const Vector3& end, ResourceRef& root, float* fraction);
    // The walk below node and the test of one body with its attached bodies;
    // 1 only for an early any-hit answer.
    int rayCastTree(ResourceRef& node);
    int rayCastBody(RigidBody* body);

private:
    void initBody(RigidBody* body, BodyDefinition* definition, const Vector3& position,
                  const Matrix3* rotation);
};

// The world.
extern PhysicsWorld* const phys_world;
