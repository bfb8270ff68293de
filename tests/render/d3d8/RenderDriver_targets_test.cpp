/*
 * Checks which surfaces the driver binds when drawing goes into textures and back to the screen.
 * Each renderIntoTexture call should leave one SetRenderTarget and one ZENABLE line in the record
 * log, which is shared state and so is cleared before each step checked. The screen's own surfaces
 * are noted by name at the start and must come back both on a null target and at the end of a
 * scene.
 */
#include "host/d3d8/Direct3DSurface8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/render/RenderDrawFixtures.h"

namespace {

class TargetsTest : public RndRecordDriverTest {};

TEST_F(TargetsTest, TwoTargetsThenNoneGoBackToTheFirstSavedTarget) {
    make();
    std::unique_ptr<DeviceTexture> one(
        driver->createTexture(32, 32, 1, 0, RND_FORMAT_RENDER_TARGET));
    std::unique_ptr<DeviceTexture> two(
        driver->createTexture(16, 16, 1, 0, RND_FORMAT_RENDER_TARGET));
    std::unique_ptr<DeviceTexture> depth(driver->createTexture(16, 16, 1, 0, RND_FORMAT_DEPTH));
    Direct3DSurface8* back = nullptr;
    Direct3DSurface8* autoDepth = nullptr;
    driver->device()->getRenderTarget(&back);
    driver->device()->getDepthStencilSurface(&autoDepth);
    // Names are copied as strings because the references taken by the two getters are given back
    // just below.
    const std::string backName = back->name();
    const std::string depthName = autoDepth->name();
    back->release();
    autoDepth->release();
    d3d_record_log_clear();
    EXPECT_EQ(driver->renderIntoTexture(one.get(), nullptr), 1);
    EXPECT_EQ(driver->renderIntoTexture(two.get(), depth.get()), 1);
    EXPECT_EQ(driver->renderIntoTexture(nullptr, nullptr), 1);
    std::vector<std::string> targets;
    for (const std::string& line : d3d_record_log_lines()) {
        if (line.rfind("SetRenderTarget(", 0) == 0 ||
            line.rfind("SetRenderState(ZENABLE", 0) == 0) {
            targets.push_back(line);
        }
    }
    // ZENABLE follows the depth argument: 0 for the first target without one, 1 for the second.
    std::vector<std::string> expected = {
        "SetRenderTarget(" + one->d3dTexture->name() + ".Level0, null)",
        "SetRenderState(ZENABLE, 0)",
        "SetRenderTarget(" + two->d3dTexture->name() + ".Level0, " + depth->d3dTexture->name() +
            ".Level0)",
        "SetRenderState(ZENABLE, 1)",
        "SetRenderTarget(" + backName + ", " + depthName + ")",
        "SetRenderState(ZENABLE, 1)",
    };
    EXPECT_EQ(targets, expected);
    // The scene's end switches back too.
    driver->beginScene();
    driver->renderIntoTexture(one.get(), nullptr);
    // Cleared so that front() is the first call endScene itself makes.
    d3d_record_log_clear();
    driver->endScene();
    EXPECT_EQ(d3d_record_log_lines().front(),
              "SetRenderTarget(" + backName + ", " + depthName + ")");
}

} // namespace
