#pragma once

#include "host/d3d8/d3d8_gl_functions.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// What picks a program of the GL backend. The vertex part holds the vertex
// format and the vertex-pipeline states that change the code (lighting, the
// kinds of the enabled lights in index order, the material sources as they
// take effect, COLORVERTEX, LOCALVIEWER, NORMALIZENORMALS, SPECULARENABLE);
// the pixel part what the pixel stages do. Fields that have no effect under
// the others are 0, so equal work shares one program.
struct GlProgramKey {
    std::uint64_t vertex = 0;
    std::uint64_t pixel = 0;

    bool operator==(const GlProgramKey& other) const {
        return vertex == other.vertex && pixel == other.pixel;
    }
};

// Light kinds in a key (0: no light in that place).
constexpr int D3D_GL_LIGHTS = 8;

// The fields of a key.
struct GlVertexKeyFields {
    std::uint32_t fvf;
    bool lighting;
    bool localViewer;
    bool normalizeNormals;
    bool specular;
    std::uint32_t diffuseSource; // D3DMCS_ value in effect
    std::uint32_t specularSource;
    std::uint32_t ambientSource;
    std::uint32_t emissiveSource;
    std::uint32_t lightKinds[D3D_GL_LIGHTS]; // D3DLIGHT_ kinds, 0 for none
};

struct GlPixelKeyFields {
    bool specular;         // adds the specular colour
    int stage0Coordinates; // texture coordinate set of stage 0, -1 for none
};

std::uint64_t gl_vertex_key(const GlVertexKeyFields& fields);
GlVertexKeyFields gl_vertex_key_fields(std::uint64_t key);
std::uint64_t gl_pixel_key(const GlPixelKeyFields& fields);
GlPixelKeyFields gl_pixel_key_fields(std::uint64_t key);

// A linked program and where its uniforms are. Matrices go in as Direct3D
// lays them out (rows of the row-vector form), which GLSL reads as the
// column-vector form.
struct GlProgram {
    GLuint name = 0;
    GLint worldView = -1;
    GLint projection = -1;
    GLint normalMatrix = -1;
    GLint viewport = -1;
    GLint material = -1; // vec4[4]: diffuse, ambient, specular, emissive
    GLint power = -1;
    GLint ambient = -1;
    GLint lightPosition = -1;
    GLint lightDirection = -1;
    GLint lightDiffuse = -1;
    GLint lightSpecular = -1;
    GLint lightAmbient = -1;
    GLint lightAttenuation = -1; // vec4: a0, a1, a2, range
    GLint lightSpot = -1;        // vec3: cos(theta / 2), cos(phi / 2), falloff
    GLint sampler0 = -1;
    // The device's state change count its state uniforms were last set at
    // (0: never).
    std::uint64_t statesSet = 0;
};

// The programs made so far, by key; made at first use. A program that does
// not compile or link is kept as name 0 (its draws are dropped). Owned by
// one device; game thread only.
class GlProgramCache {
public:
    // The program of the key, made when missing.
    GlProgram& find(const GlProgramKey& key, const GlFunctions& gl);
    // The number of programs made.
    int size() const { return static_cast<int>(programs_.size()); }
    // Deletes every program (the context is current).
    void clear(const GlFunctions& gl);

private:
    struct KeyHash {
        std::size_t operator()(const GlProgramKey& key) const {
            return std::hash<std::uint64_t>()(key.vertex * 0x9E3779B97F4A7C15ull ^ key.pixel);
        }
    };
    std::unordered_map<GlProgramKey, GlProgram, KeyHash> programs_;
};

// The GLSL texts of a key (for the cache and its tests).
std::string gl_vertex_source(std::uint64_t vertexKey);
std::string gl_pixel_source(std::uint64_t pixelKey, std::uint64_t vertexKey);
