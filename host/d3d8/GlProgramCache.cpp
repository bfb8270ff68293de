#include "host/d3d8/GlProgramCache.h"

#include "host/d3d8/d3d8_draw_types.h"
#include "host/d3d8/d3d8_fvf.h"

#include <cstdio>

namespace {

constexpr std::uint64_t fvfMask = 0xFFF;

std::uint64_t bit(bool on, int at) {
    return on ? std::uint64_t{1} << at : 0;
}

bool has(std::uint64_t key, int at) {
    return (key >> at & 1) != 0;
}

std::string number(std::uint32_t n) {
    return std::to_string(n);
}

// The source of a material colour: the vertex's diffuse or specular colour,
// or the material's own.
std::string source_colour(std::uint32_t source, int materialIndex) {
    switch (source) {
    case D3DMCS_COLOR1:
        return "aDiffuse";
    case D3DMCS_COLOR2:
        return "aSpecular";
    default:
        return "uMaterial[" + std::to_string(materialIndex) + "]";
    }
}

std::string light_code(int i, std::uint32_t kind, const GlVertexKeyFields& f) {
    std::string n = std::to_string(i);
    std::string code = "    {\n        vec3 toLight;\n        float factor = 1.0;\n";
    if (kind == D3DLIGHT_DIRECTIONAL) {
        code += "        toLight = -uLightDirection[" + n + "];\n";
    } else {
        code += "        vec3 offset = uLightPosition[" + n +
                "] - eye.xyz;\n"
                "        float distance = length(offset);\n"
                "        toLight = distance > 0.0 ? offset / distance : vec3(0.0, 0.0, 1.0);\n"
                "        vec4 a = uLightAttenuation[" +
                n +
                "];\n"
                "        float divisor = a.x + a.y * distance + a.z * distance * distance;\n"
                "        factor = distance > a.w ? 0.0 : 1.0 / max(divisor, 1e-6);\n";
        if (kind == D3DLIGHT_SPOT) {
            code += "        vec3 s = uLightSpot[" + n +
                    "];\n"
                    "        float rho = dot(uLightDirection[" +
                    n +
                    "], -toLight);\n"
                    "        float cone = rho > s.x ? 1.0 : rho <= s.y ? 0.0\n"
                    "            : pow((rho - s.y) / max(s.x - s.y, 1e-6), s.z);\n"
                    "        factor *= cone;\n";
        }
    }
    code += "        lightAmbient += factor * uLightAmbient[" + n +
            "].rgb;\n"
            "        float facing = max(dot(normal, toLight), 0.0);\n"
            "        lightDiffuse += factor * facing * uLightDiffuse[" +
            n + "].rgb;\n";
    if (f.specular) {
        code += std::string("        vec3 toEye = ") +
                (f.localViewer ? "normalize(-eye.xyz)" : "vec3(0.0, 0.0, 1.0)") +
                ";\n"
                "        vec3 halfway = normalize(toEye + toLight);\n"
                "        float shine = uPower > 0.0 ? pow(max(dot(normal, halfway), 0.0), uPower)"
                " : 1.0;\n"
                "        if (facing > 0.0) {\n"
                "            lightSpecular += factor * shine * uLightSpecular[" +
                n +
                "].rgb;\n"
                "        }\n";
    }
    return code + "    }\n";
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

GlProgram link(const GlProgramKey& key, const GlFunctions& gl) {
    GlProgram program;
    GLuint vertex = compile(gl, GL_VERTEX_SHADER, gl_vertex_source(key.vertex));
    GLuint pixel = compile(gl, GL_FRAGMENT_SHADER, gl_pixel_source(key.pixel, key.vertex));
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
    program.name = name;
    program.worldView = gl.glGetUniformLocation(name, "uWorldView");
    program.projection = gl.glGetUniformLocation(name, "uProjection");
    program.normalMatrix = gl.glGetUniformLocation(name, "uNormalMatrix");
    program.viewport = gl.glGetUniformLocation(name, "uViewport");
    program.material = gl.glGetUniformLocation(name, "uMaterial");
    program.power = gl.glGetUniformLocation(name, "uPower");
    program.ambient = gl.glGetUniformLocation(name, "uAmbient");
    program.lightPosition = gl.glGetUniformLocation(name, "uLightPosition");
    program.lightDirection = gl.glGetUniformLocation(name, "uLightDirection");
    program.lightDiffuse = gl.glGetUniformLocation(name, "uLightDiffuse");
    program.lightSpecular = gl.glGetUniformLocation(name, "uLightSpecular");
    program.lightAmbient = gl.glGetUniformLocation(name, "uLightAmbient");
    program.lightAttenuation = gl.glGetUniformLocation(name, "uLightAttenuation");
    program.lightSpot = gl.glGetUniformLocation(name, "uLightSpot");
    program.sampler0 = gl.glGetUniformLocation(name, "uTexture0");
    return program;
}

} // namespace

std::uint64_t gl_vertex_key(const GlVertexKeyFields& f) {
    std::uint64_t key = f.fvf & fvfMask;
    key |= bit(f.lighting, 16) | bit(f.localViewer, 18) | bit(f.normalizeNormals, 19) |
           bit(f.specular, 20);
    key |= std::uint64_t{f.diffuseSource & 3} << 21 | std::uint64_t{f.specularSource & 3} << 23 |
           std::uint64_t{f.ambientSource & 3} << 25 | std::uint64_t{f.emissiveSource & 3} << 27;
    for (int i = 0; i < D3D_GL_LIGHTS; ++i) {
        key |= std::uint64_t{f.lightKinds[i] & 3} << (32 + 2 * i);
    }
    return key;
}

GlVertexKeyFields gl_vertex_key_fields(std::uint64_t key) {
    GlVertexKeyFields f = {};
    f.fvf = static_cast<std::uint32_t>(key & fvfMask);
    f.lighting = has(key, 16);
    f.localViewer = has(key, 18);
    f.normalizeNormals = has(key, 19);
    f.specular = has(key, 20);
    f.diffuseSource = static_cast<std::uint32_t>(key >> 21 & 3);
    f.specularSource = static_cast<std::uint32_t>(key >> 23 & 3);
    f.ambientSource = static_cast<std::uint32_t>(key >> 25 & 3);
    f.emissiveSource = static_cast<std::uint32_t>(key >> 27 & 3);
    for (int i = 0; i < D3D_GL_LIGHTS; ++i) {
        f.lightKinds[i] = static_cast<std::uint32_t>(key >> (32 + 2 * i) & 3);
    }
    return f;
}

std::uint64_t gl_pixel_key(const GlPixelKeyFields& f) {
    return bit(f.specular, 0) |
           std::uint64_t{static_cast<std::uint32_t>(f.stage0Coordinates + 1) & 15} << 1;
}

GlPixelKeyFields gl_pixel_key_fields(std::uint64_t key) {
    return {has(key, 0), static_cast<int>(key >> 1 & 15) - 1};
}

std::string gl_vertex_source(std::uint64_t vertexKey) {
    GlVertexKeyFields f = gl_vertex_key_fields(vertexKey);
    D3dFvfLayout layout = d3d_fvf_layout(f.fvf);
    std::string s = "#version 330 core\n"
                    "layout(location = 0) in vec4 aPosition;\n"
                    "layout(location = 1) in vec3 aNormal;\n"
                    "layout(location = 2) in vec4 aDiffuse;\n"
                    "layout(location = 3) in vec4 aSpecular;\n";
    for (std::uint32_t t = 0; t < layout.textureSets; ++t) {
        s += "layout(location = " + number(4 + t) + ") in vec2 aTexture" + number(t) + ";\n";
        s += "out vec2 vTexture" + number(t) + ";\n";
    }
    s += "uniform mat4 uWorldView;\n"
         "uniform mat4 uProjection;\n"
         "uniform mat3 uNormalMatrix;\n"
         "uniform vec4 uViewport;\n"
         "uniform vec4 uMaterial[4];\n"
         "uniform float uPower;\n"
         "uniform vec4 uAmbient;\n"
         "uniform vec3 uLightPosition[8];\n"
         "uniform vec3 uLightDirection[8];\n"
         "uniform vec4 uLightDiffuse[8];\n"
         "uniform vec4 uLightSpecular[8];\n"
         "uniform vec4 uLightAmbient[8];\n"
         "uniform vec4 uLightAttenuation[8];\n"
         "uniform vec3 uLightSpot[8];\n"
         "out vec4 vDiffuse;\n"
         "out vec4 vSpecular;\n"
         "void main() {\n";
    std::string vertexDiffuse = layout.diffuse >= 0 ? "aDiffuse" : "vec4(1.0)";
    std::string vertexSpecular = layout.specular >= 0 ? "aSpecular" : "vec4(0.0)";
    if (layout.transformed) {
        // Render-target pixels; pixel centres at integers.
        s += "    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
             "    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
             "    gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n"
             "    vDiffuse = " +
             vertexDiffuse + ";\n    vSpecular = " + vertexSpecular + ";\n";
    } else {
        // Direct3D's clip space into GL's: depth 0..w to -w..w, pixel centres
        // at integers, rows from the top.
        s += "    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);\n"
             "    vec4 clip = uProjection * eye;\n"
             "    gl_Position = vec4(clip.x + clip.w / uViewport.z, -clip.y + clip.w / "
             "uViewport.w,\n"
             "                       2.0 * clip.z - clip.w, clip.w);\n";
        if (f.lighting) {
            s += std::string("    vec3 normal = ") +
                 (layout.normal >= 0 ? "uNormalMatrix * aNormal" : "vec3(0.0)") + ";\n";
            if (f.normalizeNormals) {
                s += "    normal = dot(normal, normal) > 0.0 ? normalize(normal) : normal;\n";
            }
            s += "    vec3 lightAmbient = vec3(0.0);\n"
                 "    vec3 lightDiffuse = vec3(0.0);\n"
                 "    vec3 lightSpecular = vec3(0.0);\n";
            for (int i = 0; i < D3D_GL_LIGHTS; ++i) {
                if (f.lightKinds[i] != 0) {
                    s += light_code(i, f.lightKinds[i], f);
                }
            }
            std::string cd = source_colour(f.diffuseSource, 0);
            std::string ca = source_colour(f.ambientSource, 1);
            std::string cs = source_colour(f.specularSource, 2);
            std::string ce = source_colour(f.emissiveSource, 3);
            s += "    vec3 lit = " + ce + ".rgb + " + ca +
                 ".rgb * (uAmbient.rgb + lightAmbient) + " + cd +
                 ".rgb * lightDiffuse;\n"
                 "    vDiffuse = clamp(vec4(lit, " +
                 cd + ".a), 0.0, 1.0);\n";
            if (f.specular) {
                s += "    vSpecular = clamp(vec4(" + cs + ".rgb * lightSpecular, " + cs +
                     ".a), 0.0, 1.0);\n";
            } else {
                s += "    vSpecular = vec4(0.0);\n";
            }
        } else {
            s += "    vDiffuse = " + vertexDiffuse + ";\n    vSpecular = " + vertexSpecular + ";\n";
        }
    }
    for (std::uint32_t t = 0; t < layout.textureSets; ++t) {
        s += "    vTexture" + number(t) + " = aTexture" + number(t) + ";\n";
    }
    return s + "}\n";
}

std::string gl_pixel_source(std::uint64_t pixelKey, std::uint64_t vertexKey) {
    GlPixelKeyFields f = gl_pixel_key_fields(pixelKey);
    D3dFvfLayout layout = d3d_fvf_layout(gl_vertex_key_fields(vertexKey).fvf);
    std::string s = "#version 330 core\n"
                    "in vec4 vDiffuse;\n"
                    "in vec4 vSpecular;\n";
    for (std::uint32_t t = 0; t < layout.textureSets; ++t) {
        s += "in vec2 vTexture" + number(t) + ";\n";
    }
    bool coordinates = f.stage0Coordinates >= 0 &&
                       static_cast<std::uint32_t>(f.stage0Coordinates) < layout.textureSets;
    s += "uniform sampler2D uTexture0;\n"
         "out vec4 fragColour;\n"
         "void main() {\n"
         "    vec4 texel = texture(uTexture0, " +
         (coordinates ? "vTexture" + number(static_cast<std::uint32_t>(f.stage0Coordinates))
                      : std::string("vec2(0.0)")) +
         ");\n"
         "    vec4 colour = texel * vDiffuse;\n";
    if (f.specular) {
        s += "    colour.rgb = min(colour.rgb + vSpecular.rgb, vec3(1.0));\n";
    }
    return s + "    fragColour = colour;\n}\n";
}

GlProgram& GlProgramCache::find(const GlProgramKey& key, const GlFunctions& gl) {
    auto found = programs_.find(key);
    if (found != programs_.end()) {
        return found->second;
    }
    return programs_.emplace(key, link(key, gl)).first->second;
}

void GlProgramCache::clear(const GlFunctions& gl) {
    for (auto& entry : programs_) {
        if (entry.second.name != 0) {
            gl.glDeleteProgram(entry.second.name);
        }
    }
    programs_.clear();
}
