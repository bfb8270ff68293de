// One frame of the driver's CPU-expanded drawing on Mesa's software
// rasteriser at 64 x 64: 10 000 particles through drawParticles (billboards
// expanded into the discard-locked dynamic buffer, 1024 quads a draw) and
// four 256-character strings through drawText (glyphs copied into the screen
// buffer, one draw a flush), through our Direct3D 8 layer on GL; beside a
// bare OpenGL 3.3 program that expands the same quads into an orphaned
// buffer and draws them 1024 at a time with one shared index buffer. Each
// frame ends with a read-back of the pixels, so the GL work is inside it.
// The same frame on the record backend times our CPU side alone.
// Printed after the run: the ratio of the mean frame times (ours on GL over
// the bare program) and the record backend's mean frame time.
#include "bench/bench_frames.h"
#include "bench/bench_gl_peer.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/d3d8_gl_functions.h"
#include "host/d3d8/d3d8_record_log.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/MaterialState.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/VertexBuffer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr int kParticles = 10000;
constexpr int kStrings = 4;
constexpr int kCharacters = 256;
// The peer's index buffer covers this many quads, so one draw cannot take more. The text just
// fits: 4 strings of 256 characters are 1024 quads. The highest index is 4 * 1024 - 1 = 4095, well
// within 16 bits.
constexpr int kQuadsPerDraw = 1024;

double oursFrame = 0.0;
double peerFrame = 0.0;
double recordFrame = 0.0;

struct Particle {
    float x, y, z;
    std::uint32_t colour;
};

std::vector<Particle> particles() {
    std::vector<Particle> out;
    for (int n = 0; n < kParticles; ++n) {
        float a = 0.01f * static_cast<float>(n);
        // The positions stay within 0.9 of the centre, so the small quads never leave the -1..1
        // range. The product wraps at 32 bits, its top 24 bits become the colour, and alpha is
        // forced to 255: n = 1 gives 0xFF9E3779. Both scenes get identical input without a random
        // generator.
        out.push_back({0.9f * std::cos(a), 0.9f * std::sin(a * 1.3f), 0.5f,
                       0xFF000000u | static_cast<std::uint32_t>(n * 2654435761u >> 8)});
    }
    return out;
}

std::string line_of_text(int n) {
    std::string text;
    for (int c = 0; c < kCharacters; ++c) {
        // The remainder keeps the codes in 32..126, printable ASCII, so no zero byte cuts the
        // string short when it is passed as a C string. For n = 1 the first code is 32 + 13 = 45.
        text += static_cast<char>(32 + (c * 7 + n * 13) % 95);
    }
    return text;
}

// Font glyph quads: 4 vertices a code, 6 pixels apart, in a 16 x 16 grid of
// the font texture.
struct GlyphVertex {
    float x, y, z;
    float u, v;
};

std::vector<GlyphVertex> glyphs() {
    std::vector<GlyphVertex> out;
    for (int code = 0; code < 256; ++code) {
        // The column is the low part of the code, the row the high part, by integer division. Code
        // 65 is column 1, row 4, so its cell starts at u = 0.0625, v = 0.25. The corners follow as
        // top left, top right, bottom left, bottom right.
        float u = static_cast<float>(code % 16) / 16.0f;
        float v = static_cast<float>(code / 16) / 16.0f;
        float d = 1.0f / 16.0f;
        out.push_back({0, 0, 0, u, v});
        out.push_back({6, 0, 0, u + d, v});
        out.push_back({0, 8, 0, u, v + d});
        out.push_back({6, 8, 0, u + d, v + d});
    }
    return out;
}

// Ours: the driver on the backend VARNOK_D3D names.
struct OurScene {
    std::unique_ptr<RenderDriver> driver;
    std::unique_ptr<VertexBuffer> source;
    std::unique_ptr<VertexBuffer> font;
    std::unique_ptr<DeviceTexture> texture;
    MaterialState particleState;
    MaterialState fontState;
    DrawBatch fontBatch;
    std::vector<std::string> lines;
    bool recording = false;

