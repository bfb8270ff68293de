// The vertex half of the GL backend's programs: vertex blending over the
// world matrices, read back from the frame.
#include "host/d3d8/GlDevice8.h"
#include "host/d3dx/d3dx_matrix.h"
#include "tests/host/d3d8/D3dTestDevice.h"
#include "tests/host/d3d8/D3dTestDraw.h"

#include <vector>

namespace {

constexpr int SIZE = 64;
constexpr std::uint32_t CLEAR = 0xFF000000u;

D3dMatrix translation(float x) {
    D3dMatrix m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, 0, 1}}};
    return m;
}

// The column of the leftmost lit pixel in the middle row, or -1.
int first_lit(const D3dFrame& frame) {
    for (std::uint32_t x = 0; x < frame.width; ++x) {
        if (frame.at(x, SIZE / 2) != CLEAR) {
            return static_cast<int>(x);
        }
    }
    return -1;
}

class GlVertexTest : public D3dDeviceTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start(false, SIZE));
        // 64 pixels over x from -32 to 32: one pixel a unit.
        D3dMatrix projection;
        d3dx_matrix_ortho_rh(&projection, 64.0f, 64.0f, 0.0f, 10.0f);
        device->setTransform(D3DTS_PROJECTION, &projection);
        device->setRenderState(D3DRS_LIGHTING, 0);
        device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // A quad from x 0 to 4 with the weights given, drawn with the blend.
    template <class Vertex>
    int draw(const std::vector<Vertex>& quad, std::uint32_t fvf, std::uint32_t blend) {
        device->setRenderState(D3DRS_VERTEXBLEND, blend);
        device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CLEAR, 1.0f, 0);
        device->beginScene();
        device->setVertexShader(fvf);
        EXPECT_EQ(device->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(Vertex)),
                  D3D_OK);
        device->endScene();
        D3dFrame frame;
        EXPECT_EQ(device->readBackBuffer(&frame), D3D_OK);
        // Pixel 32 is x = 0.
        return first_lit(frame) - 32;
    }
};

TEST_F(GlVertexTest, WeightsBlendTheWorldMatrices) {
    D3dMatrix plus = translation(10.0f);
    D3dMatrix minus = translation(-10.0f);
    D3dMatrix far = translation(20.0f);
    device->setTransform(d3d_ts_world_matrix(0), &plus);
    device->setTransform(d3d_ts_world_matrix(1), &minus);
    device->setTransform(d3d_ts_world_matrix(2), &far);

    struct One {
        float x, y, z, w0;
        std::uint32_t diffuse;
    };
    // Weight 0.25 toward +10, the rest toward -10: x - 5.
    std::vector<One> one = {{0, 2, -1, 0.25f, 0xFFFFFFFFu},
                            {4, 2, -1, 0.25f, 0xFFFFFFFFu},
                            {0, -2, -1, 0.25f, 0xFFFFFFFFu},
                            {4, -2, -1, 0.25f, 0xFFFFFFFFu}};
    EXPECT_EQ(draw(one, D3DFVF_XYZB1 | D3DFVF_DIFFUSE, D3DVBF_1WEIGHTS), -5);
    // Blending off: world matrix 0 alone.
    EXPECT_EQ(draw(one, D3DFVF_XYZB1 | D3DFVF_DIFFUSE, D3DVBF_DISABLE), 10);

    struct Two {
        float x, y, z, w0, w1;
        std::uint32_t diffuse;
    };
    // 0.5 of +10, 0.25 of -10, 0.25 of +20: x + 7.5 (the quad starts mid-pixel).
    std::vector<Two> two = {{0.5f, 2, -1, 0.5f, 0.25f, 0xFFFFFFFFu},
                            {4.5f, 2, -1, 0.5f, 0.25f, 0xFFFFFFFFu},
                            {0.5f, -2, -1, 0.5f, 0.25f, 0xFFFFFFFFu},
                            {4.5f, -2, -1, 0.5f, 0.25f, 0xFFFFFFFFu}};
    EXPECT_EQ(draw(two, D3DFVF_XYZB2 | D3DFVF_DIFFUSE, D3DVBF_2WEIGHTS), 8);
    // One weight of two in use: 0.5 of +10 and 0.5 of -10.
    EXPECT_EQ(draw(two, D3DFVF_XYZB2 | D3DFVF_DIFFUSE, D3DVBF_1WEIGHTS), 1);
}

} // namespace
