// The RenderRef natives on render instances of a run-time camera type,
// through the steps of scripts/Renders.java.
#include "bindings/bind_conventions.h"
#include "platform/Matrix4.h"
#include "resources/CameraTypeResource.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/RenderBindingsTest.h"

#include <string>

namespace {

using RenderNatives = RenderBindingsTest;

// create makes the instance with its root bone; both setMatrix forms place
// bones, a null vector or angles as zeros.
TEST_F(RenderNatives, RenderRefCreateBonesColourAndAnimation) {
    callOn("Renders", "create",
           {intValue(static_cast<int>(parentId)), intValue(static_cast<int>(type.id()))});
    Resource* made = record("render");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, static_cast<std::uint32_t>(UC_IRENDER));
    EXPECT_STREQ(made->alias, "thing");
    RenderInstanceData* data = instance(made);
    ASSERT_NE(data->findBoneByName("bone00"), nullptr);
    const int root = callOn("Renders", "bone", {stringValue("bone00")}).integer;
    EXPECT_EQ(static_cast<std::uint32_t>(root), data->findBoneByName("bone00")->id);
    const int arm = callOn("Renders", "bone", {stringValue("arm")}).integer;
    EXPECT_NE(arm, 0);
    EXPECT_NE(arm, root);

    callOn("Renders", "place", {floatValue(1.0f), floatValue(2.0f), floatValue(3.0f)});
    const Matrix4& placed = data->findBoneByName("bone00")->local;
    EXPECT_FLOAT_EQ(placed.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(placed.m[3][2], 30.0f);
    EXPECT_EQ(placed.m[0][0], 1.0f);
    callOn("Renders", "placeBone", {intValue(arm), floatValue(1.0f)});
    const Matrix4& turned = data->findBoneByName("arm")->local;
    EXPECT_EQ(turned.m[3][0], 0.0f);
    EXPECT_NE(turned.m[0][0], 1.0f);

    callOn("Renders", "colour", {intValue(0x7F102030)});
    EXPECT_EQ(data->colour, 0x7F102030);
    // A camera type has no skeleton to play a clip on.
    EXPECT_EQ(callOn("Renders", "animate").integer, 0);
}

// RenderRef.makeTexture is ResourceRef's: a run-time texture of the file.
TEST_F(RenderNatives, RenderRefMakesTexturesToo) {
    callOn("Renders", "create",
           {intValue(static_cast<int>(parentId)), intValue(static_cast<int>(type.id()))});
    callOn("Renders", "makeTexture",
           {intValue(static_cast<int>(parentId)), stringValue("none.tga")});
    Resource* texture = record("render");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->type, static_cast<std::uint32_t>(UC_TEXTURE));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(texture->dataOffset)),
              "sourcefile none.tga\r\nflags 0\r\n");
}

// What duplicate cannot copy, a game object, is shared.
TEST_F(RenderNatives, DuplicateSharesGameObjects) {
    create(static_cast<int>(parentId));
    Resource* object = objectOf("made");
    callOn("Renders", "duplicate", {intValue(static_cast<int>(object->id))});
    EXPECT_EQ(record("render"), object);
}

} // namespace
