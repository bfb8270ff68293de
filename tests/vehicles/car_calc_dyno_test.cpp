/*
 * Runs car_dyno_calculate on script objects whose engine parameters are float fields, and checks
 * the figures and the three torque and power tables it writes back into the same object. One
 * fixture builds the DynoData class in C++, so a test can drop a field or spoil a parameter; the
 * other starts the script machine on a package and lets a script make and run the object. Both
 * pass the object to read_result, and the shared expect_ helpers judge that copy. Parameters and
 * tables have to be in place before the call, because the model finds them by field name.
 */
#include "vehicles/car_calc_dyno.h"

#include "script/runtime/Thread.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/vm_fields.h"
#include "tests/script/script_machine.h"
#include "vehicles/part_natives.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The name serves as the field declared in makeDyno and as the key of every later read or write,
// so it has to match the name the model looks up.
struct DynoInput {
    const char* name;
    float value;
};

// The parameters of DynoData with the model's defaults.
const DynoInput kInputs[] = {
    {"cylinders", 4.0f},
    {"bore", 0.098f},
    {"stroke", 0.10635f},
    {"Vmin", 0.0001f},
    {"in_min", 0.005f},
    {"in_max", 0.8f},
    {"out_min", 0.005f},
    {"out_max", 0.8f},
    {"time_in_open", 0.001f},
    {"time_in_close", 0.25f},
    {"time_out_open", 0.75f},
    {"time_out_close", 0.99f},
    {"time_burn", 0.003f},
    {"RPM_limit", 10000.0f},
    {"time_spark_min", 0.48f},
    {"time_spark_inc", -0.05f},
    {"time_spark_RPM0", 2000.0f},
    {"time_spark_RPM1", 5000.0f},
    {"rpm_turbo_mul", 20.0f},
    {"rpm_turbo_opt", 85000.0f},
    {"rpm_turbo_range", 30000.0f},
    {"P_turbo_max", 0.0f},
    {"mixture_H", 1000000.0f},
    {"mixture_ratio", 14.0f},
    {"max_air_consumption", 100.0f},
    {"max_fuel_consumption", 100.0f},
    {"nitro_H", 1.0f},
    {"nitro_cooling", 1.0f},
};

// The order ties two functions together: read_result pushes the values in this order, and figure()
// uses a name's index here to pick its value.
const char* const kFigures[] = {"maxRPM",       "table_stepsize", "torque",    "torque2",
                                "Displacement", "Compression",    "maxTorque", "RPM_maxTorque",
                                "maxHP",        "RPM_maxHP"};
// A name's position is its index in DynoResult::tables: 0 torque, 1 torque of the nitro run, 2
// power. That member holds exactly three vectors, so a further name here needs a larger array
// there.
const char* const kTables[] = {"torquetable", "torquetable2", "HPtable"};
// Length of the arrays makeDyno creates and the number of entries read back. The regular runs also
// ask for 16 steps, so entry i belongs to the speed i times the step.
constexpr int kTableSize = 16;

// What a dyno run left in a DynoData object.
struct DynoResult {
    std::vector<float> figures; // kFigures order
    std::vector<float> tables[3];

    // An unknown name gives NaN, which compares equal to nothing, so a misspelled figure fails its
    // check instead of passing by chance.
    float figure(const char* name) const {
        for (size_t i = 0; i < std::size(kFigures); ++i) {
            if (std::string(kFigures[i]) == name) {
                return figures[i];
            }
        }
        return NAN;
    }
};

// Copies every value out of the object, so the result stays valid for comparison after another
// object has been run. "[F" is the type descriptor of a float array.
DynoResult read_result(Instance* dyno) {
    DynoResult result;
    for (const char* name : kFigures) {
        result.figures.push_back(vm_get_float_field(dyno, name));
    }
    for (size_t t = 0; t < std::size(kTables); ++t) {
        Instance* table = vm_get_instance_field(dyno, kTables[t], "[F");
        for (int i = 0; i < kTableSize; ++i) {
            result.tables[t].push_back(vm_get_array_float(table, i));
        }
    }
    return result;
}

