/*
 * Simulates the gas in one cylinder and scales the result by the cylinder count to give torque and
 * power over a range of engine speeds. Inputs changed after construction need deriveValues before
 * runDyno, which sizes its tables from maxRpm. For a given speed runDyno calls setSpeed, then
 * startCycle, then runCycle until the mean pressure settles. runCycle repeats crankStep, which
 * advances the shared cylinder state and stores mep, torque and power when the cycle wraps.
 */
#include "vehicles/EngineCycleModel.h"

#include <cmath>
#include <new>

namespace {

constexpr float kPi = 3.1415927f;
// One four-stroke cycle is two turns of the crank, so crankAngle runs to 4 pi.
constexpr float kFourPi = 12.566371f;
constexpr float kRpmToRadians = 0.10471976f;
constexpr float kPascalToAtmospheres = 9.869233e-6f;
constexpr float kWattsToHorsepower = 0.001341f;
// Mean piston speed limit (m/s) and the factor from rad/s to rpm.
constexpr float kPistonSpeedLimit = 45.0f;
constexpr float kRadiansToRpm = 9.549296f;
// Steps of one cycle: the time step is this share of the cycle.
constexpr float kStepShare = 0.005f;
// Cycles after the first that one speed may take to settle.
constexpr int kSettleCycles = 10;

} // namespace

EngineCycleModel::EngineCycleModel() {
    setDefaults();
}

void EngineCycleModel::setDefaults() {
    crankRadius = 0.053175f;
    boreRadius = 0.049f;
    rodLength = 0.15f;
    clearanceVolume = 0.0001f;
    cylinders = 4.0f;
    burnTime = 0.003f;
    airDensity = 1.2929f;
    heatCapacity = 712.0f;
    ambientPressure = 101325.0f;
    intakePressure = ambientPressure;
    // 1.1 times the default ambient pressure. It does not follow a later change of
    // ambientPressure.
    exhaustPressure = 111457.5f;
    intakeTemperature = 293.15f;
    exhaustTemperature = 293.15f;
    mixtureEnergy = 1000000.0f;
    exhaustEnergy = 0.0f;
    intakeClosed = 0.005f;
    exhaustClosed = 0.005f;
    intakeOpen = 0.8f;
    exhaustOpen = 0.8f;
    wallHeatRate = 95.0f;

    pistonArea = 0.0f;
    sweptVolume = 0.0f;
    cylinderVolume = 0.0f;
    compressionRatio = 0.0f;
    displacement = 0.0f;
    maxRpm = 0.0f;
    intakeDensity = 0.0f;

    // Stays 0 until setSpeed. runCycle divides by it, so a speed must be set first.
    timeStep = 0.0f;
    rpm = 1000.0f;
    sparkTime = 0.48f;
    intakeOpenTime = 0.001f;
    intakeCloseTime = 0.25f;
    exhaustOpenTime = 0.75f;
    exhaustCloseTime = 0.99f;
    sparkMin = 0.48f;
    sparkInc = -0.05f;
    sparkRpm0 = 2000.0f;
    sparkRpm1 = 5000.0f;
    turboMul = 20.0f;
    turboOpt = 85000.0f;
    turboRange = 30000.0f;
    turboMax = 0.0f;
    mixtureRatio = 14.0f;
    airShare = 0.0f;
    fuelShare = 0.0f;

    intakeOpening = 0.0f;
    exhaustOpening = 0.0f;
    burn = 0.0f;
    sparkAt = 0.0f;
    wallTemperature = 293.15f;
    time = 0.0f;
    cycleTime = 0.0f;
    crankSpeed = 0.0f;
    crankAngle = 0.0f;
    pinDistance = 0.0f;
    volume = 0.0f;
    gasMass = 0.0f;
    pressure = 0.0f;
    // heatTo divides by the gas temperature and flow by the volume, so startCycle must fill both
    // before the first crankStep.
    gasTemperature = 0.0f;
    chargeEnergy = 0.0f;
    effectiveEnergy = 0.0f;
    effectiveIntakePressure = 0.0f;

    fuelPerCycle = 0.0f;
    airPerCycle = 0.0f;
    maxFuelFlow = 100.0f;
    maxAirFlow = 100.0f;

    work = 0.0f;
    lastWork = 0.0f;
    mep = 0.0f;
    torque = 0.0f;
    grossPower = 0.0f;
    friction = 0.0f;
    netPower = 0.0f;
    horsepower = 0.0f;
    fuelFlow = 0.0f;
    airFlow = 0.0f;

    maxMep = 0.0f;
    rpmMaxMep = 0.0f;
    maxTorque = 0.0f;
    rpmMaxTorque = 0.0f;
    maxGrossPower = 0.0f;
    rpmMaxGrossPower = 0.0f;
    maxNetPower = 0.0f;
    rpmMaxNetPower = 0.0f;
    maxHP = 0.0f;
    rpmMaxHP = 0.0f;

    step = 0;
    count = 0;
    torqueTable.reset();
    powerTable.reset();
}

