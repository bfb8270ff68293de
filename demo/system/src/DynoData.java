// An engine on the garage's dyno: its parameters, and what calcDyno(steps)
// computes from them. Every field is read or written by name by the engine;
// an untouched object is the engine the model starts from. Lengths in
// metres, volumes in cubic metres, pressures in pascals, times of the valves
// and the spark as fractions of the four-stroke cycle.
public class DynoData extends Object {
    float cylinders = 4.0f;
    float bore = 0.098f;
    float stroke = 0.10635f;
    float Vmin = 0.0001f;

    // Valve openings when closed and when open, and their times.
    float in_min = 0.005f;
    float in_max = 0.8f;
    float out_min = 0.005f;
    float out_max = 0.8f;
    float time_in_open = 0.001f;
    float time_in_close = 0.25f;
    float time_out_open = 0.75f;
    float time_out_close = 0.99f;

    // Burn time in seconds; the spark map moves the spark by time_spark_inc
    // between time_spark_RPM0 and time_spark_RPM1.
    float time_burn = 0.003f;
    float RPM_limit = 10000.0f;
    float time_spark_min = 0.48f;
    float time_spark_inc = -0.05f;
    float time_spark_RPM0 = 2000.0f;
    float time_spark_RPM1 = 5000.0f;

    // The turbo: boost P_turbo_max at rpm x rpm_turbo_mul = rpm_turbo_opt,
    // none rpm_turbo_range away from it.
    float rpm_turbo_mul = 20.0f;
    float rpm_turbo_opt = 85000.0f;
    float rpm_turbo_range = 30000.0f;
    float P_turbo_max = 0.0f;

    // The mixture: energy in J/kg, air to fuel, and the flow limits in kg/s.
    float mixture_H = 1000000.0f;
    float mixture_ratio = 14.0f;
    float max_air_consumption = 100.0f;
    float max_fuel_consumption = 100.0f;

    // Nitro: factors of the mixture's energy and of the intake temperature.
    float nitro_H = 1.0f;
    float nitro_cooling = 1.0f;

    // Results: the top speed and the rpm per table entry; torque in N m and
    // net power in W by entry (torquetable2 with nitro); displacement,
    // compression and the best figures (maxHP in horsepower).
    float maxRPM;
    float table_stepsize;
    float torque;
    float torque2;
    float[] torquetable;
    float[] torquetable2;
    float[] HPtable;
    float Displacement;
    float Compression;
    float maxTorque;
    float RPM_maxTorque;
    float maxHP;
    float RPM_maxHP;

    DynoData() {
        torquetable = new float[16];
        torquetable2 = new float[16];
        HPtable = new float[16];
    }

    native float calcDyno(float steps);
}
