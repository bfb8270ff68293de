// One frame of 1000 draws of a lit, textured 12-triangle cube, each with a
// new world matrix, into a 64 x 64 back buffer on Mesa's software rasteriser:
// through our Direct3D 8 layer (the driver's matrices and lights, the GL
// backend's generated vertex pipeline) beside the same draws through Mesa's
// own fixed-function pipeline in a compatibility context. Each frame ends
// with a read-back of the 64 x 64 pixels, so the GL work is inside it.
// Printed after the run: the ratio of the mean frame times, and the programs
// our cache built.
#include "bench/bench_frames.h"
#include "bench/bench_gl_peer.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/GlDevice8.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/VertexBuffer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr int kDraws = 1000;

// The field order and the 32-byte size are repeated elsewhere: in the vertex format code and the
// stride of 32 in OurScene, and in the byte offsets 12 and 24 in FixedFunction. A change here has
// to be followed there.
struct CubeVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct Cube {
    std::vector<CubeVertex> vertices;
    std::vector<std::uint16_t> indices;
};

Cube make_cube() {
    Cube cube;
    // A face is three rows: its normal, which is also its centre, then its right axis and its up
    // axis. Right cross up gives the normal in all six, and the winding of the indices below
    // depends on that.
    const float faces[6][3][3] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // A corner is a step along right, a step along up, then u and v. Corner 0 of the first face is
    // (0,0,1) - (1,0,0) + (0,1,0) = (-1,1,1) with texture coordinates (0,0).
    const float corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}};
    for (const auto& f : faces) {
        auto first = static_cast<std::uint16_t>(cube.vertices.size());
        for (const auto& c : corners) {
            CubeVertex v;
            v.x = f[0][0] + c[0] * f[1][0] + c[1] * f[2][0];
            v.y = f[0][1] + c[0] * f[1][1] + c[1] * f[2][1];
            v.z = f[0][2] + c[0] * f[1][2] + c[1] * f[2][2];
            v.nx = f[0][0];
            v.ny = f[0][1];
            v.nz = f[0][2];
            v.u = c[2];
            v.v = c[3];
            cube.vertices.push_back(v);
        }
        // Corners 0, 2, 1 are top left, bottom left, top right, so both triangles run
        // counter-clockwise seen from outside, the side that both scenes keep when culling. The
        // second face, with first = 4, gives 4, 6, 5, 5, 6, 7.
        for (std::uint16_t n : {0, 2, 1, 1, 2, 3}) {
            cube.indices.push_back(static_cast<std::uint16_t>(first + n));
        }
    }
    return cube;
}

// The world matrix of draw n: a turn about y and a step along x, row-vector
// form (GL's column-major memory of the column-vector form).
glm::mat4 world_of(int n) {
    float angle = 0.001f * static_cast<float>(n);
    glm::mat4 m = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0));
    // Set after the rotation, so the cube turns about its own centre and then shifts by at most
    // 0.006. The matrix must stay free of scale: the fixed-function peer lights with the normals
    // as they come, without GL_NORMALIZE.
    m[3][0] = 0.001f * static_cast<float>(n % 7);
    return m;
}

const std::uint32_t kTexels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

// Mean frame times in seconds, which main multiplies by 1e3 to print milliseconds. Zero stands for
// a benchmark that gave no result, and main then prints no ratio.
double oursFrame = 0.0;
double peerFrame = 0.0;
int programs = 0;

// Ours: the driver and its GL device.
struct OurScene {
    // Declared first and so destroyed last: when start fails and stop is not called, the buffers
    // and the texture still go before the driver.
    std::unique_ptr<RenderDriver> driver;
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<IndexBuffer> indices;
    std::unique_ptr<DeviceTexture> texture;

