#pragma once

#include <cstdint>
#include <memory>

// A small thermodynamic simulation of one cylinder through its four-stroke
// cycle: the crank turns in fixed time steps, the valves open and close at
// fractions of the cycle, a spark burns the charge over a burn time, and the
// work the gas does on the piston over a cycle gives the mean effective
// pressure, the torque and the power of the engine. runDyno runs it at a
// series of engine speeds into a torque and a power table. Units are SI;
// every quantity is a float and is computed in float, so the tables come out
// the same on every machine. A plain record: it lives for one dyno run.
class EngineCycleModel {
public:
    // setDefaults.
    EngineCycleModel();
    EngineCycleModel(const EngineCycleModel&) = delete;
    EngineCycleModel& operator=(const EngineCycleModel&) = delete;

    // Every input at its default; the cycle state and results zero; no
    // tables.
    void setDefaults();
    // The mixture shares, the intake density, the geometry and the timing of
    // rpm.
    void deriveValues();
    // The supplies at their full values and the cylinder geometry from the
    // radii and the clearance volume.
    void computeGeometry();
    // The cylinder at the top of the intake stroke, full of fresh charge at
    // the intake's pressure and temperature.
    void startCycle();
    // One time step of the crank: the cycle's results at its wrap, the
    // piston's move, the valve and spark events, combustion, the flows
    // through the open valves, heat to the wall and the work done.
    void crankStep();
    // The set-up of one speed of a run: rpm, the cycle's timing, the spark
    // time of the spark map, the turbo's intake pressure and density, and
    // the time step (200 a cycle).
    void setSpeed(float newRpm);
    // One cycle (and two steps more), then the supplies limited by the fuel
    // and air flows it needed.
    void runCycle();
    // The tables at every step rpm from 0 below trunc(maxRpm) (entry 0 is
    // 0), each speed run until its mep settles; the best figures kept. step
    // must be at least 1; a count of 0 leaves empty tables.
    void runDyno(int32_t step);

    // Inputs.
    float crankRadius;
    float boreRadius;
    float rodLength;
    float clearanceVolume;
    float cylinders;
    float burnTime;
    float airDensity;
    float heatCapacity;
    float ambientPressure;
    float intakePressure;
    float exhaustPressure;
    float intakeTemperature;
    float exhaustTemperature;
    // Energy of the charge per kg, of fresh mixture and of exhaust gas.
    float mixtureEnergy;
    float exhaustEnergy;
    // Valve openings: closed, open.
    float intakeClosed;
    float exhaustClosed;
    float intakeOpen;
    float exhaustOpen;
    float wallHeatRate;

    // Geometry.
    float pistonArea;
    float sweptVolume;
    float cylinderVolume;
    float compressionRatio;
    float displacement;
    // The speed at a mean piston speed of 45 m/s.
    float maxRpm;
    float intakeDensity;

    // Timing; the times of events are fractions of the cycle.
    float timeStep;
    float rpm;
    float sparkTime;
    float intakeOpenTime;
    float intakeCloseTime;
    float exhaustOpenTime;
    float exhaustCloseTime;
    float sparkMin;
    float sparkInc;
    float sparkRpm0;
    float sparkRpm1;
    float turboMul;
    float turboOpt;
    float turboRange;
    float turboMax;
    float mixtureRatio;
    float airShare;
    float fuelShare;

    // Cycle state.
    float intakeOpening;
    float exhaustOpening;
    // Share of the charge burnt, 0 while nothing burns.
    float burn;
    float sparkAt;
    float wallTemperature;
    float time;
    float cycleTime;
    float crankSpeed;
    // 0 to 4 pi.
    float crankAngle;
    float pinDistance;
    float volume;
    float gasMass;
    float pressure;
    float gasTemperature;
    float chargeEnergy;
    // The supplies after the consumption limits.
    float effectiveEnergy;
    float effectiveIntakePressure;

    float fuelPerCycle;
    float airPerCycle;
    float maxFuelFlow;
    float maxAirFlow;

    // Results of the last cycle.
    float work;
    float lastWork;
    float mep;
    float torque;
    float grossPower;
    float friction;
    float netPower;
    float horsepower;
    float fuelFlow;
    float airFlow;

    // Results of the last run.
    float maxMep;
    float rpmMaxMep;
    float maxTorque;
    float rpmMaxTorque;
    float maxGrossPower;
    float rpmMaxGrossPower;
    float maxNetPower;
    float rpmMaxNetPower;
    float maxHP;
    float rpmMaxHP;

    // rpm per table entry, entries; torque (N m) and net power (W) by entry.
    int32_t step;
    int32_t count;
    std::unique_ptr<float[]> torqueTable;
    std::unique_ptr<float[]> powerTable;

private:
    // Whether the event at fraction of the cycle lies in this step's time
    // span, which ran from oldTime to time (across the wrap when wrapped).
    bool crossed(float fraction, float oldTime, bool wrapped) const;
    // Lets the cylinder's gas move towards pressure target through an open
    // valve: out while the cylinder is over it, else in, mixing at the given
    // temperature and energy. Flows in from the intake count as air and fuel.
    void flow(float opening, float supplyPressure, float supplyTemperature, float supplyEnergy,
              bool countCharge);
    // Scales the pressure with the gas temperature's change to newTemperature.
    void heatTo(float newTemperature);
    // cycleTime, time and crankSpeed of rpm.
    void setTiming();
};