// The figures a run writes agree with its tables: entry 0 is 0, every other
// one a finite number, above 0 when all are; the best torque and power are
// the tables' largest entries at their speeds.
void expect_figures_match_tables(const DynoResult& result, float step, bool allAbove = true) {
    // Table 1 is left out on purpose: the figures describe the run without nitro, also when a
    // nitro run has filled that table.
    const std::vector<float>& torque = result.tables[0];
    const std::vector<float>& power = result.tables[2];
    EXPECT_EQ(torque[0], 0.0f);
    EXPECT_EQ(power[0], 0.0f);
    for (int i = 1; i < kTableSize; ++i) {
        for (float value : {torque[i], power[i]}) {
            EXPECT_TRUE(std::isfinite(value) && value >= 0.0f) << i << " " << value;
            if (allAbove) {
                EXPECT_GT(value, 0.0f) << i;
            }
        }
    }
    // max_element returns the first of equal entries, so a tie has to be reported at the lower
    // speed. The distance from begin() is the table index: index 5 at a step of 505 means 2525
    // rpm.
    auto bestTorque = std::max_element(torque.begin(), torque.end());
    auto bestPower = std::max_element(power.begin(), power.end());
    EXPECT_EQ(result.figure("maxTorque"), *bestTorque);
    EXPECT_EQ(result.figure("RPM_maxTorque"), (bestTorque - torque.begin()) * step);
    // The factor turns watts into horsepower. Only this figure is a rounded product, so it is
    // compared within a few units in the last place, the others exactly.
    EXPECT_FLOAT_EQ(result.figure("maxHP"), *bestPower * 0.001341f);
    EXPECT_EQ(result.figure("RPM_maxHP"), (bestPower - power.begin()) * step);
}

// The default engine's run of 16 steps: its figures, and a second table
// that is the first (no nitro).
void expect_default_engine(const DynoResult& result) {
    // The top speed is 45 / (0.10635 / 2) * 9.549296, about 8081.2 rpm. maxRPM is 0.9 of that,
    // 7273.1, and the step is a sixteenth of it, 505.08.
    EXPECT_NEAR(result.figure("maxRPM"), 7273.1f, 0.05f);
    EXPECT_NEAR(result.figure("table_stepsize"), 505.08f, 0.005f);
    EXPECT_EQ(result.figure("torque"), 1.0f);
    EXPECT_EQ(result.figure("torque2"), 1.0f);
    // A bore of 0.098 has an area of 0.007543; times the stroke 0.10635 that is 0.00080219 per
    // cylinder, and 0.0032088 for four. Compression is (0.00080219 + 0.0001) / 0.0001 = 9.0219,
    // with Vmin as the clearance volume.
    EXPECT_NEAR(result.figure("Displacement"), 0.0032088f, 1e-7f);
    EXPECT_NEAR(result.figure("Compression"), 9.0219f, 1e-4f);
    // The speeds of the best torque and power count in the step cut to a whole number, 505, while
    // table_stepsize keeps its fraction.
    expect_figures_match_tables(result, 505.0f);
    EXPECT_EQ(result.tables[1], result.tables[0]);
}

// DynoData objects of a class made here (every field, or every field but
// one), their parameters set to the model's defaults and their tables made.
class DynoModelTest : public MachineTest {
public:
    // The parameter named by without is skipped both when the fields are declared and when the
    // defaults are set, so the two loops have to keep the same condition.
    Instance* makeDyno(const char* without = nullptr) {
        ScriptClassSpec spec{"DynoData", "Object", {}, {}, {}};
        for (const DynoInput& input : kInputs) {
            if (without == nullptr || std::string(input.name) != without) {
                spec.fields.push_back({0, input.name, "F"});
            }
        }
        for (const char* name : kFigures) {
            spec.fields.push_back({0, name, "F"});
        }
        for (const char* name : kTables) {
            spec.fields.push_back({0, name, "[F"});
        }
        load({spec});
        Instance* dyno = machine->findClass("DynoData")->newInstance();
        for (const DynoInput& input : kInputs) {
            if (without == nullptr || std::string(input.name) != without) {
                vm_set_float_field(dyno, input.name, input.value);
            }
        }
        for (const char* name : kTables) {
            // The table fields need real arrays before the model runs; each gets one of kTableSize
            // floats.
            auto* table = new Instance;
            table->initialize(machine->lookupClass(nullptr, "[F"), kTableSize);
            machine->operators()->assign(dyno->getVariable(name), refValue("[F", table));
        }
        return dyno;
    }
};

