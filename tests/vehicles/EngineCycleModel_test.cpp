#include "vehicles/EngineCycleModel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(EngineCycleModel, TheDefaultEngineHasItsGeometryAndTiming) {
    EngineCycleModel model;
    model.deriveValues();
    EXPECT_NEAR(model.maxRpm, 8081.2f, 0.05f);
    EXPECT_NEAR(model.displacement, 0.0032088f, 1e-7f);
    EXPECT_NEAR(model.compressionRatio, 9.0219f, 1e-4f);
    EXPECT_NEAR(model.cycleTime, 0.12f, 1e-6f);
    EXPECT_NEAR(model.crankSpeed, 104.71976f, 1e-3f);
    EXPECT_NEAR(model.intakeDensity, 1.2929f, 1e-4f);
    EXPECT_NEAR(model.airShare, 14.0f / 15.0f, 1e-6f);
    EXPECT_EQ(model.effectiveIntakePressure, 101325.0f);
}

// The set-up of one speed: the turbo's boost over the intake and the spark
// map's spark time.
TEST(EngineCycleModel, TheSpeedSetUpBoostsTheIntakeAndMovesTheSpark) {
    static const struct {
        float turboMax;
        float rpm;
        float factor;
        float sparkTime;
    } cases[] = {
        {0.5f, 4250.0f, 1.5f, 0.48f - 0.05f * 2250.0f / 3000.0f},
        {0.5f, 3000.0f, 1.0f + 0.5f / 6.0f, 0.48f - 0.05f / 3.0f},
        {0.5f, 2750.0f, 1.0f, 0.4675f},
        {0.5f, 5750.0f, 1.0f, 0.43f},
        {0.5f, 1000.0f, 1.0f, 0.48f},
        {0.5f, 8000.0f, 1.0f, 0.43f},
        {0.0f, 4250.0f, 1.0f, 0.4425f},
        {0.0f, 3500.0f, 1.0f, 0.455f},
        {0.0f, 6000.0f, 1.0f, 0.43f},
        {0.0f, 2000.0f, 1.0f, 0.48f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.turboMax << " at " << row.rpm);
        EngineCycleModel model;
        model.turboMax = row.turboMax;
        model.deriveValues();
        model.setSpeed(row.rpm);
        EXPECT_NEAR(model.intakePressure, 101325.0f * row.factor, 0.02f);
        EXPECT_NEAR(model.intakeDensity, 1.2929f * row.factor, 1e-6f);
        EXPECT_NEAR(model.sparkTime, row.sparkTime, 1e-6f);
        EXPECT_NEAR(model.cycleTime, 120.0f / row.rpm, 1e-6f);
        EXPECT_NEAR(model.timeStep, model.cycleTime * 0.005f, 1e-9f);
    }
    EngineCycleModel flat;
    flat.sparkRpm1 = flat.sparkRpm0; // no spark map
    flat.setSpeed(6000.0f);
    EXPECT_EQ(flat.sparkTime, 0.48f);
}

// The mep crankStep records at each wrap of the cycle, over cycles steps.
std::vector<float> meps_at_wraps(EngineCycleModel& model, int cycles) {
    std::vector<float> meps;
    int steps = cycles * 202;
    for (int i = 0; i < steps; ++i) {
        float before = model.time;
        model.crankStep();
        if (model.time < before) {
            meps.push_back(model.mep);
        }
    }
    return meps;
}

// Without valves, fuel or wall heat the gas only compresses and expands: a
// cycle from wrap to wrap does no work. The fired cycle does.
TEST(EngineCycleModel, GasThatOnlyCompressesAndExpandsDoesNoWorkOverACycle) {
    EngineCycleModel model;
    model.intakeOpen = model.intakeClosed = model.exhaustOpen = model.exhaustClosed = 0.0f;
    model.mixtureEnergy = 0.0f;
    model.wallHeatRate = 0.0f;
    model.deriveValues();
    model.setSpeed(1000.0f);
    model.startCycle();
    std::vector<float> meps = meps_at_wraps(model, 5);
    ASSERT_GE(meps.size(), 4u);
    // The first wrap may come a step early, before the crank's full turn.
    EXPECT_LT(std::fabs(meps[0]), 1000.0f);
    for (size_t i = 1; i < meps.size(); ++i) {
        EXPECT_LT(std::fabs(meps[i]), 1.0f) << i;
    }

    EngineCycleModel fired;
    fired.deriveValues();
    fired.setSpeed(3000.0f);
    fired.startCycle();
    std::vector<float> firedMeps = meps_at_wraps(fired, 4);
    ASSERT_GE(firedMeps.size(), 3u);
    EXPECT_GT(firedMeps.back(), 3e4f);
    EXPECT_LT(firedMeps.back(), 1e6f);
}

// A valve time in the step that wraps the cycle, in its part before the
// wrap or after it, acts in that step and in no other.
TEST(EngineCycleModel, AValveTimeAcrossTheWrapActsExactlyOnce) {
    static const struct {
        const char* where;
        float offset; // of the valve time from the wrap, in steps
    } cases[] = {
        {"before the wrap", -0.4f},
        {"after the wrap", 0.4f},
        {"at the cycle's end", 0.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.where);
        EngineCycleModel model;
        model.deriveValues();
        model.setSpeed(1000.0f);
        model.startCycle();
        // The step before the wrapping one ends half a step before the end.
        model.time = model.cycleTime - 1.5f * model.timeStep;
        model.intakeOpenTime = 0.0f;
        model.intakeCloseTime = 0.0f;
        model.exhaustCloseTime = 0.0f;
        model.sparkTime = 0.5f;
        model.exhaustOpenTime = 1.0f + row.offset * 0.005f;
        if (model.exhaustOpenTime > 1.0f) {
            model.exhaustOpenTime -= 1.0f;
        }
        model.exhaustOpen = 0.7f;
        model.exhaustOpening = 0.0f;
        int acted = 0;
        for (int i = 0; i < 4; ++i) {
            model.crankStep();
            if (model.exhaustOpening == 0.7f) {
                ++acted;
                EXPECT_EQ(i, 1);
            }
            model.exhaustOpening = 0.0f;
        }
        EXPECT_EQ(acted, 1);
    }
}

TEST(EngineCycleModel, ARunFillsOneEntryPerStepFromTheSecond) {
    EngineCycleModel model;
    model.deriveValues();
    model.runDyno(505);
    ASSERT_EQ(model.count, 16);
    EXPECT_EQ(model.torqueTable[0], 0.0f);
    EXPECT_EQ(model.powerTable[0], 0.0f);
    float best = 0.0f;
    for (int i = 1; i < model.count; ++i) {
        EXPECT_TRUE(std::isfinite(model.torqueTable[i])) << i;
        EXPECT_GT(model.torqueTable[i], 0.0f) << i;
        best = std::fmax(best, model.torqueTable[i]);
    }
    EXPECT_EQ(model.maxTorque, best);
    EXPECT_EQ(model.torque, model.maxTorque);
    EXPECT_EQ(model.netPower, model.maxNetPower);

    // A step past the top speed makes empty tables.
    model.runDyno(9000);
    EXPECT_EQ(model.count, 0);
    EXPECT_EQ(model.maxTorque, 0.0f);
}

} // namespace
