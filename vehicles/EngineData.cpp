/*
 * Creates, copies and frees the tuning records of a car's power train, and keeps the one bot-type
 * handle shared by the vehicles. A new record gets its values from the constructor and its handles
 * from setDefaultHandles; a copy gets both from copyFrom. The first successful copy also binds the
 * bot type if it is still empty, and car_bot_type_reset makes the next copy do so again. Records
 * from the two creating functions belong to the caller, who returns them through
 * car_engine_data_release.
 */
#include "vehicles/EngineData.h"

#include "resources/ResourceEngine.h"
#include "resources/res_types.h"

#include <new>

namespace {

// The bot-type handle and whether a copy has been made since the vehicles
// were installed. File-wide, so never released by a static destructor: the
// vehicles' removal does that while the resource engine is still there.
ResourceRef bot_type;
// Set by the first copy that could be allocated; later copies leave the bot type alone, even if it
// has been emptied by other means.
bool copied_once = false;

constexpr uint32_t kBotTypeId = 110; // of "frontend.rpk"

// "sound.rpk" ids of the engine sounds, in EngineSound order.
constexpr uint32_t kEngineSoundIds[ENGINE_SOUND_COUNT] = {1, 3, 2, 7, 9, 10, 21};

// Five points are in use and the remaining pairs are zero. The factor peaks at 4000 rpm and is 0
// at both ends.
constexpr TorqueTable kDefaultTorque = {
    5, {{200.0f, 0.0f}, {1500.0f, 0.8f}, {4000.0f, 1.0f}, {5000.0f, 0.8f}, {7000.0f, 0.0f}}};

void copy_handles(ResourceRef* to, const ResourceRef* from, int count) {
    for (int i = 0; i < count; ++i) {
        to[i].assign(from[i]);
    }
}

} // namespace

// Neutral has a ratio of 0 and reverse a negative one, which turns the drive round. With four
// gears, the entries for the fifth and sixth stay 0. The idle speed is held twice, as 800 rpm and
// as about 83.8 rad/s, so a change to one needs the same change to the other.
EngineData::EngineData()
    : torqueTable1(kDefaultTorque), torqueTable2(kDefaultTorque), maxRPM(7000.0f),
      rpmLimit(10000.0f), gears(4), ratio{0.0f, 4.0f, 2.7f, 1.5f, 1.0f, 0.0f, 0.0f, -6.0f},
      rearendRatio(3.0f), rollbarCount(0), rollbars{}, clutchF(500.0f), starterTorque(10.0f),
      engineTorque(200.0f), engineTorque2(300.0f), brakeTorque(100.0f), handbrakeTorque(200.0f),
      engineInertia(10.0f), drivelineInertia(1000.0f), engineRpmIdle(800.0f * 0.10471976f),
      engineFrictionFwd(0.0001f), engineFrictionRev(0.03f), rpmEngineIdle(800.0f),
      rpmEngineUp(5000.0f), rpmEngineDown(2500.0f), rpmTransFwd(700.0f), rpmTransRev(700.0f),
      sfxStarterRpm(200.0f), sfxHornPitch(1.0f), surfaceSoundScale(0.6f), dragCenter{},
      cDrag(0.0f), effectThresholds{3.5f, 3.5f, 1.5f, 0.05f},
      driverPlace{{-0.4f, -0.3f, 0.0f}, {0.0f, 0.3f, 0.0f}}, pedalPlaces{}, maxSteer(0.7f),
      steeringWheelTurn(2.7f), steeringWheelRadius(0.2f), tankNitro(0.0f), consumptionNitro(1.0f) {}

void EngineData::setDefaultHandles() {
    // Handles not bound below, such as the wreck sound, must end up empty even if the record was
    // in use before.
    releaseHandles();
    for (int i = 0; i < ENGINE_SOUND_COUNT; ++i) {
        engineSounds[i].setOfType(res_engine.idInPackage("sound.rpk", kEngineSoundIds[i]),
                                  UC_SOUND);
    }
    gearUpSound.set(res_engine.idInPackage("sound.rpk", 23));
    gearDownSound.set(res_engine.idInPackage("sound.rpk", 24));
    surfaceSounds[0].set(res_engine.idInPackage("sound.rpk", 6));
    // First type of the second set; the first set stays empty.
    particleTypes[1][0].set(res_engine.idInPackage("particles.rpk", 2));
}