TEST_F(DynoModelTest, TheDefaultEngineGivesItsFiguresAndTables) {
    Instance* dyno = makeDyno();
    EXPECT_EQ(car_dyno_calculate(dyno, 16.0f), 0.0f);
    DynoResult result = read_result(dyno);
    expect_default_engine(result);
}

TEST_F(DynoModelTest, NitroRunsASecondCurveAboveTheFirst) {
    Instance* dyno = makeDyno();
    // At the default of 1.0 both torque tables are equal, so 1.5 has to raise every entry but the
    // first.
    vm_set_float_field(dyno, "nitro_H", 1.5f);
    car_dyno_calculate(dyno, 16.0f);
    DynoResult result = read_result(dyno);
    EXPECT_EQ(result.tables[1][0], 0.0f);
    for (int i = 1; i < kTableSize; ++i) {
        EXPECT_GT(result.tables[1][i], result.tables[0][i]) << i;
    }
    // The figures are the first run's.
    expect_figures_match_tables(result, 505.0f);
}

// Arguments the model cannot run with leave every field as it was.
TEST_F(DynoModelTest, AnEngineOrStepCountTheModelCannotRunWritesNothing) {
    // With a top speed near 8081 rpm, 1e6 steps make a step of 0.008, which cuts to 0, and 1e-6
    // steps make one of about 8.1e9, too large for a 32-bit int. A stroke of 1e-7 puts the top
    // speed itself near 8.6e9, although a sixteenth of it, about 5.4e8, would still fit; the top
    // speed therefore needs a limit of its own.
    static const struct {
        const char* what;
        const char* field; // null: the parameters stay
        float value;
        float steps;
    } cases[] = {
        {"no steps", nullptr, 0.0f, 0.0f},
        {"negative steps", nullptr, 0.0f, -16.0f},
        {"NaN steps", nullptr, 0.0f, NAN},
        {"steps above the top speed", nullptr, 0.0f, 1e6f},
        {"a step of 2^31 rpm", nullptr, 0.0f, 1e-6f},
        {"no bore", "bore", 0.0f, 16.0f},
        {"a negative bore", "bore", -0.098f, 16.0f},
        {"no stroke", "stroke", 0.0f, 16.0f},
        {"a NaN stroke", "stroke", NAN, 16.0f},
        {"a top speed of 2^31 rpm", "stroke", 1e-7f, 16.0f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Instance* dyno = makeDyno();
        if (row.field != nullptr) {
            vm_set_float_field(dyno, row.field, row.value);
        }
        for (const char* name : kFigures) {
            vm_set_float_field(dyno, name, -7.0f);
        }
        for (const char* name : kTables) {
            // The integer 99 goes into the float array as raw bits, and the check below compares
            // the bits again.
            vm_set_array_int(vm_get_instance_field(dyno, name, "[F"), 3, 99);
        }
        // The answer is 0 here just as after a full run, so only the untouched fields show that
        // the model refused.
        EXPECT_EQ(car_dyno_calculate(dyno, row.steps), 0.0f);
        DynoResult result = read_result(dyno);
        for (float figure : result.figures) {
            EXPECT_EQ(figure, -7.0f);
        }
        for (const std::vector<float>& table : result.tables) {
            EXPECT_EQ(std::bit_cast<int32_t>(table[3]), 99);
        }
    }
}

// Numbers that are not finite reach no table: they are written as 0, as are
// speeds past the run's count.
TEST_F(DynoModelTest, TableEntriesThatAreNoPositiveNumberAreWrittenAsZero) {
    // Half a step gives a step of about 16162 rpm, so entries 1 to 15 lie past the count.
    static const struct {
        const char* what;
        const char* field;
        float value;
        float steps;
    } cases[] = {
        {"an endless mixture energy", "mixture_H", INFINITY, 16.0f},
        {"a NaN clearance", "Vmin", NAN, 16.0f},
        {"fewer steps than one", nullptr, 0.0f, 0.5f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Instance* dyno = makeDyno();
        if (row.field != nullptr) {
            vm_set_float_field(dyno, row.field, row.value);
        }
        for (const char* name : kTables) {
            // Read as a float, these bits are a tiny number but not 0, so entry 3 passes only if
            // the run really wrote it.
            vm_set_array_int(vm_get_instance_field(dyno, name, "[F"), 3, 99);
        }
        car_dyno_calculate(dyno, row.steps);
        DynoResult result = read_result(dyno);
        for (const std::vector<float>& table : result.tables) {
            for (float value : table) {
                EXPECT_EQ(value, 0.0f);
            }
        }
    }
}

TEST_F(DynoModelTest, AClassWithoutANitroFieldIsTheMachinesFatalError) {
    Instance* dyno = makeDyno("nitro_H");
    EXPECT_VM_FATAL(car_dyno_calculate(dyno, 16.0f),
                    "!vm_get_float_field: unknown field: LDynoData;/nitro_H");
}

// The dyno as a garage script runs it: the demo's DynoData, made and run by a
// script on the machine, calcDyno registered by the part natives.
class DynoScriptTest : public testing::Test {
public:
    // The package has to lie in the work folder as system.rpk before the resource engine starts,
    // and the machine has to be bootstrapped before the natives are registered on it. TearDown
    // goes the other way round.
    void SetUp() override {
        folder = std::make_unique<WorkFolder>(test_folder_name());
        std::filesystem::copy_file(VARNOK_VEHICLE_SCRIPTS, "system.rpk");
        res_engine.init();
        machine = new JavaMachine;
        machine->bootstrap();
        car_register_part_natives(machine);
    }
    void TearDown() override {
        delete machine;
        res_engine.deinit();
        folder.reset();
    }

    // Dyno.run(bore, stroke, steps): its answer; the object it ran.
    float run(float bore, float stroke, float steps, Instance** dyno) {
        auto* thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
        for (float argument : {bore, stroke, steps}) {
            auto* value = new Value(vm_types.floatType);
            value->setFloat(argument);
            thread->pushValue(value);
        }
        // The argument count goes on the stack last, above the three floats.
        auto* count = new Value(vm_types.intType);
        count->setInt(3);
        thread->pushValue(count);
        Class* dynoClass = machine->lookupClass(nullptr, "Dyno");
        // Stays -1 when the class is missing, the call fails or nothing is returned, so the
        // caller's comparison with 0 catches all three.
        float answer = -1.0f;
        if (dynoClass != nullptr && dynoClass->callStatic(thread, "run") == 0) {
            thread->run(0.0f);
            if (thread->stackCount() > 0) {
                Value* result = thread->popValue();
                answer = result->getFloat();
                delete result;
            }
        }
        thread->stop();
        delete thread;
        // The object is fetched from the static field after the thread is gone; that field, not
        // the stack, is what still refers to it.
        Variable* made = dynoClass != nullptr ? dynoClass->getStatic("made") : nullptr;
        *dyno = made != nullptr ? made->getInstance() : nullptr;
        return answer;
    }

    std::unique_ptr<WorkFolder> folder;
    JavaMachine* machine = nullptr;
};

TEST_F(DynoScriptTest, AScriptsDynoWritesEveryTableAndFigure) {
    Instance* dyno = nullptr;
    // Zeros for bore and stroke do not end up in the object: the loop below still finds 0.098 and
    // 0.10635 there.
    ASSERT_EQ(run(0.0f, 0.0f, 16.0f, &dyno), 0.0f);
    ASSERT_NE(dyno, nullptr);
    // An untouched object holds the model's defaults.
    for (const DynoInput& input : kInputs) {
        EXPECT_EQ(vm_get_float_field(dyno, input.name), input.value) << input.name;
    }
    DynoResult result = read_result(dyno);
    expect_default_engine(result);

    // Twice the stroke: half the top speed, half the step.
    Instance* longer = nullptr;
    ASSERT_EQ(run(0.098f, 0.2127f, 16.0f, &longer), 0.0f);
    ASSERT_NE(longer, nullptr);
    DynoResult halved = read_result(longer);
    // About 4040.6 rpm, so the step is 252.54 and the table speeds count in whole steps of 252.
    float top = 45.0f / (0.2127f / 2.0f) * 9.549296f;
    EXPECT_NEAR(halved.figure("maxRPM"), 0.9f * top, 0.05f);
    EXPECT_NEAR(halved.figure("maxRPM"), result.figure("maxRPM") / 2.0f, 0.05f);
    EXPECT_NEAR(halved.figure("table_stepsize"), top / 16.0f, 0.005f);
    // Its first speeds work against the engine (the model's torque is below 0
    // there): those entries are 0.
    expect_figures_match_tables(halved, static_cast<float>(static_cast<int>(top / 16.0f)), false);
}

} // namespace
