/*
 * Drives a RenderDriverHost and checks what reaches the driver or the recorded Direct3D log. The
 * fixture gives each test a host with a created device and an empty log. The fog test instead
 * swaps the driver factory, so that the host builds a driver which notes its calls.
 */
#include "render/d3d8/RenderDriverHost.h"

#include "render/RenderFog.h"
#include "tests/render/RenderTestSupport.h"

namespace {

// A driver that notes the fog it is handed.
class FogDriver : public RenderDriver {
public:
    void setFog(const RenderDriverFog& fog) override {
        ++fogs;
        last = fog;
    }
    int fogs = 0;
    RenderDriverFog last = {};
};

RenderDriver* make_fog_driver() {
    return new FogDriver();
}

class RenderDriverHostTest : public testing::Test {
protected:
    void SetUp() override {
        rnd_test_use_record();
        host = new RenderDriverHost();
        ASSERT_TRUE(host->createDevice(640, 480, 16, true));
        // Drops the lines of device creation, so tests can compare the whole log.
        d3d_record_log_clear();
    }
    void TearDown() override {
        delete host;
        rnd_driver_factory = standard;
    }

    RenderDriver* (*standard)() = rnd_driver_factory;
    RenderDriverHost* host = nullptr;
};

TEST_F(RenderDriverHostTest, ClearFlagsPickDepthAndTargetInOpaqueBlue) {
    // Bit 0 clears depth and bit 1 the target; with neither set no Clear call is made at all.
    static const struct {
        std::uint32_t flags;
        std::vector<std::string> lines;
    } rows[] = {
        {0, {}},
        {1, {"Clear(ZBUFFER, 0xFF0000FF, 0.99999, 0)"}},
        {2, {"Clear(TARGET, 0xFF0000FF, 0.99999, 0)"}},
        {3, {"Clear(TARGET|ZBUFFER, 0xFF0000FF, 0.99999, 0)"}},
    };
    for (const auto& row : rows) {
        d3d_record_log_clear();
        host->clear(row.flags);
        EXPECT_EQ(d3d_record_log_lines(), row.lines) << row.flags;
    }
}

TEST_F(RenderDriverHostTest, FieldOfViewInDegreesBecomesTheHalfAngle) {
    host->setFieldOfView(90.0f, 1.0f);
    // 90 degrees is pi / 2, and the driver is given half of it, pi / 4 or 0.7853982. The
    // projection halves that once more.
    EXPECT_EQ(host->driver()->fieldOfView(), 0.7853982f);
    EXPECT_EQ(host->driver()->aspect(), 1.0f);
    // The projection's y scale is cot(pi / 8).
    EXPECT_FLOAT_EQ(host->getProjectionMatrix()->m[1][1], 2.4142134f);
}

TEST_F(RenderDriverHostTest, SceneEndIsFollowedByThePresent) {
    host->beginScene();
    host->endSceneAndPresent();
    std::vector<std::string> expected = rnd_test_scene_lines({"EndScene()", "Present()"});
    EXPECT_EQ(d3d_record_log_lines(), expected);
    // Release drops the device but leaves the driver object in place to be asked.
    host->release();
    EXPECT_EQ(host->driver()->device(), nullptr);
}

TEST(RenderDriverHost, FogReachesTheDriverOnlyWhenAsked) {
    RenderDriver* (*standard)() = rnd_driver_factory;
    rnd_test_use_record();
    rnd_driver_factory = make_fog_driver;
    RenderDriverHost host;
    // The host has built its driver by now, so the factory can go back at once. The cast below
    // holds because that driver came from make_fog_driver.
    rnd_driver_factory = standard;
    FogDriver* driver = static_cast<FogDriver*>(host.driver());
    host.setFog(nullptr);
    // Neither a null fog nor one without RND_FOG_APPLY is passed on, even with its second field at
    // 1.
    RenderFog off = {0, 1, 10.0f, 20.0f, 0xFF808080u};
    host.setFog(&off);
    EXPECT_EQ(driver->fogs, 0);
    RenderFog on = {RND_FOG_APPLY, 1, 10.0f, 20.0f, 0xFF808080u};
    host.setFog(&on);
    ASSERT_EQ(driver->fogs, 1);
    EXPECT_EQ(driver->last.enable, 1);
    EXPECT_EQ(driver->last.start, 10.0f);
    EXPECT_EQ(driver->last.end, 20.0f);
    EXPECT_EQ(driver->last.colour, 0xFF808080u);
}

} // namespace