void EngineCycleModel::setTiming() {
    // 120 / rpm, the time of two turns: 0.02 s at 6000 rpm. rpm must not be 0.
    cycleTime = 1.0f / (rpm * 0.008333334f);
    time = crankAngle / kFourPi * cycleTime;
    crankSpeed = rpm * kRpmToRadians;
}

void EngineCycleModel::deriveValues() {
    airShare = mixtureRatio / (mixtureRatio + 1.0f);
    fuelShare = 1.0f / (mixtureRatio + 1.0f);
    // airDensity is the density at one atmosphere, so it is scaled by the intake pressure in
    // atmospheres.
    intakeDensity = intakePressure * kPascalToAtmospheres * airDensity;
    computeGeometry();
    setTiming();
}

void EngineCycleModel::computeGeometry() {
    effectiveEnergy = mixtureEnergy;
    effectiveIntakePressure = intakePressure;
    pistonArea = kPi * boreRadius * boreRadius;
    sweptVolume = 2.0f * crankRadius * pistonArea;
    cylinderVolume = sweptVolume + clearanceVolume;
    // With the default sizes about 0.000902 / 0.0001, a ratio near 9.
    compressionRatio = cylinderVolume / clearanceVolume;
    // The default crank radius of 0.053175 gives about 8081 rpm. It stays 0 until this runs, and
    // runDyno then makes no table.
    maxRpm = kPistonSpeedLimit / crankRadius * kRadiansToRpm;
    displacement = sweptVolume * cylinders;
}

void EngineCycleModel::startCycle() {
    time = 0.0f;
    crankAngle = 0.0f;
    intakeOpening = 0.0f;
    exhaustOpening = 0.0f;
    burn = 0.0f;
    work = 0.0f;
    lastWork = 0.0f;
    mep = 0.0f;
    grossPower = 0.0f;
    // The fill uses the intake's pressure and density, which setSpeed may change with the boost,
    // so setSpeed has to come before this.
    gasTemperature = intakeTemperature;
    wallTemperature = 293.15f;
    pressure = intakePressure;
    chargeEnergy = mixtureEnergy;
    // Crank angle 0 is top dead centre: rod and crank are in line and only the clearance volume is
    // left.
    pinDistance = rodLength + crankRadius;
    volume = clearanceVolume;
    gasMass = volume * intakeDensity;
}

// The span excludes its start and includes its end, so an event on the border of two steps fires
// in the earlier one only. An event at fraction 0 does not fire; one at 1 fires in the step that
// reaches or passes the cycle's end.
bool EngineCycleModel::crossed(float fraction, float oldTime, bool wrapped) const {
    float at = fraction * cycleTime;
    if (!wrapped) {
        return at > oldTime && at <= time;
    }
    return (at > oldTime && at <= cycleTime) || (at > 0.0f && at <= time);
}

void EngineCycleModel::heatTo(float newTemperature) {
    // At constant volume and mass, pressure is proportional to temperature. The ratio needs the
    // old temperature, so it is taken before the assignment.
    pressure *= newTemperature / gasTemperature;
    gasTemperature = newTemperature;
}

void EngineCycleModel::flow(float opening, float supplyPressure, float supplyTemperature,
                            float supplyEnergy, bool countCharge) {
    // Share of the pressure difference closed in this step. At 6000 rpm the step is 0.0001 s, so
    // an opening of 0.8 closes 8%. The cap at 1 keeps long steps at low speed from overshooting
    // the supply pressure.
    float k = opening * timeStep * 1000.0f;
    if (k > 1.0f) {
        k = 1.0f;
    }
    float target = pressure + (supplyPressure - pressure) * k;
    // The volume the gas now in the cylinder takes at the target pressure.
    float settled = pressure * volume / target;
    // The target is below the cylinder's pressure or equal to it: gas leaves, and what remains
    // keeps its temperature and energy.
    if (volume <= settled) {
        gasMass -= gasMass * (settled - volume) / volume;
    } else {
        float dm = target / supplyPressure * intakeDensity * (volume - settled);
        float total = gasMass + dm;
        // Temperature and energy mix by mass. Exhaust gas drawn back in has an energy of 0 by
        // default and so weakens the charge.
        gasTemperature = (gasTemperature * gasMass + supplyTemperature * dm) / total;
        chargeEnergy = (chargeEnergy * gasMass + supplyEnergy * dm) / total;
        gasMass = total;
        if (countCharge) {
            airPerCycle += airShare * dm;
            fuelPerCycle += fuelShare * dm;
        }
    }
    pressure = target;
}

