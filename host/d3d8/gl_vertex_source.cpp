// The vertex half of a GL backend program: Direct3D's fixed-function vertex
// pipeline for one key. Positions and normals go to eye space through one
// world matrix or, with vertex blending, through up to four weighted ones;
// lighting follows the enabled lights in eye space; each sampling texture
// stage gets its coordinates (a vertex set, or the eye-space normal, position
// or reflection vector) through its texture matrix; the fog factor comes from
// the eye-space depth or distance.
#include "host/d3d8/GlProgramCache.h"
#include "host/d3d8/d3d8_draw_types.h"
#include "host/d3d8/d3d8_fvf.h"

#include <string>

namespace {

std::string number(std::uint32_t n) {
    return std::to_string(n);
}

// The source of a material colour: the vertex's diffuse or specular colour,
// or the material's own.
std::string source_colour(std::uint32_t source, int materialIndex) {
    // materialIndex is the slot in uMaterial: 0 diffuse, 1 ambient, 2 specular, 3 emissive, as
    // gl_vertex_source passes them.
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
    // Each light gets a block of its own, so the local names can repeat; the sums lightAmbient,
    // lightDiffuse and lightSpecular are declared before the first one. The code reads eye and
    // normal, which eye_code must have written by then.
    std::string code = "    {\n        vec3 toLight;\n        float factor = 1.0;\n";
    if (kind == D3DLIGHT_DIRECTIONAL) {
        code += "        toLight = -uLightDirection[" + n + "];\n";
    } else {
        // The attenuation vector holds the constant, linear and quadratic terms in x, y, z and the
        // range in w. With (1, 0, 0.01, 100) a vertex at distance 10 gets 1 / (1 + 1) = 0.5, and
        // one at 101 gets 0. A vertex exactly at the light takes a fixed direction instead of
        // dividing by 0, and the lower bound on the divisor covers terms that are all 0.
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
            // rho is the cosine between the spot's axis and the ray to the vertex; s holds the
            // inner cosine, the outer cosine and the falloff. With s = (0.9, 0.7, 1) a rho of 0.8
            // gives 0.1 / 0.2 = 0.5. Both limits are tested before pow, so its base is not
            // negative, a case GLSL leaves undefined.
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
    // Ambient light is attenuated but does not depend on the normal; the diffuse part is 0 for a
    // surface turned away.
    code += "        lightAmbient += factor * uLightAmbient[" + n +
            "].rgb;\n"
            "        float facing = max(dot(normal, toLight), 0.0);\n"
            "        lightDiffuse += factor * facing * uLightDiffuse[" +
            n + "].rgb;\n";
    if (f.specular) {
        // The highlight uses the halfway vector. A power of 0 is handled apart because pow(0, 0)
        // is undefined in GLSL, and the test on facing keeps highlights off surfaces turned away
        // from the light.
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

// Eye-space position and normal: one world matrix, or the weighted sum of
// the blend matrices (the last weight is 1 minus the others).
std::string eye_code(const GlVertexKeyFields& f, const D3dFvfLayout& layout, bool normals) {
    // A vertex format without normals gets a zero vector, which makes the diffuse and specular
    // light 0 and leaves ambient and emissive.
    std::string normal = layout.normal >= 0 ? "aNormal" : "vec3(0.0)";
    // Without blending, normal is declared only when asked for, so later code may name it only if
    // the normals flag was set.
    if (f.blendWeights == 0) {
        std::string s = "    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);\n";
        if (normals) {
            s += "    vec3 normal = uNormalMatrix * " + normal + ";\n";
        }
        return s;
    }
    // blendWeights counts the weights stored in the vertex, at most 3 here, and one more matrix
    // than that is used. With 2 stored weights of 0.5 and 0.3, last ends at 0.2, goes to
    // weights[2], and the loop runs over matrices 0 to 2.
    std::string s = "    float weights[4];\n    float last = 1.0;\n";
    const char* component[] = {"x", "y", "z"};
    for (std::uint32_t n = 0; n < f.blendWeights; ++n) {
        s += std::string("    weights[") + number(n) + "] = aWeights." + component[n] +
             ";\n    last -= aWeights." + component[n] + ";\n";
    }
    s += "    weights[" + number(f.blendWeights) +
         "] = last;\n"
         "    vec4 eye = vec4(0.0);\n"
         "    vec3 normal = vec3(0.0);\n"
         "    for (int n = 0; n <= " +
         number(f.blendWeights) +
         "; ++n) {\n"
         "        eye += weights[n] * (uBlendWorldView[n] * vec4(aPosition.xyz, 1.0));\n";
    if (normals) {
        s += "        normal += weights[n] * (uBlendNormal[n] * " + normal + ");\n";
    }
    return s + "    }\n";
}

// Coordinates of a stage: the vertex set as (u, v, 1, 0) or the generated
// vector as (x, y, z, 1), through the stage's texture matrix when a transform
// is on.
std::string stage_coordinates(std::uint32_t stage, const GlStageKeyFields& s,
                              const D3dFvfLayout& layout) {
    std::string input;
    // The key keeps only the upper half of the D3DTSS_TCI value, so it is shifted back for the
    // comparison.
    switch (s.generation << 16) {
    case D3DTSS_TCI_CAMERASPACENORMAL:
        input = "vec4(normal, 1.0)";
        break;
    case D3DTSS_TCI_CAMERASPACEPOSITION:
        input = "vec4(eye.xyz, 1.0)";
        break;
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
        input = "vec4(reflection, 1.0)";
        break;
    default:
        // The 1 in third place makes the matrix's third column a 2D translation: M * (u, v, 1, 0)
        // is u * column 0 + v * column 1 + column 2. A set the vertex does not have reads as u = v
        // = 0.
        input = s.coordinateSet < layout.textureSets
                    ? "vec4(aTexture" + number(s.coordinateSet) + ", 1.0, 0.0)"
                    : std::string("vec4(0.0, 0.0, 1.0, 0.0)");
        break;
    }
    if (s.transformCount != 0) {
        input = "uTextureMatrix[" + number(stage) + "] * " + input;
    }
    return "    vStage" + number(stage) + " = " + input + ";\n";
}

} // namespace

std::string gl_vertex_source(const GlProgramKey& key) {
    GlVertexKeyFields f = gl_vertex_key_fields(key.vertex);
    GlPixelKeyFields pixel = gl_pixel_key_fields(key.pixel);
    D3dFvfLayout layout = d3d_fvf_layout(f.fvf);
    // Only sampling stages count, since the others get no coordinates. A generated position needs
    // no flag: eye is declared in both branches below.
    bool generatesNormal = false;
    bool generatesReflection = false;
    for (std::uint64_t word : key.stages) {
        GlStageKeyFields s = gl_stage_key_fields(word);
        std::uint32_t generation = s.samples ? s.generation << 16 : 0;
        generatesNormal |= generation == D3DTSS_TCI_CAMERASPACENORMAL;
        generatesReflection |= generation == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
    }
    bool normals = f.lighting || generatesNormal || generatesReflection;
    std::string s = "#version 330 core\n"
                    "layout(location = 0) in vec4 aPosition;\n"
                    "layout(location = 1) in vec3 aNormal;\n"
                    "layout(location = 2) in vec4 aDiffuse;\n"
                    "layout(location = 3) in vec4 aSpecular;\n"
                    "layout(location = 12) in vec4 aWeights;\n";
    for (std::uint32_t t = 0; t < layout.textureSets; ++t) {
        // Sets take locations 4 and up; with eight of them the last is 11, just below the weights
        // at 12.
        s += "layout(location = " + number(4 + t) + ") in vec2 aTexture" + number(t) + ";\n";
    }
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        if (gl_stage_key_fields(key.stages[stage]).samples) {
            s += "out vec4 vStage" + number(stage) + ";\n";
        }
    }
    s += "uniform mat4 uWorldView;\n"
         "uniform mat4 uBlendWorldView[4];\n"
         "uniform mat3 uBlendNormal[4];\n"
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
         "uniform mat4 uTextureMatrix[8];\n"
         "uniform vec4 uFogParameters;\n"
         "out vec4 vDiffuse;\n"
         "out vec4 vSpecular;\n"
         "out float vFog;\n"
         "void main() {\n";
    std::string vertexDiffuse = layout.diffuse >= 0 ? "aDiffuse" : "vec4(1.0)";
    std::string vertexSpecular = layout.specular >= 0 ? "aSpecular" : "vec4(0.0)";
    if (layout.transformed) {
        // Render-target pixels; pixel centres at integers. Pre-lit vertices
        // carry their fog factor in the specular alpha.
        s += "    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
             "    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
             "    gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n"
             "    vec4 eye = vec4(0.0, 0.0, 0.0, 1.0);\n"
             "    vec3 normal = vec3(0.0, 0.0, 1.0);\n"
             "    vDiffuse = " +
             vertexDiffuse + ";\n    vSpecular = " + vertexSpecular +
             ";\n"
             "    vFog = " +
             (layout.specular >= 0 ? "aSpecular.a" : "1.0") + ";\n";
    } else {
        s += eye_code(f, layout, normals);
        // Direct3D's clip space into GL's: depth 0..w to -w..w, pixel centres
        // at integers, rows from the top.
        s += "    vec4 clip = uProjection * eye;\n"
             "    gl_Position = vec4(clip.x + clip.w / uViewport.z, -clip.y + clip.w / "
             "uViewport.w,\n"
             "                       2.0 * clip.z - clip.w, clip.w);\n";
        if (normals && f.normalizeNormals) {
            // Has to come before the lighting and the reflection, which both use the result. A
            // zero normal is left alone because normalising it would divide by 0.
            s += "    normal = dot(normal, normal) > 0.0 ? normalize(normal) : normal;\n";
        }
        if (f.lighting) {
            s += "    vec3 lightAmbient = vec3(0.0);\n"
                 "    vec3 lightDiffuse = vec3(0.0);\n"
                 "    vec3 lightSpecular = vec3(0.0);\n";
            for (int i = 0; i < D3D_GL_LIGHTS; ++i) {
                // Lights keep their own index rather than being packed together, so light 5 always
                // reads slot 5 of the uniform arrays.
                if (f.lightKinds[i] != 0) {
                    s += light_code(i, f.lightKinds[i], f);
                }
            }
            std::string cd = source_colour(f.diffuseSource, 0);
            std::string ca = source_colour(f.ambientSource, 1);
            std::string cs = source_colour(f.specularSource, 2);
            std::string ce = source_colour(f.emissiveSource, 3);
            // Emissive and ambient terms do not depend on the diffuse source, but the alpha comes
            // from it alone; lights do not change it.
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
        // The fog mode belongs to the pixel half of the key but decides vertex code here. The
        // choice is between the true distance from the eye and the depth along z.
        std::string distance = pixel.rangeFog ? "length(eye.xyz)" : "abs(eye.z)";
        switch (pixel.fogMode) {
        case D3DFOG_LINEAR:
            // x is the start and y the end of the fog: from 10 to 50, a vertex at 20 gets 30 / 40
            // = 0.75. The lower bound avoids a division by 0 when both are equal.
            s += "    vFog = clamp((uFogParameters.y - " + distance +
                 ") / max(uFogParameters.y - uFogParameters.x, 1e-6), 0.0, 1.0);\n";
            break;
        case D3DFOG_EXP:
            s += "    vFog = exp(-uFogParameters.z * " + distance + ");\n";
            break;
        case D3DFOG_EXP2:
            // Squares density times distance: 0.01 at 50 gives exp(-0.25), about 0.78, where the
            // plain exponential gives exp(-0.5), about 0.61.
            s += "    float fogDensity = uFogParameters.z * " + distance +
                 ";\n    vFog = exp(-fogDensity * fogDensity);\n";
            break;
        default:
            // No fog of the vertex pipeline: the vertex's specular alpha.
            s +=
                std::string("    vFog = ") + (layout.specular >= 0 ? "aSpecular.a" : "1.0") + ";\n";
            break;
        }
    }
    if (generatesReflection) {
        // Must precede the stage coordinates, which name reflection. The fixed direction also
        // covers a vertex at the eye itself, where there is nothing to normalise.
        s += std::string("    vec3 toVertex = ") +
             (f.localViewer ? "length(eye.xyz) > 0.0 ? normalize(eye.xyz) : vec3(0.0, 0.0, -1.0)"
                            : "vec3(0.0, 0.0, -1.0)") +
             ";\n    vec3 reflection = reflect(toVertex, normal);\n";
    }
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        GlStageKeyFields st = gl_stage_key_fields(key.stages[stage]);
        if (st.samples) {
            s += stage_coordinates(stage, st, layout);
        }
    }
    return s + "}\n";
}
