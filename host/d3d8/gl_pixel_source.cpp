// The pixel half of a GL backend program: Direct3D's texture stages (or a
// version 1.1 pixel shader) for one key, then the specular add, the fog and
// the alpha test.
//
// The stages run in order until the first disabled colour operation; the
// current colour starts as the diffuse colour and the temporary register as
// 0; each stage's colour and alpha results are clamped to 0..1 and go to the
// current colour or, with RESULTARG TEMP, to the temporary register. A stage
// whose alpha operation is disabled passes the current alpha on.
#include "host/d3d8/GlProgramCache.h"
#include "host/d3d8/d3d8_draw_types.h"

#include <string>

namespace {

std::string number(std::uint32_t n) {
    return std::to_string(n);
}

// The name of a stage's sample. stage_code declares it inside the stage's own block and only for a
// stage that samples, so no other stage can read it.
std::string texel(std::uint32_t stage) {
    return "texel" + number(stage);
}

// An argument as a vec4 expression.
std::string argument(std::uint32_t arg, std::uint32_t stage) {
    // The switch looks at the select bits alone; the two modifier bits are applied afterwards,
    // replicate before complement. D3DTA_TFACTOR with both gives "(1.0 - vec4(uTextureFactor.a))".
    // The result is a plain name, a constructor or a bracketed term, so operation() can join
    // arguments without adding brackets of its own.
    std::string base;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        base = "vDiffuse";
        break;
    case D3DTA_TEXTURE:
        base = texel(stage);
        break;
    case D3DTA_TFACTOR:
        base = "uTextureFactor";
        break;
    case D3DTA_SPECULAR:
        base = "vSpecular";
        break;
    case D3DTA_TEMP:
        base = "temp";
        break;
    default:
        base = "current";
        break;
    }
    if ((arg & D3DTA_ALPHAREPLICATE) != 0) {
        base = "vec4(" + base + ".a)";
    }
    if ((arg & D3DTA_COMPLEMENT) != 0) {
        base = "(1.0 - " + base + ")";
    }
    return base;
}