void EngineCycleModel::crankStep() {
    float dt = timeStep;
    float oldTime = time;
    time += dt;
    bool wrapped = false;
    if (time > cycleTime) {
        time -= cycleTime;
        // The results are taken from the finished cycle's work before this step adds its own,
        // which already belongs to the new cycle.
        wrapped = true;
        lastWork = work;
        work = 0.0f;
        mep = lastWork / sweptVolume;
        torque = sweptVolume * mep * cylinders * 0.125f;
        grossPower = sweptVolume * (rpm * 0.0166667f) * mep * cylinders;
        friction = 2e-8f * rpm * rpm * rpm;
        netPower = grossPower - friction;
        horsepower = netPower * kWattsToHorsepower;
    }

    crankAngle += crankSpeed * dt;
    if (crankAngle > kFourPi) {
        crankAngle -= kFourPi;
    }
    float startPressure = pressure;
    float oldVolume = volume;
    float offset = crankRadius * std::sin(crankAngle);
    // Distance from the crank's centre to the piston pin. The rod must be longer than the crank
    // radius, or the root can go negative.
    pinDistance =
        std::sqrt(rodLength * rodLength - offset * offset) + crankRadius * std::cos(crankAngle);
    volume = (rodLength + crankRadius - pinDistance) * pistonArea + clearanceVolume;
    // The volume change alone is treated as isothermal, so pressure times volume is kept;
    // temperature changes come from burning, mixing and the wall.
    pressure *= oldVolume / volume;

    if (crossed(intakeOpenTime, oldTime, wrapped)) {
        intakeOpening = intakeOpen;
    }
    if (crossed(intakeCloseTime, oldTime, wrapped)) {
        intakeOpening = intakeClosed;
    }
    if (crossed(exhaustOpenTime, oldTime, wrapped)) {
        exhaustOpening = exhaustOpen;
    }
    if (crossed(exhaustCloseTime, oldTime, wrapped)) {
        exhaustOpening = exhaustClosed;
    }
    // The small starting share marks the burn as under way, so a spark cannot restart a charge
    // that is still burning.
    if (burn < 0.01f && crossed(sparkTime, oldTime, wrapped)) {
        burn = 0.01f;
        sparkAt = sparkTime;
    }

    if (burn > 0.0f) {
        float burnt = 1.0f;
        if (burnTime > 0.0f) {
            // Progress is measured from the exact spark time, not from the step that noticed it. A
            // burnTime of 0 burns the charge at once.
            burnt = (time - sparkAt * cycleTime) / burnTime;
            if (burnt > 1.0f) {
                burnt = 1.0f;
            }
        }
        // Only the share burnt since the last step adds heat: 0.1 of a charge of 1000000 J/kg at a
        // heat capacity of 712 adds about 140 K.
        heatTo(gasTemperature + (burnt - burn) * chargeEnergy / heatCapacity);
        // A finished burn returns to 0, which lets the next cycle's spark fire.
        burn = burnt >= 1.0f ? 0.0f : burnt;
    }

    // A valve that has closed keeps its small closed opening, so it still leaks. The openings are
    // 0 only from startCycle to a valve's first event.
    if (intakeOpening > 0.0f) {
        flow(intakeOpening, effectiveIntakePressure, intakeTemperature, effectiveEnergy, true);
    }
    if (exhaustOpening > 0.0f) {
        flow(exhaustOpening, exhaustPressure, exhaustTemperature, exhaustEnergy, false);
    }

    heatTo(gasTemperature + (wallTemperature - gasTemperature) * wallHeatRate * dt);

    // Trapezoid rule with the pressures at both ends of the step. Compression counts as negative
    // work, so the sum over a cycle is the net work.
    work += 0.5f * (startPressure + pressure) * (volume - oldVolume);
}