    bool start(const char* backend) {
        // This is process-wide, and the GL and the record benchmark both use this scene, so the
        // value is overwritten at each start, before the driver is made.
        setenv("VARNOK_D3D", backend, 1);
        recording = std::strcmp(backend, "record") == 0;
        driver = std::make_unique<RenderDriver>();
        if (!driver->createDevice(kSize, kSize, 32, true)) {
            return false;
        }
        std::vector<Particle> p = particles();
        source = std::make_unique<VertexBuffer>(kParticles, D3DFVF_XYZ | D3DFVF_DIFFUSE, 0);
        void* data = nullptr;
        source->lock(0, 0, &data, 0);
        std::memcpy(data, p.data(), p.size() * sizeof(Particle));
        source->unlock();
        std::vector<GlyphVertex> g = glyphs();
        font = std::make_unique<VertexBuffer>(1024, D3DFVF_XYZ | D3DFVF_TEX1, 0);
        font->lock(0, 0, &data, 0);
        std::memcpy(data, g.data(), g.size() * sizeof(GlyphVertex));
        font->unlock();
        // White at alpha 128 of 255, about one half, so blending has to mix with what is already
        // in the buffer. The peer uses the same texels.
        std::vector<std::uint32_t> texels(64 * 64, 0x80FFFFFFu);
        texture.reset(driver->createTexture(64, 64, 1, 0, RND_FORMAT_32_ALPHA));
        texture->loadLevelA8R8G8B8(0, texels.data());
        // The material states hold plain pointers; the unique_ptr stays the owner, so the texture
        // has to outlive the last frame. fontBatch likewise points at font and at fontState inside
        // this object, which therefore must not be moved after start.
        particleState.textures[RND_SLOT_BASE] = texture.get();
        fontState.textures[RND_SLOT_BASE] = texture.get();
        fontBatch.vertices = font.get();
        // The glyph table has 256 codes with 4 vertices and 2 triangles apiece: 1024 vertices and
        // 512 triangles.
        fontBatch.vertexCount = 1024;
        fontBatch.triangleCount = 512;
        fontBatch.material = &fontState;
        Matrix4 identity = {};
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
        // With all three matrices set to identity, the particle positions are clip coordinates
        // already, as they are in the peer's shader when its scale is 1.
        driver->setViewMatrix(identity, nullptr);
        driver->setWorldMatrix(identity);
        driver->setProjectionMatrix(identity);
        for (int n = 0; n < kStrings; ++n) {
            lines.push_back(line_of_text(n));
        }
        return true;
    }

    void frame() {
        driver->beginScene();
        driver->clear(true, true, 0xFF203040u);
        driver->enableAlphaBlend();
        // The 0.01 sizes go with s in the peer's frame; change them together, or the two sides no
        // longer draw the same quads.
        driver->drawParticles(source.get(), kParticles, &particleState, 0.01f, 0.01f, 2, 0.0f);
        driver->setFont(&fontBatch);
        for (int n = 0; n < kStrings; ++n) {
            driver->drawText(lines[static_cast<std::size_t>(n)].c_str(), 0.0f,
                             static_cast<float>(n * 10), 0xFFFFFFFFu, 0.0f);
        }
        driver->disableAlphaBlend();
        driver->endScene();
        driver->present();
        // The record backend is there to time the CPU side, so there is no read-back. Its log is
        // emptied instead, which keeps the calls of one frame from piling up on those of the next.
        if (recording) {
            d3d_record_log_clear();
        } else {
            D3dFrame read;
            driver->device()->readBackBuffer(&read);
            benchmark::DoNotOptimize(read.pixels.data());
        }
    }

    void stop() {
        texture.reset();
        font.reset();
        source.reset();
        // The window is asked for through the driver, so this has to come before the driver is
        // reset. The texture and buffers are released earlier still, while the device exists.
        win32_destroy_window(driver->window());
        driver.reset();
    }
};

// uScale serves both kinds of quad: xyz scales the position, then w is added to x and subtracted
// from y. With (1, 1, 1, 0) particles pass unchanged. With (2/64, -2/64, 1, -1) pixel (0, 0) lands
// at (-1, 1), the top left, and pixel (64, 64) at (1, -1).
const char* const kVertexShader = "#version 330 core\n"
                                  "layout(location = 0) in vec3 aPosition;\n"
                                  "layout(location = 1) in vec4 aColour;\n"
                                  "layout(location = 2) in vec2 aTexture;\n"
                                  "uniform vec4 uScale;\n"
                                  "out vec4 vColour;\n"
                                  "out vec2 vTexture;\n"
                                  "void main() {\n"
                                  "    gl_Position = vec4(aPosition * uScale.xyz + vec3(uScale.w, "
                                  "-uScale.w, 0.0), 1.0);\n"
                                  "    vColour = aColour;\n"
                                  "    vTexture = aTexture;\n"
                                  "}\n";
// uTexture is never set from the program: a sampler starts at 0, which is texture unit 0, where
// start leaves the texture bound.
const char* const kPixelShader =
    "#version 330 core\n"
    "in vec4 vColour;\n"
    "in vec2 vTexture;\n"
    "uniform sampler2D uTexture;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = texture(uTexture, vTexture) * vColour; "
    "}\n";