// The result of an operation on the arguments (x0 for ARG0), as a vec4.
std::string operation(std::uint32_t op, const std::string& x0, const std::string& x1,
                      const std::string& x2, std::uint32_t stage) {
    // Each result is a bare expression: the caller has to bracket it before taking .rgb or .a, or
    // the swizzle would bind to the last operand alone. Values may leave 0..1 here; stage_code
    // clamps them.
    switch (op) {
    case D3DTOP_SELECTARG1:
        return x1;
    case D3DTOP_SELECTARG2:
        return x2;
    case D3DTOP_MODULATE:
        return x1 + " * " + x2;
    case D3DTOP_MODULATE2X:
        return x1 + " * " + x2 + " * 2.0";
    case D3DTOP_MODULATE4X:
        return x1 + " * " + x2 + " * 4.0";
    case D3DTOP_ADD:
        return x1 + " + " + x2;
    case D3DTOP_ADDSIGNED:
        return x1 + " + " + x2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
        return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
        return x1 + " - " + x2;
    case D3DTOP_ADDSMOOTH:
        return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    case D3DTOP_BLENDDIFFUSEALPHA:
        // mix(a, b, t) is a at t = 0, hence ARG2 first: with a diffuse alpha of 0.25 the result is
        // 0.75 * ARG2 + 0.25 * ARG1. The other blends differ only in where the factor comes from.
        return "mix(" + x2 + ", " + x1 + ", vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + x2 + ", " + x1 + ", " + texel(stage) + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + x2 + ", " + x1 + ", uTextureFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + x2 + ", " + x1 + ", current.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return x1 + " + " + x2 + " * (1.0 - " + texel(stage) + ".a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return x1 + " + " + x1 + ".a * " + x2;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return x1 + " * " + x2 + " + " + x1 + ".a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return "(1.0 - " + x1 + ".a) * " + x2 + " + " + x1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return "(1.0 - " + x1 + ") * " + x2 + " + " + x1 + ".a";
    case D3DTOP_DOTPRODUCT3:
        // Takes both colours as signed vectors, since 4 * (a - 0.5) * (b - 0.5) equals (2a - 1) *
        // (2b - 1). Two arguments of (0.5, 0.5, 1.0) give 4 * 0.25 = 1. The vec4 puts the same
        // value in alpha, so an alpha operation can use it too.
        return "vec4(4.0 * dot(" + x1 + ".rgb - 0.5, " + x2 + ".rgb - 0.5))";
    case D3DTOP_MULTIPLYADD:
        return x0 + " + " + x1 + " * " + x2;
    case D3DTOP_LERP:
        return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
    default:
        // Bump mapping and premodulation are not run: the colour passes.
        return "current";
    }
}

std::string stage_code(std::uint32_t stage, const GlStageKeyFields& s) {
    // The braces give each stage its own colour, alpha and texel, so the names can repeat; current
    // and temp are declared outside them and carry values from stage to stage.
    std::string code = "    {\n";
    if (s.samples) {
        std::string coordinates = "vStage" + number(stage);
        std::string at = coordinates + ".xy";
        // Projection divides by the last coordinate the transform produces: stage 1 with a count
        // of 3 samples at "vStage1.xy / vStage1.z". The empty entries of the table stand for
        // counts 0 and 1, which the condition keeps out.
        if (s.projected && s.transformCount >= 2) {
            const char* last[] = {"", "", "y", "z", "w"};
            at += " / " + coordinates + "." + last[s.transformCount];
        }
        code += "        vec4 " + texel(stage) + " = texture(uTexture" + number(stage) + ", " + at +
                ");\n";
    }
    // Colour and alpha are both worked out before current or temp is assigned, so the alpha
    // operation still reads the values the previous stage left, not this stage's colour.
    code += "        vec3 colour = (" +
            operation(s.colourOp, argument(s.colourArgs[0], stage),
                      argument(s.colourArgs[1], stage), argument(s.colourArgs[2], stage), stage) +
            ").rgb;\n";
    if (s.alphaOp == 0) {
        code += "        float alpha = current.a;\n";
    } else {
        code += "        float alpha = (" +
                operation(s.alphaOp, argument(s.alphaArgs[0], stage),
                          argument(s.alphaArgs[1], stage), argument(s.alphaArgs[2], stage), stage) +
                ").a;\n";
    }
    code += std::string("        ") + (s.resultTemp ? "temp" : "current") +
            " = clamp(vec4(colour, alpha), 0.0, 1.0);\n    }\n";
    return code;
}

std::string shader_register(const D3dShaderRegister& r) {
    // Names destinations as well as sources. A destination has to come without the two modifiers,
    // because the expressions they build cannot be assigned to.
    std::string name;
    switch (r.kind) {
    case D3DSPR_TEMP:
        name = "r" + number(r.index);
        break;
    case D3DSPR_INPUT:
        name = r.index == 0 ? "vDiffuse" : "vSpecular";
        break;
    case D3DSPR_CONST:
        name = "uConstants[" + number(r.index) + "]";
        break;
    default:
        name = "t" + number(r.index);
        break;
    }
    if (r.alphaReplicate) {
        name = "vec4(" + name + ".a)";
    }
    if (r.complement) {
        name = "(1.0 - " + name + ")";
    }
    return name;
}

// A version 1.1 program: registers hold -1..1, r0 is the result.
std::string shader_code(const D3dPixelShader& shader) {
    // These six registers are all the program declares, so an instruction that names a higher r or
    // t index gives a shader that does not compile.
    std::string code = "    vec4 r0 = vec4(0.0);\n    vec4 r1 = vec4(0.0);\n";
    for (std::uint32_t stage = 0; stage < 4; ++stage) {
        code += "    vec4 t" + number(stage) + " = vec4(0.0);\n";
    }
    for (const D3dShaderInstruction& i : shader.instructions) {
        std::string dest = shader_register(i.dest);
        // The destination's index selects the texture and the coordinates too: t2 reads uTexture2
        // at vStage2. Both are declared only for stages marked as sampling in the key, so the key
        // must mark every stage the shader samples.
        if (i.opcode == D3DSIO_TEX) {
            code += "    " + dest + " = texture(uTexture" + number(i.dest.index) + ", vStage" +
                    number(i.dest.index) + ".xy);\n";
            continue;
        }
        std::string a = shader_register(i.sources[0]);
        std::string b = i.sourceCount > 1 ? shader_register(i.sources[1]) : std::string();
        std::string c = i.sourceCount > 2 ? shader_register(i.sources[2]) : std::string();
        std::string value;
        switch (i.opcode) {
        case D3DSIO_MOV:
            value = a;
            break;
        case D3DSIO_ADD:
            value = a + " + " + b;
            break;
        case D3DSIO_MUL:
            value = a + " * " + b;
            break;
        case D3DSIO_MAD:
            value = a + " * " + b + " + " + c;
            break;
        default: // D3DSIO_LRP
            // The first source is the weight: a * b + (1 - a) * c, so c is what remains at weight
            // 0. Any opcode not named above ends up here as well and needs three sources.
            value = "mix(" + c + ", " + b + ", " + a + ")";
            break;
        }
        code += "    " + dest + " = clamp(" + value + ", -1.0, 1.0);\n";
    }
    return code + "    current = clamp(r0, 0.0, 1.0);\n";
}

std::string alpha_test(std::uint32_t function) {
    // Indexed by the D3DCMP value, from D3DCMP_NEVER at 1 to D3DCMP_GREATEREQUAL at 7. 0 and
    // D3DCMP_ALWAYS need no code, as every pixel passes.
    const char* comparisons[] = {"", "false", "<", "==", "<=", ">", "!=", ">="};
    if (function == 0 || function >= D3DCMP_ALWAYS) {
        return "";
    }
    std::string passes = function == D3DCMP_NEVER
                             ? std::string("false")
                             : "alpha " + std::string(comparisons[function]) + " uAlphaReference";
    // The alpha is rounded to a whole step of 0..255 first, which makes the equality tests exact;
    // uAlphaReference must be on that same scale. An alpha of 0.5 becomes floor(127.5 + 0.5) = 128
    // and passes ">" against 127 but not against 128.
    return "    float alpha = floor(colour.a * 255.0 + 0.5);\n    if (!(" + passes +
           ")) {\n        discard;\n    }\n";
}

} // namespace