    bool start(const Cube& cube) {
        // The backend is named in the environment before the driver is made, replacing a value set
        // in the shell. The cast to GlDevice8 in run depends on this choice.
        setenv("VARNOK_D3D", "gl", 1);
        driver = std::make_unique<RenderDriver>();
        if (!driver->createDevice(kSize, kSize, 32, true)) {
            return false;
        }
        const std::uint32_t fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
        vertices = std::make_unique<VertexBuffer>(24, fvf, 0);
        void* data = nullptr;
        vertices->lock(0, 0, &data, 0);
        std::memcpy(data, cube.vertices.data(), cube.vertices.size() * sizeof(CubeVertex));
        vertices->unlock();
        indices = std::make_unique<IndexBuffer>(12, 0);
        indices->lock(0, 0, &data, 0);
        std::memcpy(data, cube.indices.data(), cube.indices.size() * 2);
        indices->unlock();
        texture.reset(driver->createTexture(2, 2, 1, 0, RND_FORMAT_32_ALPHA));
        texture->loadLevelA8R8G8B8(0, kTexels);
        Matrix4 view = {};
        view.m[0][0] = view.m[1][1] = view.m[2][2] = view.m[3][3] = 1.0f;
        // In row-vector form the translation sits in row 3. The cube ends up 5 units down the
        // negative z axis, the same view as the peer's glm::translate.
        view.m[3][2] = -5.0f;
        driver->setViewMatrix(view, nullptr);
        driver->setNearPlane(1.0f);
        driver->setFarPlane(100.0f);
        driver->setPerspective(0.8f, 0.0f);
        D3dLight8 light = {};
        light.type = D3DLIGHT_DIRECTIONAL;
        light.diffuse = {1, 1, 1, 1};
        light.direction = {0, -0.6f, -0.8f};
        driver->setLight(0, &light);
        driver->enableLight(0, 1);
        Direct3DDevice8* device = driver->device();
        // Drops clockwise triangles and keeps the counter-clockwise ones from make_cube. This
        // state goes straight to the device and frame does not set it again, so the bindings made
        // here have to last through all the frames.
        device->setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        device->setTexture(0, texture->d3dTexture);
        device->setVertexShader(fvf);
        device->setStreamSource(0, vertices->d3dBuffer, 32);
        device->setIndices(indices->d3dBuffer, 0);
        return true;
    }

    void frame() {
        Direct3DDevice8* device = driver->device();
        driver->beginScene();
        driver->clear(true, true, 0xFF203040u);
        for (int n = 0; n < kDraws; ++n) {
            glm::mat4 world = world_of(n);
            Matrix4 matrix;
            // The 16 floats are copied without a transpose: glm's column 3 and Direct3D's row 3
            // are the same place in memory, floats 12 to 15.
            std::memcpy(matrix.m, glm::value_ptr(world), sizeof(matrix.m));
            driver->setWorldMatrix(matrix);
            device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 24, 0, 12);
        }
        driver->endScene();
        driver->present();
        // The read-back needs finished pixels, so the timed frame has to wait for the rasteriser;
        // without it, draws could still be queued when the clock stops.
        D3dFrame read;
        device->readBackBuffer(&read);
        benchmark::DoNotOptimize(read.pixels.data());
    }

    void stop() {
        Direct3DDevice8* device = driver->device();
        // The bindings are cleared first, so the device no longer refers to the objects released
        // next, and the driver goes last. It is dereferenced here, so stop may be called only
        // after start has returned true.
        device->setTexture(0, nullptr);
        device->setStreamSource(0, nullptr, 0);
        device->setIndices(nullptr, 0);
        texture.reset();
        indices.reset();
        vertices.reset();
        driver.reset();
    }
};

// The peer: the same draws through the fixed-function pipeline.
struct FixedFunction {
// One list of entry points, expanded twice: into members here and into loads in start. Inside the
// struct these members hide global functions of the same name, so a new GL call below needs an
// entry here.
#define PEER_FUNCTIONS(X)                                                                          \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))                                          \
    X(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                    \
    X(void, glClear, (GLbitfield))                                                                 \
    X(void, glEnable, (GLenum))                                                                    \
    X(void, glMatrixMode, (GLenum))                                                                \
    X(void, glLoadMatrixf, (const GLfloat*))                                                       \
    X(void, glLightfv, (GLenum, GLenum, const GLfloat*))                                           \
    X(void, glLightModelfv, (GLenum, const GLfloat*))                                              \
    X(void, glMaterialfv, (GLenum, GLenum, const GLfloat*))                                        \
    X(void, glGenTextures, (GLsizei, GLuint*))                                                     \
    X(void, glBindTexture, (GLenum, GLuint))                                                       \
    X(void, glTexImage2D,                                                                          \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))                \
    X(void, glTexParameteri, (GLenum, GLenum, GLint))                                              \
    X(void, glTexEnvi, (GLenum, GLenum, GLint))                                                    \
    X(void, glGenBuffers, (GLsizei, GLuint*))                                                      \
    X(void, glBindBuffer, (GLenum, GLuint))                                                        \
    X(void, glBufferData, (GLenum, GLsizeiptr, const void*, GLenum))                               \
    X(void, glEnableClientState, (GLenum))                                                         \
    X(void, glVertexPointer, (GLint, GLenum, GLsizei, const void*))                                \
    X(void, glNormalPointer, (GLenum, GLsizei, const void*))                                       \
    X(void, glTexCoordPointer, (GLint, GLenum, GLsizei, const void*))                              \
    X(void, glDrawElements, (GLenum, GLsizei, GLenum, const void*))                                \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                 \
    X(void, glFrontFace, (GLenum))
    PEER_FUNCTIONS(BENCH_GL_MEMBER)

