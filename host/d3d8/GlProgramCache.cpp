/*
 * Packs the state that shapes a shader into 64-bit words, unpacks it again, and builds and keeps
 * one linked GL program for each distinct key. A lookup that misses generates both GLSL texts from
 * the key, compiles and links them, records the uniform locations and stores the result. Each
 * packing function has an unpacking twin that must use the same bit positions and masks, so a
 * change to one layout has to be made in both.
 */
#include "host/d3d8/GlProgramCache.h"

#include <cstdio>
#include <string>

namespace {

// Keeps the low 12 bits of the vertex format, since the blend weights start at bit 12; higher
// format bits do not reach the key.
constexpr std::uint64_t fvfMask = 0xFFF;

// The one is 64 bits wide because some flags sit above bit 31, where shifting an int would be
// undefined.
std::uint64_t bit(bool on, int at) {
    return on ? std::uint64_t{1} << at : 0;
}

bool has(std::uint64_t key, int at) {
    return (key >> at & 1) != 0;
}

// The mask is given unshifted and applied first, so an oversized value loses its high bits instead
// of spilling into the next field; widening before the shift keeps fields above bit 31.
std::uint64_t field(std::uint32_t value, std::uint32_t mask, int at) {
    return std::uint64_t{value & mask} << at;
}

// Shifts before narrowing, or fields in the upper half of the key would be lost.
std::uint32_t take(std::uint64_t key, std::uint32_t mask, int at) {
    return static_cast<std::uint32_t>(key >> at) & mask;
}

void compile_log(const GlFunctions& gl, GLuint shader) {
    char text[1024] = {};
    gl.glGetShaderInfoLog(shader, sizeof(text) - 1, nullptr, text);
    std::fprintf(stderr, "GL program: %s\n", text);
}

GLuint compile(const GlFunctions& gl, GLenum kind, const std::string& source) {
    GLuint shader = gl.glCreateShader(kind);
    const char* text = source.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint done = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (done == 0) {
        compile_log(gl, shader);
        gl.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GlProgram link(const GlProgramKey& key, const D3dPixelShader* shader, const GlFunctions& gl) {
    GlProgram program;
    GLuint vertex = compile(gl, GL_VERTEX_SHADER, gl_vertex_source(key));
    GLuint pixel = compile(gl, GL_FRAGMENT_SHADER, gl_pixel_source(key, shader));
    // Both shaders are compiled before this test, so errors in either are logged; the one that
    // succeeded must be deleted here. The returned program keeps name 0 and locations of -1.
    if (vertex == 0 || pixel == 0) {
        if (vertex != 0) {
            gl.glDeleteShader(vertex);
        }
        if (pixel != 0) {
            gl.glDeleteShader(pixel);
        }
        return program;
    }
    GLuint name = gl.glCreateProgram();
    gl.glAttachShader(name, vertex);
    gl.glAttachShader(name, pixel);
    gl.glLinkProgram(name);
    // Attached shaders are only marked for deletion and go when the program does, so this covers
    // the failed link below as well.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(pixel);
    GLint linked = 0;
    gl.glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char text[1024] = {};
        gl.glGetProgramInfoLog(name, sizeof(text) - 1, nullptr, text);
        std::fprintf(stderr, "GL program: %s\n", text);
        gl.glDeleteProgram(name);
        return program;
    }
    // A uniform this program does not use yields -1, which GL ignores when the uniform is set, so
    // callers need not know which ones a key needs.
    auto at = [&gl, name](const char* uniform) { return gl.glGetUniformLocation(name, uniform); };
    program.name = name;
    program.worldView = at("uWorldView");
    program.blendWorldView = at("uBlendWorldView");
    program.blendNormal = at("uBlendNormal");
    program.projection = at("uProjection");
    program.normalMatrix = at("uNormalMatrix");
    program.viewport = at("uViewport");
    program.material = at("uMaterial");
    program.power = at("uPower");
    program.ambient = at("uAmbient");
    program.lightPosition = at("uLightPosition");
    program.lightDirection = at("uLightDirection");
    program.lightDiffuse = at("uLightDiffuse");
    program.lightSpecular = at("uLightSpecular");
    program.lightAmbient = at("uLightAmbient");
    program.lightAttenuation = at("uLightAttenuation");
    program.lightSpot = at("uLightSpot");
    program.textureMatrix = at("uTextureMatrix");
    program.textureFactor = at("uTextureFactor");
    program.fogColour = at("uFogColour");
    program.fogParameters = at("uFogParameters");
    program.alphaReference = at("uAlphaReference");
    program.constants = at("uConstants");
    for (int n = 0; n < 8; ++n) {
        program.samplers[n] = at(("uTexture" + std::to_string(n)).c_str());
    }
    return program;
}

} // namespace

std::uint64_t gl_vertex_key(const GlVertexKeyFields& f) {
    std::uint64_t key = f.fvf & fvfMask;
    key |= field(f.blendWeights, 3, 12);
    key |= bit(f.lighting, 16) | bit(f.localViewer, 18) | bit(f.normalizeNormals, 19) |
           bit(f.specular, 20);
    key |= field(f.diffuseSource, 3, 21) | field(f.specularSource, 3, 23) |
           field(f.ambientSource, 3, 25) | field(f.emissiveSource, 3, 27);
    for (int i = 0; i < D3D_GL_LIGHTS; ++i) {
        // Two bits for each light from bit 32 up: kind 3 in place 2 goes to bits 36 and 37, and
        // eight lights end at bit 47.
        key |= field(f.lightKinds[i], 3, 32 + 2 * i);
    }
    return key;
}

GlVertexKeyFields gl_vertex_key_fields(std::uint64_t key) {
    GlVertexKeyFields f = {};
    f.fvf = static_cast<std::uint32_t>(key & fvfMask);
    f.blendWeights = take(key, 3, 12);
    f.lighting = has(key, 16);
    f.localViewer = has(key, 18);
    f.normalizeNormals = has(key, 19);
    f.specular = has(key, 20);
    f.diffuseSource = take(key, 3, 21);
    f.specularSource = take(key, 3, 23);
    f.ambientSource = take(key, 3, 25);
    f.emissiveSource = take(key, 3, 27);
    for (int i = 0; i < D3D_GL_LIGHTS; ++i) {
        f.lightKinds[i] = take(key, 3, 32 + 2 * i);
    }
    return f;
}

std::uint64_t gl_pixel_key(const GlPixelKeyFields& f) {
    // Specular, alpha test 5, fog mode 3 and fog on give 1 + 10 + 96 + 256 = 363; the shader
    // handle fills the whole upper half.
    return bit(f.specular, 0) | field(f.alphaTest, 15, 1) | field(f.fogMode, 3, 5) |
           bit(f.rangeFog, 7) | bit(f.fog, 8) | field(f.shader, 0xFFFFFFFFu, 32);
}

GlPixelKeyFields gl_pixel_key_fields(std::uint64_t key) {
    // The values follow the member order of GlPixelKeyFields, not the bit order, so reordering
    // that struct would silently mix up fields.
    return {has(key, 0),     take(key, 15, 1), has(key, 8),
            take(key, 3, 5), has(key, 7),      take(key, 0xFFFFFFFFu, 32)};
}

std::uint64_t gl_stage_key(const GlStageKeyFields& f) {
    // Arguments are packed as ARG1, ARG2, ARG0, six bits each to hold their modifiers. Colour
    // operation 4 with ARG1 of 2 gives 4 + (2 << 5) = 68 in the low bits.
    return field(f.colourOp, 31, 0) | field(f.colourArgs[1], 63, 5) |
           field(f.colourArgs[2], 63, 11) | field(f.colourArgs[0], 63, 17) |
           field(f.alphaOp, 31, 23) | field(f.alphaArgs[1], 63, 28) |
           field(f.alphaArgs[2], 63, 34) | field(f.alphaArgs[0], 63, 40) | bit(f.resultTemp, 46) |
           bit(f.samples, 47) | field(f.coordinateSet, 7, 48) | field(f.generation, 3, 51) |
           field(f.transformCount, 7, 53) | bit(f.projected, 56);
}

GlStageKeyFields gl_stage_key_fields(std::uint64_t key) {
    GlStageKeyFields f = {};
    f.colourOp = take(key, 31, 0);
    f.colourArgs[1] = take(key, 63, 5);
    f.colourArgs[2] = take(key, 63, 11);
    f.colourArgs[0] = take(key, 63, 17);
    f.alphaOp = take(key, 31, 23);
    f.alphaArgs[1] = take(key, 63, 28);
    f.alphaArgs[2] = take(key, 63, 34);
    f.alphaArgs[0] = take(key, 63, 40);
    f.resultTemp = has(key, 46);
    f.samples = has(key, 47);
    f.coordinateSet = take(key, 7, 48);
    f.generation = take(key, 3, 51);
    f.transformCount = take(key, 7, 53);
    f.projected = has(key, 56);
    return f;
}

GlProgram& GlProgramCache::find(const GlProgramKey& key, const D3dPixelShader* shader,
                                const GlFunctions& gl) {
    auto found = programs_.find(key);
    if (found != programs_.end()) {
        return found->second;
    }
    // A failed program is stored too, so a bad key is compiled and logged once rather than at each
    // draw. The returned reference survives later insertions, as map elements do not move, but not
    // clear.
    return programs_.emplace(key, link(key, shader, gl)).first->second;
}

void GlProgramCache::clear(const GlFunctions& gl) {
    for (auto& entry : programs_) {
        if (entry.second.name != 0) {
            gl.glDeleteProgram(entry.second.name);
        }
    }
    // Failed entries go as well, so their keys are compiled again at the next find.
    programs_.clear();
}
