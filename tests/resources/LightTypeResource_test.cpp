/*
 * Checks how light types are read from text into a Direct3D light description, starting from
 * defaults that stay in force for whatever the text leaves out. The text comes either from a
 * string given to loaded or from a package entry, where the stored length alone marks its end.
 * Colours are compared through one helper in alpha, red, green, blue order.
 */
#include "resources/LightTypeResource.h"

#include "tests/resources/SimpleTypeTestEngine.h"

namespace {

// The order of the arguments is that of the text: "diffuse 0.5 1 0 0" means alpha 0.5, red 1,
// green 0 and blue 0.
void expect_colour(const D3dColorValue& colour, float a, float r, float g, float b) {
    EXPECT_EQ(colour.a, a);
    EXPECT_EQ(colour.r, r);
    EXPECT_EQ(colour.g, g);
    EXPECT_EQ(colour.b, b);
}

} // namespace

TEST_F(SimpleTypeTest, LightTypeDefaults) {
    const LightTypeData data;
    EXPECT_EQ(data.light.type, 0u);
    // Alpha starts at 0 although the colour is white, so a line that gives no values leaves alpha
    // at 0 and not at 1.
    expect_colour(data.light.diffuse, 0.0f, 1.0f, 1.0f, 1.0f);
    expect_colour(data.light.specular, 0.0f, 1.0f, 1.0f, 1.0f);
    expect_colour(data.light.ambient, 0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(data.light.attenuation0, 1.0f);
    EXPECT_EQ(data.light.attenuation1, 0.0f);
    EXPECT_EQ(data.light.attenuation2, 0.0f);
    EXPECT_EQ(data.light.range, 0.0f);
    EXPECT_EQ(data.light.position.x, 0.0f);
}

TEST_F(SimpleTypeTest, LightTypeKindsAndFields) {
    struct Row {
        const char* text;
        uint32_t type;
    };
    // Case does not matter and the last line needs no line end, as "Point" shows. An unknown kind
    // leaves the default 0.
    static const Row kKinds[] = {
        {"type spot\r\n", 2},
        {"type Point", 1},
        {"type directional\r\n", 3},
        {"type torch\r\n", 0},
    };
    for (const Row& row : kKinds) {
        LightTypeData* data = loaded<LightTypeData>(UC_TRLIGHT, row.text);
        ASSERT_NE(data, nullptr) << row.text;
        EXPECT_EQ(data->light.type, row.type) << row.text;
        expect_colour(data->light.diffuse, 0.0f, 1.0f, 1.0f, 1.0f);
    }

    Resource* record = nullptr;
    // The lines set each field to a value other than its default, so a line that was not read
    // shows up. Ambient is left out on purpose and must keep its default.
    LightTypeData* data = loaded<LightTypeData>(
        UC_TRLIGHT,
        "diffuse 0.5 1 0 0\r\nspecular 1 0.25\r\nposition 1 2 3\r\ndirection 0 -1 0\r\n"
        "range 50\r\nfalloff 2\r\ntheta 0.5\r\nphi 1\r\nattenuation 0 0.5 0.25\r\n",
        &record);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(record->detail, 1.0f);
    expect_colour(data->light.diffuse, 0.5f, 1.0f, 0.0f, 0.0f);
    expect_colour(data->light.specular, 1.0f, 0.25f, 1.0f, 1.0f); // the rest stay
    expect_colour(data->light.ambient, 0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(data->light.position.y, 2.0f);
    EXPECT_EQ(data->light.direction.y, -1.0f);
    EXPECT_EQ(data->light.range, 50.0f);
    EXPECT_EQ(data->light.falloff, 2.0f);
    EXPECT_EQ(data->light.theta, 0.5f);
    EXPECT_EQ(data->light.phi, 1.0f);
    EXPECT_EQ(data->light.attenuation0, 0.0f);
    EXPECT_EQ(data->light.attenuation1, 0.5f);
    EXPECT_EQ(data->light.attenuation2, 0.25f);
    EXPECT_EQ(record->unload(0), 0);
    EXPECT_FALSE(record->isLoaded());
}

// From a package, the description without a final NUL or LF.
TEST_F(SimpleTypeTest, PackageLightTypeIsReadUpToItsLength) {
    Resource* record = packaged(6);
    ASSERT_NE(record, nullptr);
    // Acquiring the data is what loads the record here, at the requested detail of 1.0, so the
    // pointer and the detail can be checked only after this call.
    auto* data = static_cast<LightTypeData*>(record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(data->light.type, 2u);
    expect_colour(data->light.diffuse, 0.5f, 1.0f, 0.0f, 0.0f);
    expect_colour(data->light.specular, 0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(data->light.range, 4.0f);
}