void EngineCycleModel::runCycle() {
    fuelPerCycle = 0.0f;
    airPerCycle = 0.0f;
    // About 200 steps make a cycle; the two extra ones carry the time past the wrap despite
    // rounding, so the results are refreshed.
    int steps = static_cast<int>(cycleTime / timeStep) + 2;
    for (int i = 0; i < steps; ++i) {
        crankStep();
    }
    fuelFlow = fuelPerCycle / cycleTime * cylinders;
    airFlow = airPerCycle / cycleTime * cylinders;
    // The limits act on the next cycle: a fuel flow of twice maxFuelFlow halves the energy of the
    // charge it draws in.
    effectiveEnergy =
        fuelFlow >= maxFuelFlow ? mixtureEnergy * maxFuelFlow / fuelFlow : mixtureEnergy;
    effectiveIntakePressure =
        airFlow >= maxAirFlow ? intakePressure * maxAirFlow / airFlow : intakePressure;
}

void EngineCycleModel::setSpeed(float newRpm) {
    rpm = newRpm;
    setTiming();
    float share = (rpm - sparkRpm0) / (sparkRpm1 - sparkRpm0);
    // With the defaults the spark is at 0.48 up to 2000 rpm, 0.455 at 3500 and 0.43 from 5000. The
    // first test also keeps a share divided by zero from being used.
    if (sparkRpm1 > sparkRpm0 && share >= 0.0f) {
        sparkTime = sparkMin + (share > 1.0f ? sparkInc : share * sparkInc);
    } else {
        sparkTime = sparkMin;
    }
    if (turboMul > 0.0f && turboRange > 0.0f) {
        // Boost peaks where rpm * turboMul equals turboOpt and falls linearly to 0 at turboRange
        // either side: by default at 4250 rpm, and 0 at 2750 and 5750.
        float boost = 1.0f - std::fabs(rpm * turboMul - turboOpt) / turboRange;
        if (boost < 0.0f) {
            boost = 0.0f;
        }
        float factor = 1.0f + turboMax * boost;
        // Replaces an intake pressure set by the caller, even when turboMax is 0 and the factor is
        // 1.
        intakePressure = ambientPressure * factor;
        intakeDensity = airDensity * factor;
    }
    timeStep = cycleTime * kStepShare;
}

void EngineCycleModel::runDyno(int32_t newStep) {
    maxMep = rpmMaxMep = maxTorque = rpmMaxTorque = 0.0f;
    maxGrossPower = rpmMaxGrossPower = maxNetPower = rpmMaxNetPower = 0.0f;
    maxHP = rpmMaxHP = 0.0f;
    step = newStep;
    // A step below 1 or a top speed out of the int range makes no table.
    bool usable = step >= 1 && maxRpm >= 0.0f && maxRpm < 2147483648.0f;
    // The range check comes first because converting a float outside the int range is undefined;
    // NaN fails it too. A top speed of 8081 with a step of 100 gives 80 entries, the last at 7900
    // rpm.
    count = usable ? static_cast<int32_t>(maxRpm) / step : 0;
    torqueTable.reset(count > 0 ? new (std::nothrow) float[count] : nullptr);
    powerTable.reset(count > 0 ? new (std::nothrow) float[count] : nullptr);
    if (torqueTable == nullptr || powerTable == nullptr) {
        count = 0;
    }
    if (count > 0) {
        torqueTable[0] = 0.0f;
        powerTable[0] = 0.0f;
    }
    // Starts at 1 because a speed of 0 would make the cycle time infinite.
    for (int32_t i = 1; i < count; ++i) {
        float speed = static_cast<float>(i * step);
        setSpeed(speed);
        startCycle();
        runCycle();
        float previous = mep;
        for (int cycle = 0; cycle < kSettleCycles; ++cycle) {
            runCycle();
            // Settled when mep is within 5% of the running average. Otherwise the average moves
            // 60% of the way, from 800000 to 920000 for a mep of 1000000, which damps swings
            // between cycles.
            if (std::fabs(previous / mep - 1.0f) < 0.05f) {
                break;
            }
            previous = 0.6f * mep + 0.4f * previous;
        }
        if (grossPower > maxGrossPower) {
            maxGrossPower = grossPower;
            rpmMaxGrossPower = speed;
        }
        // The best figures start at 0, so a speed whose friction exceeds its gross power cannot
        // become the best.
        if (netPower > maxNetPower) {
            maxNetPower = netPower;
            rpmMaxNetPower = speed;
            maxHP = netPower * kWattsToHorsepower;
            rpmMaxHP = speed;
        }
        if (mep > maxMep) {
            maxMep = mep;
            rpmMaxMep = speed;
            // Torque is mep times a factor that is the same at all speeds, so both peak together.
            maxTorque = torque;
            rpmMaxTorque = speed;
        }
        torqueTable[i] = torque;
        powerTable[i] = netPower;
    }
    // These three now hold the run's best values, while mep and horsepower keep those of the last
    // speed.
    torque = maxTorque;
    grossPower = maxGrossPower;
    netPower = maxNetPower;
}
