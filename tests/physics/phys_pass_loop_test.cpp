#include "physics/phys_pass_loop.h"

#include "physics/PhysicsWorld.h"
#include "physics_harness.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Stand-in phases whose answers come from the running row; each writes its
// letter and the pass number into the trace.
struct Row {
    const char* name;
    int touchingUntil; // updateContacts clears settled in passes up to this
    int resolveResult; // answer of resolveContacts
    int detectInPass;  // detectCollisions finds one contact in this pass
    int impactResult;  // answer of resolveImpacts
    int passes;        // expected passes
    const char* trace; // expected trace
};

const Row* row = nullptr;
std::string trace;

void note(char phase, const PhysicsWorld& w) {
    trace += phase;
    trace += static_cast<char>('0' + w.passCount);
}

void update_contacts(PhysicsWorld& w) {
    note('u', w);
    if (w.passCount <= row->touchingUntil) {
        w.settled = 0;
    }
}
int resolve_contacts(PhysicsWorld& w) {
    note('r', w);
    return row->resolveResult;
}
void update_tree(PhysicsWorld& w) {
    note('t', w);
}
int detect(PhysicsWorld& w) {
    note('d', w);
    return w.passCount == row->detectInPass ? 1 : 0;
}
int impacts(PhysicsWorld& w) {
    note('m', w);
    return row->impactResult;
}
void integrate(PhysicsWorld& w) {
    note('i', w);
}

const PassPhases stand_ins = {update_contacts, resolve_contacts, update_tree,
                              detect,          impacts,          integrate};

const Row rows[] = {
    {"settled at once", 0, 0, 0, 0, 1, "u1t1d1i1"},
    {"touching but nothing resolved", 1, 0, 0, 0, 1, "u1r1t1d1i1"},
    {"touching once", 1, 1, 0, 0, 2, "u1r1i1u2t2d2i2"},
    {"an impact asks for another pass", 0, 0, 1, 1, 2, "u1t1d1m1i1u2t2d2i2"},
    {"an impact that changes nothing", 0, 0, 1, 0, 1, "u1t1d1m1i1"},
    {"never settles: ten passes, detection in the ninth", 99, 1, 0, 0, 10,
     "u1r1i1u2r2i2u3r3i3u4r4i4u5r5i5u6r6i6u7r7i7u8r8i8u9r9t9d9i9u:r:i:"},
};

} // namespace

TEST(PassLoop, RunsThePhasesInOrderAndStopsAtTenPasses) {
    PhysicsWorld world;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        row = &r;
        trace.clear();
        world.passCount = 0;
        PassTimes times = {0.0f, 0.0f};
        EXPECT_EQ(phys_run_passes(world, stand_ins, times), r.passes);
        EXPECT_EQ(world.passCount, r.passes);
        EXPECT_EQ(trace, r.trace);
        EXPECT_GE(times.tree, 0.0f);
        EXPECT_GE(times.broadPhase, 0.0f);
    }
}