// The peer: a bare GL 3.3 core program expanding the same quads.
struct BareGl {
#define PEER_FUNCTIONS(X)                                                                          \
    X(void, glViewport, (GLint, GLint, GLsizei, GLsizei))                                          \
    X(void, glClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                    \
    X(void, glClear, (GLbitfield))                                                                 \
    X(void, glEnable, (GLenum))                                                                    \
    X(void, glBlendFunc, (GLenum, GLenum))                                                         \
    X(void, glGenTextures, (GLsizei, GLuint*))                                                     \
    X(void, glBindTexture, (GLenum, GLuint))                                                       \
    X(void, glTexImage2D,                                                                          \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))                \
    X(void, glTexParameteri, (GLenum, GLenum, GLint))                                              \
    X(void, glGenBuffers, (GLsizei, GLuint*))                                                      \
    X(void, glBindBuffer, (GLenum, GLuint))                                                        \
    X(void, glBufferData, (GLenum, GLsizeiptr, const void*, GLenum))                               \
    X(void*, glMapBufferRange, (GLenum, GLintptr, GLsizeiptr, GLbitfield))                         \
    X(GLboolean, glUnmapBuffer, (GLenum))                                                          \
    X(void, glGenVertexArrays, (GLsizei, GLuint*))                                                 \
    X(void, glBindVertexArray, (GLuint))                                                           \
    X(void, glEnableVertexAttribArray, (GLuint))                                                   \
    X(void, glVertexAttribPointer, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*))       \
    X(GLuint, glCreateShader, (GLenum))                                                            \
    X(void, glShaderSource, (GLuint, GLsizei, const GLchar* const*, const GLint*))                 \
    X(void, glCompileShader, (GLuint))                                                             \
    X(GLuint, glCreateProgram, ())                                                                 \
    X(void, glAttachShader, (GLuint, GLuint))                                                      \
    X(void, glLinkProgram, (GLuint))                                                               \
    X(void, glUseProgram, (GLuint))                                                                \
    X(GLint, glGetUniformLocation, (GLuint, const GLchar*))                                        \
    X(void, glUniform4f, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                              \
    X(void, glDrawElements, (GLenum, GLsizei, GLenum, const void*))                                \
    X(void, glReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))
    PEER_FUNCTIONS(BENCH_GL_MEMBER)

    struct Vertex {
        float x, y, z;
        std::uint32_t colour;
        float u, v;
    };

    BenchGlWindow gl;
    GLuint vertices = 0;
    GLint scale = -1;
    std::vector<Particle> source = particles();
    std::vector<GlyphVertex> font = glyphs();
    std::vector<std::string> lines;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kSize * kSize);

    bool start() {
        if (!gl.open("bare", kSize, 3, 3, SDL_GL_CONTEXT_PROFILE_CORE)) {
            return false;
        }
        bool complete = true;
        PEER_FUNCTIONS(BENCH_GL_LOAD)
        if (!complete) {
            return false;
        }
        GLuint program = glCreateProgram();
        for (auto [kind, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, kVertexShader},
                                  {GL_FRAGMENT_SHADER, kPixelShader}}) {
            GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
        }
        glLinkProgram(program);
        glUseProgram(program);
        scale = glGetUniformLocation(program, "uScale");
        GLuint array = 0;
        glGenVertexArrays(1, &array);
        // A core profile context draws only with a vertex array bound. The array also records the
        // index buffer binding, so it has to be bound before the index buffer and the attributes
        // are set up.
        glBindVertexArray(array);
        std::vector<std::uint32_t> texels(64 * 64, 0x80FFFFFFu);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // One index buffer of 1024 quads for every draw.
        std::vector<std::uint16_t> indices;
        for (int q = 0; q < kQuadsPerDraw; ++q) {
            // Corners come in rows, so the outline runs 0, 1, 3, 2 and the diagonal joins 0 and 3.
            // Quad 1 has f = 4 and gives 4, 5, 7, 4, 7, 6. Offsets are relative to the buffer's
            // start, which lets all draws share this one list.
            const auto f = static_cast<std::uint16_t>(4 * q);
            for (std::uint16_t n : {0, 1, 3, 0, 3, 2}) {
                indices.push_back(static_cast<std::uint16_t>(f + n));
            }
        }
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        vertices = buffers[0];
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2),
                     indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        // A colour word 0xAARRGGBB lies in little-endian memory as blue, green, red, alpha.
        // GL_BGRA in place of a component count puts them back in order, and GL allows it only
        // with normalisation on.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(16));
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (int n = 0; n < kStrings; ++n) {
            lines.push_back(line_of_text(n));
        }
        return true;
    }

    // Orphans the buffer, maps it and hands it to fill, then draws.
    template <class Fill>
    void stream(int quads, Fill fill) {
        // quads must not exceed kQuadsPerDraw, and fill has to write four vertices a quad, no
        // more. A full batch is 1024 * 4 * 24 = 98304 bytes.
        const auto bytes = static_cast<GLsizeiptr>(quads) * 4 * sizeof(Vertex);
        // New storage under the same buffer name lets GL keep the old contents for draws still in
        // flight, so mapping need not wait for them. The name is unchanged, so the attribute
        // pointers from start stay valid.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        auto* out = static_cast<Vertex*>(glMapBufferRange(
            GL_ARRAY_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        fill(out);
        // The buffer has to be unmapped before the draw; GL refuses to draw from one that is
        // mapped this way.
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
    }

    void frame() {
        SDL_GL_MakeCurrent(gl.window, gl.context);
        glClearColor(0.125f, 0.19f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUniform4f(scale, 1.0f, 1.0f, 1.0f, 0.0f);
        const float s = 0.01f;
        for (int first = 0; first < kParticles; first += kQuadsPerDraw) {
            // 10000 particles make nine full batches, 9216 in all, and a last one of 784. Without
            // the minimum, the last batch would read past the end of source.
            const int n = std::min(kQuadsPerDraw, kParticles - first);
            stream(n, [&](Vertex* out) {
                for (int k = 0; k < n; ++k) {
                    const Particle& p = source[static_cast<std::size_t>(first + k)];
                    // The same corner order as in glyphs, which the shared index buffer expects.
                    // Face culling is off, so it does not matter that the text's downward y
                    // reverses the winding.
                    const float corners[4][4] = {
                        {-s, -s, 0, 0}, {s, -s, 1, 0}, {-s, s, 0, 1}, {s, s, 1, 1}};
                    for (const auto& c : corners) {
                        *out++ = {p.x + c[0], p.y + c[1], p.z, p.colour, c[2], c[3]};
                    }
                }
            });
        }
        // Text in pixels: x to -1..1, y down.
        glUniform4f(scale, 2.0f / kSize, -2.0f / kSize, 1.0f, -1.0f);
        stream(kStrings * kCharacters, [&](Vertex* out) {
            for (int line = 0; line < kStrings; ++line) {
                float pen = 0.0f;
                // Taken as unsigned, so that a code above 127 could not turn into a negative index
                // into the glyph table.
                for (unsigned char c : lines[static_cast<std::size_t>(line)]) {
                    for (int corner = 0; corner < 4; ++corner) {
                        const GlyphVertex& g = font[c * 4u + static_cast<unsigned>(corner)];
                        *out++ = {pen + g.x, static_cast<float>(line * 10) + g.y,
                                  0.0f,      0xFFFFFFFFu,
                                  g.u,       g.v};
                    }
                    // Vertex 1 of a glyph is its top right corner, so its x is the width, 6
                    // pixels. A line is 256 * 6 = 1536 pixels long against a 64-pixel target, so
                    // most glyphs are clipped and cost vertex work rather than fill.
                    pen += font[c * 4u + 1].x;
                }
            }
        });
        SDL_GL_SwapWindow(gl.window);
        glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }

    void stop() {
        gl.close();
    }
};

