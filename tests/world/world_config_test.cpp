// The settings read from the Config object's script instance: before the
// object exists, without an instance, the typed reads, and a key the Config
// class does not declare.
#include "host/host_log_sink.h"
#include "tests/script/script_fatal.h"
#include "tests/world/WorldTest.h"
#include "world/world_config.h"

#include <string>

namespace {

void collect(const char* text, void* context) {
    *static_cast<std::string*>(context) += text;
}

class WorldConfig : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_EQ(host_log_set_sink("", collect, &mainLog), 0);
    }
    void TearDown() override {
        host_log_set_sink("", nullptr, nullptr);
        world_game.config.release();
        WorldTest::TearDown();
    }
    // The Config game object, with an instance of the test class Config or
    // without one.
    void makeConfig(bool withInstance) {
        Resource* config = object(typeWith(nullptr));
        if (withInstance) {
            data(config).scriptObject = world_new_script_object(scripts(), "Config");
        }
        world_game.config.bind(config);
    }

    std::string mainLog;
};

TEST_F(WorldConfig, BeforeTheConfigObjectExistsEveryReadIsEmptyAndSilent) {
    EXPECT_EQ(GetConfigDataInt("acceptBuild"), 0);
    EXPECT_EQ(GetConfigDataFloat("fog_near"), 0.0f);
    EXPECT_EQ(GetConfigDataString("version"), nullptr);
    EXPECT_EQ(mainLog, "");
}

TEST_F(WorldConfig, AConfigObjectWithoutItsScriptDataLogsEachRead) {
    makeConfig(false);
    EXPECT_EQ(GetConfigDataInt("acceptBuild"), 0);
    EXPECT_EQ(GetConfigDataFloat("fog_near"), 0.0f);
    EXPECT_EQ(GetConfigDataString("version"), nullptr);
    std::string line = "GetConfigData: Config data not present\n";
    EXPECT_EQ(mainLog, line + line + line);
}

TEST_F(WorldConfig, TheFieldsOfTheConfigInstanceAnswer) {
    makeConfig(true);
    EXPECT_EQ(GetConfigDataInt("acceptBuild"), 197);
    EXPECT_EQ(GetConfigDataFloat("fog_near"), 1.5f);
    EXPECT_STREQ(GetConfigDataString("version"), "v1.22");
    EXPECT_EQ(GetConfigDataString("name"), nullptr);
    EXPECT_EQ(mainLog, "");
}

// Scripts and engine agree on every setting: a key the class lacks ends the
// program.
TEST_F(WorldConfig, AKeyTheConfigClassLacksIsFatal) {
    makeConfig(true);
    EXPECT_VM_FATAL(GetConfigDataInt("shadows"),
                    "!vm_get_int_field: unknown field: LConfig;/shadows");
    EXPECT_VM_FATAL(GetConfigDataFloat("shadow_detail"),
                    "!vm_get_float_field: unknown field: LConfig;/shadow_detail");
}

} // namespace
