#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "tests/render/RenderTestSupport.h"

#include <cstring>

namespace {

// A driver with a windowed 640 x 480 device of the record backend; the log
// starts empty after creation.
class RecordDriverTest : public testing::Test {
protected:
    void SetUp() override {
        rnd_test_use_record();
        driver = new RenderDriver();
        ASSERT_TRUE(driver->createDevice(640, 480, 16, true));
        d3d_record_log_clear();
    }
    void TearDown() override { delete driver; }

    RenderDriver* driver = nullptr;
};

TEST_F(RecordDriverTest, ClearWritesDepthJustShortOfOneAndClearAllBuffersBlackensEveryBuffer) {
    float depth = 0.99999f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &depth, sizeof(bits));
    EXPECT_EQ(bits, 0x3F7FFF58u);

    driver->clear(true, true, 0xFF0000FFu);
    driver->clear(false, true, 0xFF123456u);
    driver->clearAllBuffers();
    std::vector<std::string> expected = {
        "Clear(TARGET|ZBUFFER, 0xFF0000FF, 0.99999, 0)",
        "Clear(ZBUFFER, 0xFF123456, 0.99999, 0)",
        "Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)",
        "Present()",
        "Clear(TARGET, 0xFF000000, 1, 0)",
        "Present()",
        "Clear(TARGET, 0xFF000000, 1, 0)",
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);
}

TEST_F(RecordDriverTest, ReleaseAllOnceOnlyAndNoDeviceCallsAfterIt) {
    driver->releaseAll();
    std::vector<std::string> released = d3d_record_log_lines();
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(released.back(), "Direct3D8.Release()");
    EXPECT_EQ(driver->device(), nullptr);
    EXPECT_EQ(rnd_device, nullptr);

    d3d_record_log_clear();
    driver->releaseAll();
    EXPECT_FALSE(driver->createDevice(640, 480, 16, true));
    // Without a device every operation that would reach it does nothing.
    driver->clear(true, true, 0);
    driver->clearAllBuffers();
    driver->present();
    driver->beginScene();
    driver->endScene();
    driver->setViewport({0, 0, 10, 10});
    EXPECT_TRUE(d3d_record_log_lines().empty());
}

TEST_F(RecordDriverTest, ALostDevicePrintsAndFramesGoOn) {
    d3d_record_answers().presentResult = D3DERR_DEVICELOST;
    testing::internal::CaptureStdout();
    driver->present();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Device Lost\n");
    EXPECT_TRUE(driver->deviceLost());

    d3d_record_log_clear();
    driver->beginScene();
    driver->endScene();
    testing::internal::CaptureStdout();
    driver->present();
    testing::internal::GetCapturedStdout();
    std::vector<std::string> expected = {"BeginScene()", "EndScene()", "Present()"};
    EXPECT_EQ(d3d_record_log_lines(), expected);
}

TEST_F(RecordDriverTest, PerspectiveAspectZeroTakesTheViewportShape) {
    driver->setPerspective(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(driver->fieldOfView(), 0.5f);
    EXPECT_EQ(driver->aspect(), 640.0f / 480.0f);
    driver->setPerspective(0.5f, 2.0f);
    EXPECT_EQ(driver->aspect(), 2.0f);
}

TEST_F(RecordDriverTest, ViewportIsStoredAndSetWithTheFullDepthRange) {
    driver->setViewport({320, 240, 320, 240});
    EXPECT_EQ(d3d_record_log_lines(),
              std::vector<std::string>{"SetViewport(320, 240, 320, 240, 0, 1)"});
    EXPECT_EQ(driver->viewport().x, 320);
    int width = 0;
    int height = 0;
    driver->getScreenSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(RecordDriverTest, ARefusedViewportIsAFailureReport) {
    testing::internal::CaptureStderr();
    driver->setViewport({600, 0, 100, 100});
    std::vector<std::string> boxes = rnd_test_split_lines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(boxes, std::vector<std::string>{"Varnok: D3DERR_INVALIDCALL"});
    EXPECT_EQ(driver->device(), nullptr);
    EXPECT_EQ(win32_is_window(driver->window()), 0);
}

TEST(RenderDriver, VideoMemoryAnswersLocalThenNonLocal) {
    rnd_test_use_record();
    RenderDriver driver;
    std::uint32_t nonLocal = 1;
    std::uint32_t local = 2;
    EXPECT_TRUE(driver.getVideoMemory(&nonLocal, &local));
    EXPECT_EQ(local, 64u << 20);
    EXPECT_EQ(nonLocal, 128u << 20);

    // Without the memory query: true, outputs untouched.
    d3d_record_answers().directDrawResult = D3D_E_FAIL;
    nonLocal = 1;
    local = 2;
    EXPECT_TRUE(driver.getVideoMemory(&nonLocal, &local));
    EXPECT_EQ(nonLocal, 1u);
    EXPECT_EQ(local, 2u);
}

TEST(RenderDriver, FixedAnswersOfTheReservedSlots) {
    rnd_test_use_record();
    RenderDriver driver;
    Matrix4 projection = {};
    EXPECT_TRUE(driver.sphereInProjection(1.0f, 2.0f, 3.0f, -1.0f, projection));
    EXPECT_TRUE(driver.reserved68(0, 0, 0));
    EXPECT_EQ(driver.reserved76(), -1);
    EXPECT_EQ(driver.reserved77(), -1);
    EXPECT_EQ(driver.reserved78(), -1);
    EXPECT_EQ(driver.reserved79(), -1);
    EXPECT_EQ(driver.reserved80(), -1);
    EXPECT_EQ(driver.createShadowTexture(512), nullptr);
}

TEST(RenderDriver, DestructionClearsTheProcessPointers) {
    rnd_test_use_record();
    RenderDriver* driver = new RenderDriver();
    EXPECT_EQ(rnd_driver, driver);
    ASSERT_TRUE(driver->createDevice(640, 480, 16, true));
    EXPECT_EQ(rnd_device, driver->device());
    delete driver;
    EXPECT_EQ(rnd_driver, nullptr);
    EXPECT_EQ(rnd_device, nullptr);
}

} // namespace
