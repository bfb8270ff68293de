/*
 * Checks that a camera type record built from plain numbers stores converted values, takes its fog
 * from the system's fog callback and is loaded from the start. The fixture installs a callback
 * with fixed fog values after the base set-up. The tests then create one record under the engine's
 * root and one under another record.
 */
#include "resources/CameraTypeResource.h"
#include "resources/res_create.h"
#include "tests/resources/SimpleTypeTestEngine.h"

namespace {

class CreateCameraType : public SimpleTypeTest {
protected:
    void SetUp() override {
        SimpleTypeTest::SetUp();
        res_services.systemFog = [](ResourceFog* fog) {
            fog->start = 50.0f;
            fog->end = 400.0f;
            fog->colour = 0xFF808080u;
        };
    }
};

TEST_F(CreateCameraType, ConvertsRatioAndPlanesAndKeepsTheOtherDefaults) {
    ResourceRef parent;
    parent.bind(res_engine.root());
    // The ratio is stored inverted, 1 / 2.0 = 0.5, and the planes are multiplied by ten: 0.5
    // becomes 5 and 300 becomes 3000. The angle and the level-of-detail values stay as given.
    Resource* record = res_create_camera_type(parent, 2.0f, 60.0f, 0.5f, 300.0f, 0.4f, 3.0f, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, UC_TRCAMERA);
    EXPECT_EQ(record->flags, RIF_PARENTCOMPATIBLE);
    EXPECT_STREQ(record->alias, "_rendertype_camera");
    EXPECT_TRUE(res_is_runtime_id(record->id));
    EXPECT_EQ(record->parentRecord(), res_engine.root());
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 1.0f);
    // An acquire finds it loaded and does not read the values again.
    auto* data = static_cast<CameraTypeData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_EQ(data, &static_cast<CameraTypeResource*>(record)->data);
    EXPECT_EQ(data->aspect, 0.5f);
    EXPECT_EQ(data->aov, 60.0f);
    EXPECT_EQ(data->nearPlane, 5.0f);
    EXPECT_EQ(data->farPlane, 3000.0f);
    EXPECT_EQ(data->lodBias, 0.4f);
    EXPECT_EQ(data->lodAmp, 3.0f);
    EXPECT_EQ(data->occlusion, 1);
    EXPECT_EQ(data->fogStart, 50.0f);
    EXPECT_EQ(data->fogEnd, 400.0f);
    EXPECT_EQ(data->fogEnable, 1.0f);
    EXPECT_EQ(data->fogColour, 0xFF808080u);
}

TEST_F(CreateCameraType, GoesUnderTheParentsTarget) {
    Resource* parent = described(UC_SOUNDMIXER, "");
    ResourceRef handle;
    handle.bind(parent);
    Resource* record = res_create_camera_type(handle, 1.0f, 90.0f, 1.0f, 100.0f, 0.2f, 2.0f, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->parentRecord(), parent);
}

} // namespace
