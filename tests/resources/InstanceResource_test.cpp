/*
 * Checks what instance records add to plain ones: a handle to the root of their world tree, and
 * bounds that appear in the text dump. Creating a record below a parent attaches it, and attaching
 * settles the root from the parent's own root handle. Later tests change that handle and attach
 * again by hand to reach cases that creation does not give. The bound tests construct records
 * directly, without a tree.
 */
#include "resources/InstanceResource.h"

#include "tests/resources/ResourceTestEngine.h"

namespace {

using InstanceResourceTest = ResourceTest;

InstanceResource* instance(Resource* record) {
    return static_cast<InstanceResource*>(record);
}

// An instance takes its parent's root if the parent is an instance too; below a type, or without a
// parent, it is its own root. RIF_WORLDTREEROOT starts a new tree even below an instance.
TEST_F(InstanceResourceTest, TheWorldTreeRootFollowsTheParent) {
    Resource* type = make(UC_TGAME, 0x00010001);
    Resource* underType = make(UC_IGAME, 0x00010002, type);
    Resource* underInstance = make(UC_IPHYSICS, 0x00010003, underType);
    Resource* deeper = make(UC_IRENDER, 0x00010004, underInstance);
    Resource* ownRoot = make(UC_IRENDER, 0x00010005, underInstance, RIF_WORLDTREEROOT);
    Resource* topLevel = make(UC_IGAME, 0x00010006);
    EXPECT_EQ(instance(underType)->worldTreeRoot.target(), underType);
    EXPECT_EQ(instance(underInstance)->worldTreeRoot.target(), underType);
    EXPECT_EQ(instance(deeper)->worldTreeRoot.target(), underType);
    EXPECT_EQ(instance(ownRoot)->worldTreeRoot.target(), ownRoot);
    EXPECT_EQ(instance(topLevel)->worldTreeRoot.target(), topLevel);
    EXPECT_EQ(underType->isInstance(), 1);
    EXPECT_EQ(type->isInstance(), 0);
    // A type has no root handle at all, so callers get null and not an empty handle.
    EXPECT_EQ(type->getWorldTreeRootRef(), nullptr);
}

TEST_F(InstanceResourceTest, AttachCopiesAnUnresolvedOrEmptyParentRoot) {
    Resource* parent = make(UC_IGAME, 0x00010001);
    Resource* child = make(UC_IGAME, 0x00010002, parent);
    Resource* target = make(UC_IGAME, 0x00010003);
    // A parent root that carries only an id: the child looks it up.
    instance(parent)->worldTreeRoot.setId(0x00010003);
    child->attach(parent);
    EXPECT_EQ(instance(child)->worldTreeRoot.target(), target);
    // An empty parent root empties the child's.
    instance(parent)->worldTreeRoot.release();
    child->attach(parent);
    EXPECT_EQ(instance(child)->worldTreeRoot.id(), 0u);

    ResourceRef root;
    root.bind(target);
    child->setWorldTreeRoot(root);
    EXPECT_EQ(instance(child)->worldTreeRoot.target(), target);
    // An empty handle is a valid argument and clears the root.
    child->setWorldTreeRoot(ResourceRef());
    EXPECT_EQ(instance(child)->worldTreeRoot.id(), 0u);
}

TEST_F(InstanceResourceTest, DestroyingTheRootEmptiesTheRootHandlesBelowIt) {
    Resource* top = make(UC_IGAME, 0x00010001);
    Resource* child = make(UC_IGAME, 0x00010002, top);
    ResourceRef toChild;
    toChild.bind(child);
    // Deleting a record deletes its children as well, hence two destroyed records. The child's
    // root handle points at the very record being deleted, and the outside handle to the child
    // must end up empty.
    delete top;
    EXPECT_EQ(toChild.target(), nullptr);
    EXPECT_EQ(probe_counts.destroyed, 2);
}

struct BoundRow {
    Bound bound;
    bool occluder;
    Bound occluderBound;
    const char* tail;
};

TEST_F(InstanceResourceTest, DumpAppendsTheBoundsInTheirOwnForms) {
    static const Bound inf = {BOUND_INF, {0, 0, 0}, {0, 0, 0}};
    static const Bound box = {BOUND_AABB, {1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.5f}};
    // A sphere uses only the first extent as its radius. The 9.0 values must not show up in the
    // dump.
    static const Bound sphere = {BOUND_SPHERE, {-1.5f, 0.0f, 4.25f}, {2.0f, 9.0f, 9.0f}};
    // For planes only the mode is written, although centre and extent are set.
    static const Bound planes = {BOUND_PLANES, {1, 1, 1}, {1, 1, 1}};
    // The occluder part depends on the flag and not on the bound: with it, even an infinite
    // occluder bound is written as "occmode=#INF".
    static const BoundRow rows[] = {
        {box, false, inf, ";boundmode=AABB;boundcenter=1.0 2.0 3.0;boundradius=0.5 0.5 0.5"},
        {sphere, false, inf, ";boundmode=sphere;boundcenter=-1.5 0.0 4.25;boundradius=2.0"},
        {inf, false, inf, ";boundmode=#INF"},
        {planes, false, inf, ";boundmode=planes"},
        {inf, true, box,
         ";RIF_ISOCCLUDER;boundmode=#INF;occmode=AABB;occcenter=1.0 2.0 3.0;"
         "occradius=0.5 0.5 0.5"},
        {box, true, sphere,
         ";RIF_ISOCCLUDER;boundmode=AABB;boundcenter=1.0 2.0 3.0;boundradius=0.5 0.5 0.5;"
         "occmode=sphere;occcenter=-1.5 0.0 4.25;occradius=2.0"},
        {sphere, true, inf,
         ";RIF_ISOCCLUDER;boundmode=sphere;boundcenter=-1.5 0.0 4.25;boundradius=2.0;"
         "occmode=#INF"},
    };
    for (const BoundRow& row : rows) {
        ResourceDescriptor descriptor;
        descriptor.type = UC_IRENDER;
        descriptor.id = 0x00010001;
        descriptor.flags = row.occluder ? uint32_t(RIF_ISOCCLUDER) : 0u;
        InstanceResource record(&descriptor, &row.bound);
        // The constructor takes only the ordinary bound, so the occluder's is set separately.
        record.occluderBound = row.occluderBound;
        // dump is given no size, so the buffer must have the full RES_DUMP_SIZE.
        char text[RES_DUMP_SIZE];
        record.dump(text);
        std::string head = std::string("00010001;typeof=IRENDER;dataoffset=00000000;datalen=0;"
                                       "alias=;loaded=0;detail=0.0;reqdetail=0.0;flags=(") +
                           (row.occluder ? "00000800" : "00000000") + ") ";
        EXPECT_EQ(std::string(text), head + row.tail);
    }
}

TEST_F(InstanceResourceTest, WithoutABoundTheInstanceCoversEverything) {
    // Null for both arguments is allowed; the bounds then fall back to infinite, so the instance
    // is not limited to a region by accident.
    InstanceResource record(nullptr, nullptr);
    EXPECT_EQ(record.bound.mode, BOUND_INF);
    EXPECT_EQ(record.occluderBound.mode, BOUND_INF);
    EXPECT_EQ(record.isGameInstance(), 0);
}

} // namespace