// The class forbids copy construction and assignment, so values are copied one by one here. A
// field added to the record needs its own line, or copies keep the constructor's default for it.
void EngineData::copyFrom(const EngineData& source) {
    if (&source == this) {
        return;
    }
    torqueTable1 = source.torqueTable1;
    torqueTable2 = source.torqueTable2;
    maxRPM = source.maxRPM;
    rpmLimit = source.rpmLimit;
    gears = source.gears;
    for (int i = 0; i < CAR_GEAR_RATIO_COUNT; ++i) {
        ratio[i] = source.ratio[i];
    }
    rearendRatio = source.rearendRatio;
    rollbarCount = source.rollbarCount;
    // The whole array is copied whatever rollbarCount says, so entries beyond the count match the
    // source too.
    for (int i = 0; i < CAR_ENGINE_ROLLBAR_COUNT; ++i) {
        rollbars[i] = source.rollbars[i];
    }
    clutchF = source.clutchF;
    starterTorque = source.starterTorque;
    engineTorque = source.engineTorque;
    engineTorque2 = source.engineTorque2;
    brakeTorque = source.brakeTorque;
    handbrakeTorque = source.handbrakeTorque;
    engineInertia = source.engineInertia;
    drivelineInertia = source.drivelineInertia;
    engineRpmIdle = source.engineRpmIdle;
    engineFrictionFwd = source.engineFrictionFwd;
    engineFrictionRev = source.engineFrictionRev;
    // Handles go through assign, so this record holds handles of its own and can release them
    // without touching the source's.
    copy_handles(engineSounds, source.engineSounds, ENGINE_SOUND_COUNT);
    rpmEngineIdle = source.rpmEngineIdle;
    rpmEngineUp = source.rpmEngineUp;
    rpmEngineDown = source.rpmEngineDown;
    rpmTransFwd = source.rpmTransFwd;
    rpmTransRev = source.rpmTransRev;
    sfxStarterRpm = source.sfxStarterRpm;
    sfxHornPitch = source.sfxHornPitch;
    wreckSound.assign(source.wreckSound);
    gearUpSound.assign(source.gearUpSound);
    gearDownSound.assign(source.gearDownSound);
    copy_handles(surfaceSounds, source.surfaceSounds, CAR_SURFACE_SOUND_COUNT);
    surfaceSoundScale = source.surfaceSoundScale;
    for (int set = 0; set < CAR_PARTICLE_SET_COUNT; ++set) {
        copy_handles(particleTypes[set], source.particleTypes[set], CAR_PARTICLE_TYPE_COUNT);
    }
    dragCenter = source.dragCenter;
    cDrag = source.cDrag;
    for (int i = 0; i < CAR_EFFECT_THRESHOLD_COUNT; ++i) {
        effectThresholds[i] = source.effectThresholds[i];
    }
    driverPlace = source.driverPlace;
    for (int i = 0; i < CAR_PEDAL_COUNT; ++i) {
        pedalPlaces[i] = source.pedalPlaces[i];
    }
    maxSteer = source.maxSteer;
    steeringWheelTurn = source.steeringWheelTurn;
    steeringWheelRadius = source.steeringWheelRadius;
    tankNitro = source.tankNitro;
    consumptionNitro = source.consumptionNitro;
}

void EngineData::releaseHandles() {
    for (ResourceRef& sound : engineSounds) {
        sound.release();
    }
    wreckSound.release();
    gearUpSound.release();
    gearDownSound.release();
    for (ResourceRef& sound : surfaceSounds) {
        sound.release();
    }
    for (auto& set : particleTypes) {
        for (ResourceRef& type : set) {
            type.release();
        }
    }
}

EngineData* car_engine_data_new() {
    auto* data = new (std::nothrow) EngineData;
    if (data != nullptr) {
        // The constructor binds no handles, so a record made without this step would have no
        // sounds or particles.
        data->setDefaultHandles();
    }
    return data;
}

EngineData* car_engine_data_copy(const EngineData& source) {
    auto* data = new (std::nothrow) EngineData;
    if (data == nullptr) {
        return nullptr;
    }
    // The default handles are not bound first, since copyFrom assigns all of them from the source.
    data->copyFrom(source);
    if (!copied_once) {
        copied_once = true;
        // A bot type that is already set is kept; the default only fills an empty handle.
        if (bot_type.id() == 0) {
            bot_type.set(res_engine.idInPackage("frontend.rpk", kBotTypeId));
        }
    }
    return data;
}

void car_engine_data_release(EngineData* data) {
    if (data != nullptr) {
        // The handles are emptied while the record still exists, then its memory is freed.
        data->releaseHandles();
        delete data;
    }
}

// Returns the shared handle itself, so a change made through the reference is seen by all users
// and keeps the first copy from setting the default.
ResourceRef& car_bot_type() {
    return bot_type;
}

void car_bot_type_reset() {
    bot_type.release();
    // Both parts of the state are reset together; with the flag left set, the handle would stay
    // empty after later copies.
    copied_once = false;
}
