#include "physics/Joint.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics_harness.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace {

using PhysicsStep = PhysicsTest;

// What the joints and the drive saw, in call order.
std::string trace;
RigidBody* watched = nullptr;

// A joint that writes its name into the trace and answers a fixed result;
// its destructor notes whether the watched body was integrated already.
class TraceJoint : public Joint {
public:
    TraceJoint(char n, int r) : name(n), result(r) {}
    ~TraceJoint() override {
        trace += 'x';
        if (watched != nullptr) {
            trace += (watched->otherState().stateFlags & BS_VALID) != 0 ? 'I' : 'i';
        }
    }
    int applyForces() override {
        trace += name;
        return result;
    }
    char name;
    int result;
};

void drive_trace(float dt) {
    trace += dt == 0.02f ? 'D' : 'd';
}

void drive_busy(float) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace

TEST_F(PhysicsStep, AShortStepIsSkippedButCountedAndStored) {
    PhysicsWorld& w = *phys_world;
    int counted = PhysicsWorld::stepCounter;
    phys_services.runDrive = drive_trace;
    trace.clear();
    EXPECT_EQ(w.step(0.004f), 0);
    EXPECT_EQ(w.time, 0.0f);
    EXPECT_EQ(w.dt, 0.004f);
    EXPECT_EQ(PhysicsWorld::stepCounter, counted + 1);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(w.step(std::nanf("")), 0);
    EXPECT_EQ(w.time, 0.0f);
}

TEST_F(PhysicsStep, AnEmptyWorldRunsOnePassAndAdvancesTime) {
    PhysicsWorld& w = *phys_world;
    EXPECT_EQ(w.step(0.02f), 1);
    EXPECT_EQ(w.passCount, 1);
    EXPECT_FLOAT_EQ(w.time, 0.02f);
    EXPECT_FLOAT_EQ(PhysicsWorld::passAverage, 0.1f);
    EXPECT_EQ(w.step(0.02f), 1);
    EXPECT_FLOAT_EQ(w.time, 0.04f);
    EXPECT_FLOAT_EQ(PhysicsWorld::passAverage, 0.19f);
}

TEST_F(PhysicsStep, AveragesMoveByATenthOfTheSample) {
    PhysicsWorld& w = *phys_world;
    phys_services.runDrive = drive_busy;
    w.step(0.02f);
    // One sample of at least 4 ms moved each average a tenth of the way.
    EXPECT_GE(w.driveAverage, 0.0004f);
    EXPECT_LT(w.driveAverage, 0.1f);
    EXPECT_GE(w.stepTimeAverage, w.driveAverage);
    float first = w.driveAverage;
    w.step(0.02f);
    EXPECT_GT(w.driveAverage, first);
    EXPECT_GE(w.forcesAverage, 0.0f);
    EXPECT_GE(w.jointsAverage, 0.0f);
}

TEST_F(PhysicsStep, ANegativeJointIsDeletedBeforeIntegrationAndTheOthersStillRun) {
    PhysicsWorld& w = *phys_world;
    watched = body_at(sphere_definition(1.0f));
    w.addJoint(new TraceJoint('a', 1));
    Joint* dying = new TraceJoint('b', -1);
    w.addJoint(dying);
    w.addJoint(new TraceJoint('c', 0));
    TrackedPtr link;
    link.moveTo(dying);
    phys_services.runDrive = drive_trace;
    trace.clear();

    EXPECT_EQ(w.step(0.02f), 1);
    // b is deleted right after its call, before integration; c and the drive follow.
    EXPECT_EQ(trace, "abxicD");
    EXPECT_EQ(w.jointCount, 2);
    EXPECT_EQ(link.target(), nullptr);
    trace.clear();
    w.step(0.02f);
    EXPECT_EQ(trace, "acD");
    watched = nullptr;
}

TEST_F(PhysicsStep, TheDriveForcesActInTheSameStep) {
    // A drive that holds up a 1 kg body against its weight: it never moves.
    RigidBody* body = body_at(sphere_definition(1.0f), 0.0f, 3.0f);
    watched = body;
    phys_services.runDrive = [](float) {
        watched->addForceAtOffset(Vector3{0, 9.81f, 0}, nullptr);
    };
    phys_world->step(0.02f);
    EXPECT_EQ(body->state().position.y, 3.0f);
    EXPECT_EQ(body->state().velocity.y, 0.0f);
    watched = nullptr;
}

TEST_F(PhysicsStep, EachAwakeBodyIsIntegratedOncePerStep) {
    PhysicsWorld& w = *phys_world;
    body_at(sphere_definition(1.0f));
    body_at(sphere_definition(1.0f));
    RigidBody* sleeper = body_at(sphere_definition(1.0f));
    sleeper->sleep();
    w.step(0.02f);
    EXPECT_EQ(w.statistics[PHYS_STAT_INTEGRATIONS], 2);
    w.step(0.004f);
    EXPECT_EQ(w.statistics[PHYS_STAT_INTEGRATIONS], 0);
}
