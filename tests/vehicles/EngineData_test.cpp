/*
 * Checks the engine record of a car type from its defaults through copying to release. Two helpers
 * flatten a record into a list of handles and a list of numbers, always in the same order, so that
 * a source and its copy can be compared entry by entry. The last test follows the bot type handle,
 * which lies outside the records and is shared by all copies, so the order of copies, resets and
 * releases decides what it holds.
 */
#include "vehicles/EngineData.h"

#include "tests/vehicles/PartTypeTest.h"

#include <vector>

namespace {

using EngineDataTest = PartTypeTest;

// Every handle of a record.
std::vector<ResourceRef*> handles_of(EngineData& data) {
    // The pointers lead into the record itself and are valid only until it is released. Equal
    // indexes name the same handle in any two records, which the copy test relies on.
    std::vector<ResourceRef*> all;
    for (ResourceRef& sound : data.engineSounds) {
        all.push_back(&sound);
    }
    all.push_back(&data.wreckSound);
    all.push_back(&data.gearUpSound);
    all.push_back(&data.gearDownSound);
    for (ResourceRef& sound : data.surfaceSounds) {
        all.push_back(&sound);
    }
    for (auto& set : data.particleTypes) {
        for (ResourceRef& type : set) {
            all.push_back(&type);
        }
    }
    return all;
}

// The float values of a record, by member.
using FloatMember = float EngineData::*;
// The order matters: the defaults test pairs this list by index with its expected values. A float
// member left out here is compared neither with its default nor between a source and its copy.
const FloatMember kFloats[] = {
    &EngineData::maxRPM,
    &EngineData::rpmLimit,
    &EngineData::rearendRatio,
    &EngineData::clutchF,
    &EngineData::starterTorque,
    &EngineData::engineTorque,
    &EngineData::engineTorque2,
    &EngineData::brakeTorque,
    &EngineData::handbrakeTorque,
    &EngineData::engineInertia,
    &EngineData::drivelineInertia,
    &EngineData::engineRpmIdle,
    &EngineData::engineFrictionFwd,
    &EngineData::engineFrictionRev,
    &EngineData::rpmEngineIdle,
    &EngineData::rpmEngineUp,
    &EngineData::rpmEngineDown,
    &EngineData::rpmTransFwd,
    &EngineData::rpmTransRev,
    &EngineData::sfxStarterRpm,
    &EngineData::sfxHornPitch,
    &EngineData::surfaceSoundScale,
    &EngineData::cDrag,
    &EngineData::maxSteer,
    &EngineData::steeringWheelTurn,
    &EngineData::steeringWheelRadius,
    &EngineData::tankNitro,
    &EngineData::consumptionNitro,
};

// Every number of a record in one list: the floats above, the arrays, the
// places and the counts.
std::vector<float> numbers_of(const EngineData& data) {
    // Integers are cast to float so that one vector comparison covers everything; the small counts
    // and wheel numbers used here convert exactly.
    std::vector<float> all;
    for (FloatMember member : kFloats) {
        all.push_back(data.*member);
    }
    for (const TorqueTable* table : {&data.torqueTable1, &data.torqueTable2}) {
        all.push_back(static_cast<float>(table->count));
        // All pairs are taken, not just the first count of them, so a difference in an unused pair
        // shows too.
        for (const TorquePair& pair : table->pairs) {
            all.push_back(pair.rpm);
            all.push_back(pair.factor);
        }
    }
    all.push_back(static_cast<float>(data.gears));
    all.insert(all.end(), std::begin(data.ratio), std::end(data.ratio));
    all.push_back(static_cast<float>(data.rollbarCount));
    for (const EngineRollbar& bar : data.rollbars) {
        all.insert(all.end(), {static_cast<float>(bar.wheelA), static_cast<float>(bar.wheelB),
                               bar.stiffness, bar.damping});
    }
    all.insert(all.end(), std::begin(data.effectThresholds), std::end(data.effectThresholds));
    std::vector<const Vector3*> vectors = {&data.dragCenter, &data.driverPlace.position,
                                           &data.driverPlace.rotation};
    for (const SeatPlace& pedal : data.pedalPlaces) {
        vectors.push_back(&pedal.position);
        vectors.push_back(&pedal.rotation);
    }
    for (const Vector3* v : vectors) {
        all.insert(all.end(), {v->x, v->y, v->z});
    }
    return all;
}

TEST_F(EngineDataTest, ANewRecordHoldsTheDefaultsOfTheCarTypesLoad) {
    EngineData* data = car_engine_data_new();
    ASSERT_NE(data, nullptr);
    static const TorquePair curve[] = {
        {200.0f, 0.0f}, {1500.0f, 0.8f}, {4000.0f, 1.0f}, {5000.0f, 0.8f}, {7000.0f, 0.0f}};
    for (const TorqueTable* table : {&data->torqueTable1, &data->torqueTable2}) {
        ASSERT_EQ(table->count, 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(table->pairs[i].rpm, curve[i].rpm) << i;
            EXPECT_EQ(table->pairs[i].factor, curve[i].factor) << i;
        }
    }
    // Entry i belongs to kFloats[i]: 7000 is maxRPM, 10000 is rpmLimit, and the closing 1 is
    // consumptionNitro.
    static const float expected[] = {
        7000.0f, 10000.0f, 3.0f,    500.0f, 10.0f,  200.0f,  300.0f,  100.0f, 200.0f, 10.0f,
        1000.0f, 83.7758f, 0.0001f, 0.03f,  800.0f, 5000.0f, 2500.0f, 700.0f, 700.0f, 200.0f,
        1.0f,    0.6f,     0.0f,    0.7f,   2.7f,   0.2f,    0.0f,    1.0f,
    };
    // Catches a member added to one list only; two entries swapped within a list would still
    // compile.
    static_assert(std::size(expected) == std::size(kFloats));
    for (size_t i = 0; i < std::size(kFloats); ++i) {
        EXPECT_NEAR(data->*kFloats[i], expected[i], 1e-4f) << i;
    }
    EXPECT_EQ(data->gears, 4);
    // Entries 1 to 4 are the ratios of the four gears counted above; the last entry is the only
    // negative one.
    static const float ratios[] = {0.0f, 4.0f, 2.7f, 1.5f, 1.0f, 0.0f, 0.0f, -6.0f};
    for (int i = 0; i < CAR_GEAR_RATIO_COUNT; ++i) {
        EXPECT_EQ(data->ratio[i], ratios[i]) << i;
    }
    EXPECT_EQ(data->rollbarCount, 0);
    static const float thresholds[] = {3.5f, 3.5f, 1.5f, 0.05f};
    for (int i = 0; i < CAR_EFFECT_THRESHOLD_COUNT; ++i) {
        EXPECT_EQ(data->effectThresholds[i], thresholds[i]) << i;
    }
    EXPECT_EQ(data->driverPlace.position.x, -0.4f);
    EXPECT_EQ(data->driverPlace.position.y, -0.3f);
    EXPECT_EQ(data->driverPlace.position.z, 0.0f);
    EXPECT_EQ(data->driverPlace.rotation.y, 0.3f);

    // The bound handles, and every other one empty.
    struct Bound {
        // Rows are matched by the handle's address within this record, so they need not follow the
        // order of handles_of.
        ResourceRef* handle;
        const char* package;
        uint32_t id;
    };
    const Bound bound[] = {
        {&data->engineSounds[ENGINE_SOUND_IDLE], "sound.rpk", 1},
        {&data->engineSounds[ENGINE_SOUND_UP], "sound.rpk", 3},
        {&data->engineSounds[ENGINE_SOUND_DOWN], "sound.rpk", 2},
        {&data->engineSounds[ENGINE_SOUND_TRANS_FWD], "sound.rpk", 7},
        {&data->engineSounds[ENGINE_SOUND_TRANS_REV], "sound.rpk", 9},
        {&data->engineSounds[ENGINE_SOUND_IGNITION], "sound.rpk", 10},
        {&data->engineSounds[ENGINE_SOUND_HORN], "sound.rpk", 21},
        {&data->gearUpSound, "sound.rpk", 23},
        {&data->gearDownSound, "sound.rpk", 24},
        {&data->surfaceSounds[0], "sound.rpk", 6},
        {&data->particleTypes[1][0], "particles.rpk", 2},
    };
    // Walks every handle rather than just the table, so a handle bound without a row here fails
    // the test.
    for (ResourceRef* handle : handles_of(*data)) {
        const Bound* match = nullptr;
        for (const Bound& row : bound) {
            match = row.handle == handle ? &row : match;
        }
        if (match == nullptr) {
            EXPECT_EQ(handle->id(), 0u);
            continue;
        }
        SCOPED_TRACE(testing::Message() << match->package << " " << match->id);
        // The table holds ids local to a package, which the resource engine turns into the ids
        // that handles carry. Without the check for 0, an id that was not found would equal that
        // of an empty handle.
        uint32_t id = res_engine.idInPackage(match->package, match->id);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(handle->id(), id);
        EXPECT_NE(handle->target(), nullptr);
    }
    car_engine_data_release(data);
}

TEST_F(EngineDataTest, ACopyHoldsEveryValueAndDesignatesWhatTheSourceDesignates) {
    EngineData* source = car_engine_data_new();
    ASSERT_NE(source, nullptr);
    // Every number its own value.
    float next = 1.25f;
    // The values step by one from 1.25, so the 28 floats take 1.25 to 28.25 and two members
    // swapped by the copy would show. Quarters of this size are exact in a float, which lets the
    // lists be compared for equality.
    for (FloatMember member : kFloats) {
        source->*member = next++;
    }
    source->torqueTable1 = {3, {{100.0f, 0.5f}, {900.0f, 0.25f}, {1700.0f, 0.125f}}};
    // Pair 15 lies beyond the table's count of 5, and rollbar 7 below lies beyond a count of 2:
    // the copy must carry unused entries as well.
    source->torqueTable2.pairs[15] = {next++, next++};
    source->gears = 6;
    source->ratio[5] = next++;
    source->rollbarCount = 2;
    source->rollbars[7] = {3, 5, next++, next++};
    source->effectThresholds[2] = next++;
    source->dragCenter = {next++, next++, next++};
    source->driverPlace = {{next++, next++, next++}, {next++, next++, next++}};
    source->pedalPlaces[2] = {{next++, next++, next++}, {next++, next++, next++}};
    // A handle not looked up yet, and an empty horn.
    uint32_t crash = res_engine.idInPackage("sound.rpk", 11);
    source->wreckSound.setId(crash);
    source->engineSounds[ENGINE_SOUND_HORN].release();

    EngineData* copy = car_engine_data_copy(*source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(numbers_of(*copy), numbers_of(*source));
    std::vector<ResourceRef*> from = handles_of(*source);
    std::vector<ResourceRef*> to = handles_of(*copy);
    std::vector<Resource*> targets;
    for (size_t i = 0; i < from.size(); ++i) {
        EXPECT_EQ(to[i]->id(), from[i]->id()) << i;
        // The copy's targets are kept for the comparison made after the source is gone.
        targets.push_back(to[i]->target());
        // Where the source handle gives no target there is nothing to compare; the ids have
        // already been checked.
        if (from[i]->target() != nullptr) {
            EXPECT_EQ(to[i]->target(), from[i]->target()) << i;
        }
    }
    EXPECT_EQ(copy->wreckSound.target(), record(crash));
    EXPECT_NE(copy->wreckSound.target(), nullptr);
    EXPECT_EQ(copy->engineSounds[ENGINE_SOUND_HORN].id(), 0u);

    // The copy's handles outlive the source's.
    car_engine_data_release(source);
    // The pointers in from dangle once the source is released, so only to and the saved targets
    // are used from here on.
    for (size_t i = 0; i < to.size(); ++i) {
        EXPECT_EQ(to[i]->target(), targets[i]) << i;
    }
    // Empties the handles but leaves the record in place, so the pointers in to can still be read
    // until the release below.
    copy->releaseHandles();
    for (ResourceRef* handle : to) {
        EXPECT_EQ(handle->id(), 0u);
        EXPECT_EQ(handle->target(), nullptr);
    }
    car_engine_data_release(copy);
}

// The first copy since the vehicles were installed names the autopilot's bot
// type while nothing else has; no later copy touches the handle.
TEST_F(EngineDataTest, TheFirstCopySetsTheBotTypeWhileItIsEmpty) {
    uint32_t bot = res_engine.idInPackage("frontend.rpk", 110);
    ASSERT_NE(bot, 0u);
    EngineData source;
    EXPECT_EQ(car_bot_type().id(), 0u);
    // The copy is released at once, yet the bot type stays set, because the handle is not part of
    // the copy.
    car_engine_data_release(car_engine_data_copy(source));
    EXPECT_EQ(car_bot_type().id(), bot);
    EXPECT_EQ(car_bot_type().target(), record(bot));
    car_bot_type().release();
    // An empty handle alone is not enough: the first copy has already been made, so this one
    // leaves it empty.
    car_engine_data_release(car_engine_data_copy(source));
    EXPECT_EQ(car_bot_type().id(), 0u);

    // Named already: the first copy leaves it.
    car_bot_type_reset();
    // After the reset the next copy counts as the first again, but it finds this id in the handle
    // and keeps it.
    uint32_t other = res_engine.idInPackage("sound.rpk", 1);
    car_bot_type().set(other);
    car_engine_data_release(car_engine_data_copy(source));
    EXPECT_EQ(car_bot_type().id(), other);
    car_bot_type().release();
    // The copy that found the handle taken still counted as the first, so emptying the handle does
    // not make this one set it.
    car_engine_data_release(car_engine_data_copy(source));
    EXPECT_EQ(car_bot_type().id(), 0u);

    // Removing the vehicles releases it.
    car_bot_type().set(bot);
    car_remove_services();
    EXPECT_EQ(car_bot_type().id(), 0u);
    // Installs the vehicles again, so the test ends with them in place as it began.
    car_install_services();
}

} // namespace