template <class Scene, class... Start>
void run(benchmark::State& state, double* mean, Start... arguments) {
    Scene scene;
    // The extra arguments go to start unchanged: a backend name for OurScene, none for BareGl. If
    // start fails, the function returns before stop, which in OurScene needs a created driver.
    if (!scene.start(arguments...)) {
        state.SkipWithError("no GL context");
        return;
    }
    bench_time_frames(state, scene, mean);
    state.counters["quads"] = kParticles + kStrings * kCharacters;
    scene.stop();
}

void Ours(benchmark::State& state) {
    run<OurScene>(state, &oursFrame, "gl");
}

void BareGlPeer(benchmark::State& state) {
    run<BareGl>(state, &peerFrame);
}

void OursRecordBackend(benchmark::State& state) {
    run<OurScene>(state, &recordFrame, "record");
}

// With manual time, the benchmark counts the times reported to it, not the whole function, so
// building and closing the scene stay out of the figures.
BENCHMARK(Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareGlPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OursRecordBackend)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    bench_run_headless(&argc, argv);
    // Both terms of the ratio have to be present. The record backend's mean is not part of the
    // test: with that benchmark filtered out, the line still appears and shows 0.000 ms for it.
    if (oursFrame > 0.0 && peerFrame > 0.0) {
        std::printf("frame time, ours / bare GL: %.2f (%.3f ms / %.3f ms); record backend (CPU "
                    "only): %.3f ms\n",
                    oursFrame / peerFrame, oursFrame * 1e3, peerFrame * 1e3, recordFrame * 1e3);
    }
    return 0;
}
