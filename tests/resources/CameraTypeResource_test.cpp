/*
 * Checks how a camera type's data is built up in layers: built-in defaults, then the system fog,
 * then whatever keys the description names. The fixture installs a systemFog hook with
 * recognisable values, so a field left out of a description can be traced back to it. Descriptions
 * reach the record either as text or from a package, and the tests then read the resulting data.
 */
#include "resources/CameraTypeResource.h"

#include "tests/resources/SimpleTypeTestEngine.h"

namespace {

class CameraTest : public SimpleTypeTest {
protected:
    void SetUp() override {
        SimpleTypeTest::SetUp();
        // The hook has to be in place before a test makes its record, because the fog is taken at
        // creation.
        res_services.systemFog = [](ResourceFog* fog) {
            fog->start = 50.0f;
            fog->end = 400.0f;
            fog->colour = 0xFF808080u;
        };
    }
};

TEST_F(CameraTest, DefaultsAndTheSystemFogAtCreation) {
    Resource* record = described(UC_TRCAMERA, "");
    res_services.systemFog = nullptr; // later changes do not reach it
    auto* data = static_cast<CameraTypeData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->aspect, 0.75f);
    EXPECT_EQ(data->aov, 90.0f);
    EXPECT_EQ(data->nearPlane, 1.0f);
    EXPECT_EQ(data->farPlane, 100.0f);
    EXPECT_EQ(data->fogStart, 50.0f);
    EXPECT_EQ(data->fogEnd, 400.0f);
    EXPECT_EQ(data->fogEnable, 1.0f);
    EXPECT_EQ(data->fogColour, 0xFF808080u);
    EXPECT_EQ(data->occlusion, 0);
    EXPECT_EQ(data->lodBias, 0.2f);
    EXPECT_EQ(data->lodAmp, 2.0f);
}

TEST_F(CameraTest, ReadsEveryKey) {
    Resource* record = nullptr;
    // LOD_AMP shows that keys match whatever their case, and the unknown key fov is passed over
    // without failing the load.
    CameraTypeData* data = loaded<CameraTypeData>(
        UC_TRCAMERA,
        "aspect 1.5\r\naov 60\r\nnear 0.5\r\nfar 2000\r\nfog_start 10\r\nfog_end 20\r\n"
        "fog_enable 0\r\nocclusion 1\r\nlod_bias 0.5\r\nLOD_AMP 4\r\nfov 3\r\n",
        &record);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(data->aspect, 1.5f);
    EXPECT_EQ(data->aov, 60.0f);
    EXPECT_EQ(data->nearPlane, 0.5f);
    EXPECT_EQ(data->farPlane, 2000.0f);
    EXPECT_EQ(data->fogStart, 10.0f);
    EXPECT_EQ(data->fogEnd, 20.0f);
    EXPECT_EQ(data->fogEnable, 0.0f);
    EXPECT_EQ(data->occlusion, 1);
    EXPECT_EQ(data->lodBias, 0.5f);
    EXPECT_EQ(data->lodAmp, 4.0f);
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_EQ(record->detail, 0.0f);
}

TEST_F(CameraTest, FogColourIsClampedScaledAndTruncated) {
    struct Row {
        const char* line;
        uint32_t colour;
    };
    // The line gives red, green, blue, alpha, while the packed value has alpha in the top byte,
    // then red, green, blue. In the first row 2.0 clamps to 1 and gives FF, and 0.5 * 255 = 127.5
    // truncates to 7F. In the third, 0.999 * 255 = 254.7 gives FE, not FF.
    static const Row kRows[] = {
        {"fog_color 2.0 0.5 0.0 1.0", 0xFFFF7F00u},
        {"fog_color 0 0 1 0\r\n", 0x000000FFu},
        {"fog_color -1 1 0.999 0.5", 0x7F00FFFEu},
        {"fog_color 0 0", 0xFF000080u}, // the rest keep the system fog's
    };
    for (const Row& row : kRows) {
        CameraTypeData* data = loaded<CameraTypeData>(UC_TRCAMERA, row.line);
        EXPECT_EQ(data->fogColour, row.colour) << row.line;
    }
    // Full intensity must give exactly 255 per channel; 256 would spill into the neighbouring
    // byte.
    EXPECT_EQ(res_pack_colour(1.0f, 1.0f, 1.0f, 1.0f), 0xFFFFFFFFu);
}

// From a package, the description without a final NUL or LF: its last line
// reads "aov 6", not the "aov 60" that the next block's first byte would make.
TEST_F(CameraTest, PackageDescriptionIsReadUpToItsLength) {
    Resource* record = packaged(5);
    ASSERT_NE(record, nullptr);
    auto* data = static_cast<CameraTypeData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(data->fogColour, 0xFFFF7F00u);
    EXPECT_EQ(data->aov, 6.0f);
    // The description sets no fog start, so the hook's 50 remains.
    EXPECT_EQ(data->fogStart, 50.0f);
}

} // namespace