std::string gl_pixel_source(const GlProgramKey& key, const D3dPixelShader* shader) {
    GlPixelKeyFields f = gl_pixel_key_fields(key.pixel);
    std::string s = "#version 330 core\n"
                    "in vec4 vDiffuse;\n"
                    "in vec4 vSpecular;\n"
                    "in float vFog;\n";
    // gl_vertex_source writes its vStage outputs under the same condition. The two must stay in
    // step, or this half would read an input the vertex half does not provide and the program
    // would not link.
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        if (gl_stage_key_fields(key.stages[stage]).samples) {
            s += "in vec4 vStage" + number(stage) + ";\n";
            s += "uniform sampler2D uTexture" + number(stage) + ";\n";
        }
    }
    s += "uniform vec4 uTextureFactor;\n"
         "uniform vec4 uFogColour;\n"
         "uniform float uAlphaReference;\n"
         "uniform vec4 uConstants[8];\n"
         "out vec4 fragColour;\n"
         "void main() {\n"
         "    vec4 current = vDiffuse;\n"
         "    vec4 temp = vec4(0.0);\n";
    if (f.shader != 0 && shader != nullptr) {
        s += shader_code(*shader);
    } else {
        for (std::uint32_t stage = 0; stage < 8; ++stage) {
            GlStageKeyFields st = gl_stage_key_fields(key.stages[stage]);
            // The key holds a disabled colour operation as 0. When stage 0 is disabled no stage
            // code is written and the diffuse colour passes through.
            if (st.colourOp == 0) {
                break;
            }
            s += stage_code(stage, st);
        }
    }
    s += "    vec4 colour = current;\n";
    // Only rgb is changed here and in the fog, so the alpha test below still sees the alpha of the
    // last stage or of r0. A pixel shader gets no automatic add; it can read vSpecular itself.
    if (f.specular && f.shader == 0) {
        s += "    colour.rgb = min(colour.rgb + vSpecular.rgb, vec3(1.0));\n";
    }
    if (f.fog) {
        // A factor of 1 keeps the colour and 0 gives pure fog: at 0.25 three quarters are fog
        // colour. The clamp is needed because vFog can come straight from vertex data.
        s += "    colour.rgb = mix(uFogColour.rgb, colour.rgb, clamp(vFog, 0.0, 1.0));\n";
    }
    s += alpha_test(f.alphaTest);
    return s + "    fragColour = colour;\n}\n";
}
