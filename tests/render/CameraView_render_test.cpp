// The view's frame working together on Mesa's OpenGL: a generated block of
// lit boxes of two types under two lights, drawn, read back, and drawn again
// once the still boxes have turned static and merged.

#include "host/d3d8/Direct3DDevice8.h"
#include "render/CameraView.h"
#include "tests/render/SceneTest.h"

#include <cstdlib>

namespace {

class CameraViewFrame : public SceneTest {
protected:
    CameraViewFrame() {
        glBackend = true;
        screenWidth = 320;
        screenHeight = 240;
    }

    // A quad of half size h (render units) facing +z in one colour.
    MeshResource* faceMesh(float red, float green, float blue, float h) {
        MeshResource* record = meshOf({{}}, h * 0.1f);
        MeshSection* section = record->data.mesh->sections[0];
        // The quad replaces the fixture's subset.
        int batch = 0;
        MeshSubset* old = CMS_Nextsubset(section, &batch, nullptr);
        CMS_Removesubset(old);
        MeshMaterial material = rnd_test_material();
        material.flags = 0;
        material.diffuse[0] = red;
        material.diffuse[1] = green;
        material.diffuse[2] = blue;
        section->material = material;
        section->state.compile(material);
        MeshSubset* quad = CMS_Addsubset(section, 4, 6, 0);
        const float corners[4][2] = {{-h, h}, {h, h}, {-h, -h}, {h, -h}};
        int n = 0;
        if (CMS_Firstvertex(quad) != 0) {
            do {
                section->current = {};
                section->current.position[0] = corners[n][0];
                section->current.position[1] = corners[n][1];
                section->current.normal[2] = 1.0f;
                section->current.diffuse = 0xFFFFFFFFu;
                ++n;
            } while (CMS_Nextvertex(quad) != 0);
        }
        const std::uint32_t indices[6] = {0, 2, 1, 1, 2, 3};
        n = 0;
        if (CMS_Firstindex(quad) != 0) {
            do {
                section->currentIndex = indices[n++];
            } while (CMS_Nextindex(quad) != 0);
        }
        CMS_Build(section, 1);
        return record;
    }

    // One frame on a black back buffer; the image read back.
    D3dFrame drawFrame() {
        RenderDriver* device = rnd_system.driver();
        device->beginScene();
        device->clear(true, true, 0xFF000000u);
        frame();
        device->endScene();
        D3dFrame image;
        EXPECT_EQ(device->device()->readBackBuffer(&image), D3D_OK);
        return image;
    }

    // The pixel a world point (render units) projects to.
    static void pixelOf(CameraView* v, const Vector3& world, int* x, int* y) {
        Vector3 device;
        v->project(&device, world);
        *x = static_cast<int>((device.x + 1.0f) * 0.5f * 320.0f);
        *y = static_cast<int>((1.0f - device.y) * 0.5f * 240.0f);
    }
};

TEST_F(CameraViewFrame, ABlockOfLitBoxesDrawsTheSameOnceMerged) {
    ASSERT_NE(cameraView(), nullptr);
    ObjectTypeResource* red = objectType(faceMesh(1.0f, 0.1f, 0.1f, 10.0f));
    ObjectTypeResource* green = objectType(faceMesh(0.1f, 1.0f, 0.1f, 10.0f));
    instanceIn(world, lightType(D3DLIGHT_DIRECTIONAL, {0.0f, 0.0f, -1.0f}), 0.0f, 0.0f, 0.0f);
    LightTypeResource* point = lightType(D3DLIGHT_POINT);
    point->data.light.range = 1000.0f;
    point->data.light.diffuse = {0.2f, 0.2f, 0.2f, 1.0f};
    instanceIn(world, point, 0.0f, 0.0f, 0.0f);
    std::vector<Vector3> centres;
    std::vector<bool> redOnes;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            Vector3 at = {-180.0f + 40.0f * static_cast<float>(column),
                          -80.0f + 40.0f * static_cast<float>(row), -600.0f};
            bool isRed = (row + column) % 2 == 0;
            instanceIn(world, isRed ? red : green, at.x, at.y, at.z);
            centres.push_back(at);
            redOnes.push_back(isRed);
        }
    }
    drawFrame();
    D3dFrame first = drawFrame();
    ASSERT_EQ(first.width, 320u);
    const std::size_t firstDraws = driver()->named("drawSubset").size();

    for (std::size_t n = 0; n < centres.size(); ++n) {
        SCOPED_TRACE(n);
        int x = 0;
        int y = 0;
        pixelOf(view, centres[n], &x, &y);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 320);
        ASSERT_GE(y, 0);
        ASSERT_LT(y, 240);
        std::uint32_t colour =
            first.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        int r = static_cast<int>((colour >> 16) & 0xFF);
        int g = static_cast<int>((colour >> 8) & 0xFF);
        EXPECT_GT(redOnes[n] ? r : g, 150) << std::hex << colour;
        EXPECT_LT(redOnes[n] ? g : r, 100) << std::hex << colour;
        // Between two boxes: the background.
        int bx = 0;
        int by = 0;
        pixelOf(view, Vector3{centres[n].x + 20.0f, centres[n].y + 20.0f, centres[n].z}, &bx, &by);
        if (bx < 320 && by >= 0) {
            EXPECT_EQ(first.at(static_cast<std::uint32_t>(bx), static_cast<std::uint32_t>(by)) &
                          0xFFFFFFu,
                      0u);
        }
    }

    for (int n = 0; n < 40; ++n) {
        drawFrame();
    }
    D3dFrame merged = drawFrame();
    // Two merged groups: one draw each.
    EXPECT_LT(driver()->named("drawSubset").size(), firstDraws);
    EXPECT_EQ(driver()->named("drawSubset").size(), 2u);
    ASSERT_EQ(merged.pixels.size(), first.pixels.size());
    std::size_t differing = 0;
    for (std::size_t p = 0; p < first.pixels.size(); ++p) {
        for (int shift = 0; shift < 24; shift += 8) {
            int d = static_cast<int>((first.pixels[p] >> shift) & 0xFF) -
                    static_cast<int>((merged.pixels[p] >> shift) & 0xFF);
            if (std::abs(d) > 2) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LE(differing, first.pixels.size() / 200);
}

} // namespace
