// The Text and MouseCursor natives, through the steps of
// scripts/Renders.java and scripts/Games.java.
#include "bindings/bind_conventions.h"
#include "platform/Matrix4.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "resources/CameraTypeResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/RenderBindingsTest.h"
#include "tests/render/MeshTestSupport.h"

#include <string>

namespace {

using RenderNatives = RenderBindingsTest;

// update shows a copy of the "text" field (empty for null), so the String
// may go; colour and alignment go to the instance; a non-text type and a
// null text measure 0.
TEST_F(RenderNatives, TextShowsItsFieldAndMeasuresNothingWithoutAFont) {
    callOn("Renders", "text",
           {intValue(static_cast<int>(parentId)),
            objectValue(callOn("Renders", "ref", {intValue(static_cast<int>(type.id()))}).object,
                        "LResourceRef;")});
    Instance* text = field("text");
    Resource* made = vm_get_resref_field(text, "renderinst")->getResource();
    ASSERT_NE(made, nullptr);
    RenderInstanceData* data = instance(made);
    EXPECT_STREQ(data->text, "");
    EXPECT_EQ(data->textColour, 0xFFFFFFFFu);
    EXPECT_EQ(data->textFlags, 2u);
    EXPECT_FLOAT_EQ(data->findBoneByName("bone00")->local.m[3][0], 2.5f);

    callOn("Renders", "show", {stringValue("lap 1")});
    EXPECT_STREQ(data->text, "lap 1");
    EXPECT_NE(data->text, machine->stringText(vm_get_instance_field(text, "text", "LString;")));
    callOn("Renders", "show", {stringValue(nullptr)});
    EXPECT_STREQ(data->text, "");
    callOn("Renders", "look", {intValue(0x80FF0000), intValue(2)});
    EXPECT_EQ(data->textColour, 0x80FF0000u);
    EXPECT_EQ(data->textAlignment, 2);

    Instance* typeRef = callOn("Renders", "ref", {intValue(static_cast<int>(type.id()))}).object;
    EXPECT_EQ(
        callOn("Renders", "textWidth", {stringValue("abc"), objectValue(typeRef, "LResourceRef;")})
            .real,
        0.0f);
    EXPECT_EQ(callOn("Renders", "textWidth",
                     {stringValue(nullptr), objectValue(typeRef, "LResourceRef;")})
                  .real,
              0.0f);
}

// The cursor object's getInfo 59 and 2 through a vector of the call; a
// "cursor" that names no object ends the program.
TEST_F(RenderNatives, MouseCursorAsksItsCursorObject) {
    create(static_cast<int>(parentId));
    static const struct {
        const char* step;
        float x, y, z;
    } kRows[] = {{"picked", 7.0f, 8.0f, 9.0f}, {"cursor", 1.0f, 2.0f, 3.0f}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.step);
        Answer answer = callOn("Games", row.step);
        ASSERT_NE(answer.object, nullptr);
        EXPECT_EQ(vm_get_float_field(answer.object, "x"), row.x);
        EXPECT_EQ(vm_get_float_field(answer.object, "y"), row.y);
        EXPECT_EQ(vm_get_float_field(answer.object, "z"), row.z);
    }
}

// Text.getWidthPixels on the text types of the generated mixed city block
// (tests/fixtures/make_city_block.py --mixed: entry 20 a font of 8-unit
// cells, entry 21 one of 16), their meshes read from the working folder:
// each glyph advances by its cell (given in centimetres, a tenth of it in
// the mesh's decimetres), and a spacing of one follows it.
TEST_F(RenderNatives, TextWidthMeasuresWithTheTypesFont) {
    const std::string made = std::string(VARNOK_FIXTURE_DIR) + "/block_mixed/";
    for (const char* name : {"block.rpk", "fonta.msh", "fontb.msh"}) {
        ASSERT_EQ(sys_file_copy((made + name).c_str(), name), 0) << name;
    }
    static const struct {
        int entry;
        const char* text;
        float width;
    } kRows[] = {{20, "abc", 3 * (0.8f + 1.0f)}, {21, "abc", 3 * (1.6f + 1.0f)}, {21, "", 0.0f}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.entry);
        const int id = static_cast<int>(res_engine.idInPackage("block.rpk", row.entry));
        ResourceRef font;
        font.setId(static_cast<std::uint32_t>(id));
        Instance* typeRef = callOn("Renders", "ref", {intValue(id)}).object;
        // The type and its mesh arrive through the asynchronous reader.
        float width = 0.0f;
        for (int n = 0; n < 2000; ++n) {
            if (font.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f) != nullptr &&
                static_cast<ObjectTypeData*>(font.getResource()->getData(1.0f))
                        ->mesh.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f) != nullptr) {
                width = callOn("Renders", "textWidth",
                               {stringValue(row.text), objectValue(typeRef, "LResourceRef;")})
                            .real;
                if (width > 0.0f || row.text[0] == 0) {
                    break;
                }
            }
            res_engine.processLoads();
            res_engine.processUpdates();
            rnd_test_wait_for_jobs();
            sys_sleep(1.0f);
        }
        EXPECT_FLOAT_EQ(width, row.width);
    }
}

} // namespace