    BenchGlWindow gl;
    glm::mat4 view = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5));
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kSize * kSize);

    bool start(const Cube& cube) {
        if (!gl.open("fixed", kSize, 2, 1, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY, 24)) {
            return false;
        }
        bool complete = true;
        PEER_FUNCTIONS(BENCH_GL_LOAD)
        if (!complete) {
            return false;
        }
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_TEXTURE_2D);
        const float black[4] = {0, 0, 0, 1};
        const float white[4] = {1, 1, 1, 1};
        // Black replaces GL's default global ambient of 0.2. Light 0 has no ambient by default
        // either, so the white ambient material below is multiplied by zero and diffuse light
        // alone remains.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // This format and type read a 32-bit word as 0xAARRGGBB on either byte order, so kTexels
        // goes in unconverted.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     kTexels);
        // GL's default minifying filter expects mipmaps. With level 0 alone the texture would be
        // incomplete and would not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(cube.vertices.size() * sizeof(CubeVertex)),
                     cube.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.indices.size() * 2),
                     cube.indices.data(), GL_STATIC_DRAW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(CubeVertex), nullptr);
        // With a buffer bound to GL_ARRAY_BUFFER the pointer is a byte offset: 12 skips the three
        // position floats, and 24 on the next line skips the normal too.
        glNormalPointer(GL_FLOAT, sizeof(CubeVertex), reinterpret_cast<const void*>(12));
        glTexCoordPointer(2, GL_FLOAT, sizeof(CubeVertex), reinterpret_cast<const void*>(24));
        glMatrixMode(GL_PROJECTION);
        glm::mat4 projection = glm::perspectiveRH_NO(0.8f, 1.0f, 1.0f, 105.0f);
        glLoadMatrixf(glm::value_ptr(projection));
        // Modelview stays the current matrix mode from here on. frame loads matrices without
        // choosing a mode and would otherwise overwrite the projection.
        glMatrixMode(GL_MODELVIEW);
        return true;
    }

    void frame() {
        SDL_GL_MakeCurrent(gl.window, gl.context);
        glClearColor(0.125f, 0.19f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The light along (0, -0.6, -0.8) in world space, placed under the view.
        glLoadMatrixf(glm::value_ptr(view));
        // The negated direction of OurScene's light, since GL wants the way towards the light; w =
        // 0 makes it directional. GL transforms it by the modelview matrix of that moment, hence
        // before the world matrices are loaded.
        const float toLight[4] = {0, 0.6f, 0.8f, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, toLight);
        for (int n = 0; n < kDraws; ++n) {
            glm::mat4 modelView = view * world_of(n);
            glLoadMatrixf(glm::value_ptr(modelView));
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
        SDL_GL_SwapWindow(gl.window);
        glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }

    void stop() {
        gl.close();
    }
};

template <class Scene>
void run(benchmark::State& state, double* mean) {
    Cube cube = make_cube();
    Scene scene;
    if (!scene.start(cube)) {
        state.SkipWithError("no GL context");
        return;
    }
    bench_time_frames(state, scene, mean);
    // Decided at compile time, because FixedFunction has no driver member. The count must be read
    // before stop, which destroys the device.
    if constexpr (std::is_same_v<Scene, OurScene>) {
        programs = static_cast<GlDevice8*>(scene.driver->device())->programCount();
        state.counters["programs"] = programs;
    }
    state.counters["draws"] = kDraws;
    scene.stop();
}

void Ours(benchmark::State& state) {
    run<OurScene>(state, &oursFrame);
}

void FixedFunctionPeer(benchmark::State& state) {
    run<FixedFunction>(state, &peerFrame);
}

BENCHMARK(Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(FixedFunctionPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    bench_run_headless(&argc, argv);
    // The benchmarks run inside this call, so the means are read after it. The test below also
    // prevents a division by zero when one benchmark was filtered out or skipped.
    if (oursFrame > 0.0 && peerFrame > 0.0) {
        std::printf("frame time, ours / fixed function: %.2f (%.3f ms / %.3f ms); programs built: "
                    "%d\n",
                    oursFrame / peerFrame, oursFrame * 1e3, peerFrame * 1e3, programs);
    }
    return 0;
}
