#pragma once

#include "host/d3d8/d3d8_gl_functions.h"
#include "host/d3d8/d3d8_pixel_shader.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// What picks a program of the GL backend. The vertex part holds the vertex
// format and the vertex-pipeline states that change the code (lighting, the
// kinds of the enabled lights in index order, the material sources as they
// take effect, COLORVERTEX, LOCALVIEWER, NORMALIZENORMALS, SPECULARENABLE,
// the blend weights in use); the pixel part the specular add, the alpha test,
// the fog and the pixel shader; one word per texture stage what the stage
// does (its operations and arguments, its result register) and where its
// coordinates come from (set, generation, transform). Fields that have no
// effect under the others are 0, so equal work shares one program.
struct GlProgramKey {
    std::uint64_t vertex = 0;
    std::uint64_t pixel = 0;
    std::uint64_t stages[8] = {};

    bool operator==(const GlProgramKey& other) const {
        for (int n = 0; n < 8; ++n) {
            if (stages[n] != other.stages[n]) {
                return false;
            }
        }
        return vertex == other.vertex && pixel == other.pixel;
    }
};

// Light kinds in a key (0: no light in that place).
constexpr int D3D_GL_LIGHTS = 8;
// World matrices of vertex blending a program takes.
constexpr int D3D_GL_BLEND_MATRICES = 4;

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
    std::uint32_t blendWeights;              // 0 (one world matrix) to 3
};

struct GlPixelKeyFields {
    bool specular;           // adds the specular colour
    std::uint32_t alphaTest; // D3DCMP_ function, 0 without a test
    bool fog;                // FOGENABLE
    std::uint32_t fogMode;   // D3DFOG_ vertex mode; NONE: the vertex's specular alpha
    bool rangeFog;           // fog by distance rather than depth
    std::uint32_t shader;    // pixel shader handle, 0 for the stages
};

// One texture stage. A colour operation of 0 ends the stages (D3DTOP_DISABLE
// and every stage after it). Arguments are D3DTA_ values with modifiers.
struct GlStageKeyFields {
    std::uint32_t colourOp;
    std::uint32_t colourArgs[3]; // ARG0, ARG1, ARG2
    std::uint32_t alphaOp;       // 0: the current alpha passes
    std::uint32_t alphaArgs[3];
    bool resultTemp;              // RESULTARG TEMP
    bool samples;                 // reads its texture
    std::uint32_t coordinateSet;  // of the vertex, when sampling
    std::uint32_t generation;     // D3DTSS_TCI_ value >> 16
    std::uint32_t transformCount; // D3DTTFF_COUNT1 to 4, 0 untransformed
    bool projected;               // divided by the last coordinate
};

std::uint64_t gl_vertex_key(const GlVertexKeyFields& fields);
GlVertexKeyFields gl_vertex_key_fields(std::uint64_t key);
std::uint64_t gl_pixel_key(const GlPixelKeyFields& fields);
GlPixelKeyFields gl_pixel_key_fields(std::uint64_t key);
std::uint64_t gl_stage_key(const GlStageKeyFields& fields);
GlStageKeyFields gl_stage_key_fields(std::uint64_t key);

// A linked program and where its uniforms are. Matrices go in as Direct3D
// lays them out (rows of the row-vector form), which GLSL reads as the
// column-vector form.
struct GlProgram {
    GLuint name = 0;
    GLint worldView = -1;
    GLint blendWorldView = -1; // mat4[4]
    GLint blendNormal = -1;    // mat3[4]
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
    GLint textureMatrix = -1;    // mat4[8]
    GLint textureFactor = -1;
    GLint fogColour = -1;
    GLint fogParameters = -1; // vec4: start, end, density, 0
    GLint alphaReference = -1;
    GLint constants = -1; // vec4[8] of the pixel shader
    GLint samplers[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The device's state change count its state uniforms were last set at
    // (0: never).
    std::uint64_t statesSet = 0;
};

// The programs made so far, by key; made at first use. A program that does
// not compile or link is kept as name 0 (its draws are dropped). Owned by
// one device; game thread only.
class GlProgramCache {
public:
    // The program of the key, made when missing; shader is the pixel shader
    // the key names (null for none).
    GlProgram& find(const GlProgramKey& key, const D3dPixelShader* shader, const GlFunctions& gl);
    // The number of programs made.
    int size() const { return static_cast<int>(programs_.size()); }
    // Deletes every program (the context is current).
    void clear(const GlFunctions& gl);

private:
    struct KeyHash {
        std::size_t operator()(const GlProgramKey& key) const {
            std::uint64_t h = key.vertex * 0x9E3779B97F4A7C15ull ^ key.pixel;
            for (std::uint64_t stage : key.stages) {
                h = (h ^ stage) * 0x100000001B3ull;
            }
            return std::hash<std::uint64_t>()(h);
        }
    };
    std::unordered_map<GlProgramKey, GlProgram, KeyHash> programs_;
};

// The GLSL texts of a key (for the cache and its tests); shader as for find.
std::string gl_vertex_source(const GlProgramKey& key);
std::string gl_pixel_source(const GlProgramKey& key, const D3dPixelShader* shader);
