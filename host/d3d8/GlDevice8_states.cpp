// The GL backend's reading of the stored states at draw time: the program key
// (vertex, pixel and stage parts), the depth, cull, blend and colour-write
// states, and each stage's texture and sampler.
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/GlDevice8.h"
#include "host/d3d8/d3d8_fvf.h"

#include <cstring>
#include <vector>

namespace {

// The material source in effect: a vertex colour counts only with
// COLORVERTEX on and when the vertex has it.
std::uint32_t source_in_effect(std::uint32_t source, bool colourVertex, const D3dFvfLayout& l) {
    // A negative offset in the layout means the vertex lacks that colour. Values above COLOR2 are
    // unknown and fall back to the material too.
    if (!colourVertex || (source == D3DMCS_COLOR1 && l.diffuse < 0) ||
        (source == D3DMCS_COLOR2 && l.specular < 0) || source > D3DMCS_COLOR2) {
        return D3DMCS_MATERIAL;
    }
    return source;
}

// Which of ARG0, ARG1 and ARG2 an operation reads.
void arguments_read(std::uint32_t op, bool read[3]) {
    // MULTIPLYADD and LERP are the operations with three arguments. The answer for operation 0
    // still names ARG1 and ARG2, so callers check for 0 themselves.
    read[0] = op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP;
    read[1] = op != D3DTOP_SELECTARG2;
    read[2] = op != D3DTOP_SELECTARG1;
}

// Tells whether a stage needs its texture: through an argument the operation really reads, or
// because the blend factor is the texture's alpha. The mask strips modifiers, so 0x12, the texture
// complemented, still counts as D3DTA_TEXTURE, which is 2.
bool reads_texture(std::uint32_t op, const std::uint32_t args[3]) {
    bool read[3];
    arguments_read(op, read);
    for (int n = 0; n < 3; ++n) {
        if (read[n] && (args[n] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) {
            return true;
        }
    }
    return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
}

// The operations a key runs: DISABLE and unknown values are 0.
std::uint32_t known_op(std::uint32_t op) {
    // DISABLE is 1 and LERP 26, so 4 stays 4 while 1 and 27 give 0.
    return op > D3DTOP_DISABLE && op <= D3DTOP_LERP ? op : 0;
}

// Factors without a case, D3DBLEND_ONE among them, give GL_ONE. The two "both" factors are not
// known here; applyDrawStates() replaces them before it calls.
GLenum gl_blend_factor(std::uint32_t factor) {
    switch (factor) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum gl_blend_equation(std::uint32_t op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// WRAP has no case of its own and repeats by the default, as do unknown modes.
GLint gl_address(std::uint32_t mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// GL joins the minifying and the mip filter in one value, where Direct3D keeps two states. Linear
// within a level and point between levels gives GL_LINEAR_MIPMAP_NEAREST. Anisotropic is treated
// as linear in both places.
GLint gl_min_filter(std::uint32_t min, std::uint32_t mip) {
    bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC;
    switch (mip) {
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
    case D3DTEXF_ANISOTROPIC:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        // Without mip filtering only the first level is read.
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

} // namespace

// Takes enabled lights in the order of lights() until D3D_GL_LIGHTS are found; further ones have
// no effect. That cap also bounds the index programKey() uses for lightKinds. The pointers lead
// into the stored entries, so they should be used before the lights change.
std::vector<const D3dLight8*> GlDevice8::enabledLights() const {
    std::vector<const D3dLight8*> active;
    for (const auto& entry : lights()) {
        if (entry.second.enabled && active.size() < D3D_GL_LIGHTS) {
            active.push_back(&entry.second.light);
        }
    }
    return active;
}

// Boils the render and stage states down to the values a program depends on. A state that has no
// effect in the present setup is left at zero, so draws that differ just in ignored states share
// one key. Vertex, pixel and stage parts are packed separately.
GlProgramKey GlDevice8::programKey(const D3dFvfLayout& layout) {
    const std::uint32_t* states = renderStates();
    GlVertexKeyFields fields = {};
    fields.fvf = vertexShader();
    // Vertices that arrive already transformed are not lit, whatever the state says.
    fields.lighting = !layout.transformed && states[D3DRS_LIGHTING] != 0;
    if (fields.lighting) {
        bool colourVertex = states[D3DRS_COLORVERTEX] != 0;
        fields.localViewer = states[D3DRS_LOCALVIEWER] != 0;
        fields.normalizeNormals = states[D3DRS_NORMALIZENORMALS] != 0;
        fields.specular = states[D3DRS_SPECULARENABLE] != 0;
        fields.diffuseSource =
            source_in_effect(states[D3DRS_DIFFUSEMATERIALSOURCE], colourVertex, layout);
        fields.specularSource =
            source_in_effect(states[D3DRS_SPECULARMATERIALSOURCE], colourVertex, layout);
        fields.ambientSource =
            source_in_effect(states[D3DRS_AMBIENTMATERIALSOURCE], colourVertex, layout);
        fields.emissiveSource =
            source_in_effect(states[D3DRS_EMISSIVEMATERIALSOURCE], colourVertex, layout);
        std::vector<const D3dLight8*> active = enabledLights();
        for (std::size_t i = 0; i < active.size(); ++i) {
            fields.lightKinds[i] = active[i]->type;
        }
    } else if (!layout.transformed) {
        // The reflection vector follows the viewer setting without lighting too.
        fields.localViewer = states[D3DRS_LOCALVIEWER] != 0;
        fields.normalizeNormals = states[D3DRS_NORMALIZENORMALS] != 0;
    }
    std::uint32_t blend = states[D3DRS_VERTEXBLEND];
    if (!layout.transformed && blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS) {
        // The state cannot ask for more weights than the vertex carries: 3WEIGHTS with one weight
        // in the layout gives 1.
        fields.blendWeights = blend < layout.weights ? blend : layout.weights;
    }

    GlProgramKey key;
    key.vertex = gl_vertex_key(fields);
    const D3dPixelShader* shader = pixelShader();
    GlPixelKeyFields pixel = {};
    pixel.specular = states[D3DRS_SPECULARENABLE] != 0;
    // A comparison that always passes is the same as no test, so both leave alphaTest at 0 and
    // need no separate program. A value outside the enumeration ends up as 0 too.
    if (states[D3DRS_ALPHATESTENABLE] != 0 && states[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS) {
        pixel.alphaTest = states[D3DRS_ALPHAFUNC] >= D3DCMP_NEVER && states[D3DRS_ALPHAFUNC] < 8
                              ? states[D3DRS_ALPHAFUNC]
                              : 0;
    }
    if (states[D3DRS_FOGENABLE] != 0) {
        pixel.fog = true;
        std::uint32_t mode = states[D3DRS_FOGVERTEXMODE];
        // Transformed vertices get no fog computed from a vertex mode, and an unknown mode counts
        // as NONE; the fog flag itself stays on.
        pixel.fogMode = !layout.transformed && mode <= D3DFOG_LINEAR ? mode : D3DFOG_NONE;
        pixel.rangeFog = pixel.fogMode != D3DFOG_NONE && states[D3DRS_RANGEFOGENABLE] != 0;
    }
    pixel.shader = shader != nullptr ? pixelShaderHandle() : 0;
    key.pixel = gl_pixel_key(pixel);

    // The stage cascade stops at the first disabled colour operation. With MODULATE, DISABLE and
    // ADD in stages 0 to 2, the ADD does not run and its stage stays empty in the key.
    bool ended = false;
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        GlStageKeyFields f = {};
        if (shader != nullptr) {
            // With a pixel shader the stage operations play no part; the shader alone says which
            // stages sample, and colourOp stays 0.
            f.samples = d3d_pixel_shader_samples(*shader, stage);
        } else if (!ended) {
            f.colourOp = known_op(stageState(stage, D3DTSS_COLOROP));
            ended = f.colourOp == 0;
        }
        if (f.colourOp != 0) {
            const std::uint32_t colourArgs[3] = {stageState(stage, D3DTSS_COLORARG0),
                                                 stageState(stage, D3DTSS_COLORARG1),
                                                 stageState(stage, D3DTSS_COLORARG2)};
            const std::uint32_t alphaArgs[3] = {stageState(stage, D3DTSS_ALPHAARG0),
                                                stageState(stage, D3DTSS_ALPHAARG1),
                                                stageState(stage, D3DTSS_ALPHAARG2)};
            f.alphaOp = known_op(stageState(stage, D3DTSS_ALPHAOP));
            bool colourRead[3];
            bool alphaRead[3];
            arguments_read(f.colourOp, colourRead);
            arguments_read(f.alphaOp, alphaRead);
            for (int n = 0; n < 3; ++n) {
                // The mask keeps the source selector and the complement and alpha-replicate bits.
                // An argument the operation does not read becomes 0, so a stale value in it does
                // not lead to another program.
                f.colourArgs[n] = colourRead[n] ? colourArgs[n] & 0x3F : 0;
                // The test of alphaOp is needed because arguments_read() reports arguments even
                // for operation 0.
                f.alphaArgs[n] = f.alphaOp != 0 && alphaRead[n] ? alphaArgs[n] & 0x3F : 0;
            }
            f.resultTemp = stageState(stage, D3DTSS_RESULTARG) == D3DTA_TEMP;
            f.samples = reads_texture(f.colourOp, colourArgs) ||
                        (f.alphaOp != 0 && reads_texture(f.alphaOp, alphaArgs));
        }
        if (f.samples) {
            std::uint32_t index = stageState(stage, D3DTSS_TEXCOORDINDEX);
            std::uint32_t transform = stageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS);
            // The high half of the state chooses how coordinates are generated, the low half which
            // vertex set is read. 0x00020001 gives generation 2 and set 1, 3 gives generation 0
            // and set 3, and a set number of 8 or more becomes 7.
            f.generation = index >> 16 & 3;
            f.coordinateSet = (index & 0xFFFF) < 8 ? index & 0xFFFF : 7;
            // Generated coordinates read no vertex set, so the number is dropped to keep equal
            // programs under one key.
            if (f.generation != 0) {
                f.coordinateSet = 0;
            }
            // The low byte counts the transformed coordinates and PROJECTED is a flag above it.
            // 0x103 gives a count of 3, projected; 0x100 alone has a count of 0 and so no
            // projection.
            f.transformCount = (transform & 0xFF) <= D3DTTFF_COUNT4 ? transform & 0xFF : 0;
            f.projected = f.transformCount != 0 && (transform & D3DTTFF_PROJECTED) != 0;
        }
        // Stages that do nothing are stored as well, from fields that are all zero.
        key.stages[stage] = gl_stage_key(f);
    }
    return key;
}

// Packs the states into one 64-bit word and leaves GL alone when it equals the last one applied. A
// state read further down must also be in that word, or a change to it alone would go unnoticed.
void GlDevice8::applyDrawStates() {
    const std::uint32_t* states = renderStates();
    bool blending = states[D3DRS_ALPHABLENDENABLE] != 0;
    // Each state has its own bits: depth test 0, comparison 1 to 8, depth write 9, culling 10 to
    // 17, blending 18. Bit 63 is set in every word, so a last_.states of zero matches none and
    // forces the GL calls. Depth testing counts as on only with a depth surface.
    std::uint64_t packed = std::uint64_t{states[D3DRS_ZENABLE] != 0 && depthSurface() != nullptr} |
                           std::uint64_t{states[D3DRS_ZFUNC] & 0xFF} << 1 |
                           std::uint64_t{states[D3DRS_ZWRITEENABLE] != 0} << 9 |
                           std::uint64_t{states[D3DRS_CULLMODE] & 0xFF} << 10 |
                           std::uint64_t{blending} << 18 | std::uint64_t{1} << 63;
    // Factors and equation take bits 19 to 29, and only while blending is on; when it is off,
    // changing them makes no GL calls.
    if (blending) {
        packed |= std::uint64_t{states[D3DRS_SRCBLEND] & 0xF} << 19 |
                  std::uint64_t{states[D3DRS_DESTBLEND] & 0xF} << 23 |
                  std::uint64_t{states[D3DRS_BLENDOP] & 0x7} << 27;
    }
    packed |= std::uint64_t{states[D3DRS_COLORWRITEENABLE] & 0xF} << 30;
    if (packed == last_.states) {
        return;
    }
    last_.states = packed;
    if (states[D3DRS_ZENABLE] != 0 && depthSurface() != nullptr) {
        gl_.glEnable(GL_DEPTH_TEST);
        // Both enumerations list the comparisons in the same order, Direct3D's from 1. LESSEQUAL
        // is 4, so GL_NEVER + 3 gives GL_LEQUAL, which is also the fallback for unknown values.
        std::uint32_t func = states[D3DRS_ZFUNC];
        gl_.glDepthFunc(func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + func - 1
                                                                      : GL_LEQUAL);
    } else {
        gl_.glDisable(GL_DEPTH_TEST);
    }
    gl_.glDepthMask(states[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);
    // Rows from the top reverse the winding GL sees: Direct3D's clockwise is
    // GL's counter-clockwise.
    std::uint32_t cull = states[D3DRS_CULLMODE];
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
        gl_.glEnable(GL_CULL_FACE);
        gl_.glCullFace(GL_BACK);
        // The back faces are dropped, so the front is the winding that stays. For D3DCULL_CW GL's
        // clockwise faces are the front, and its counter-clockwise ones, clockwise to Direct3D,
        // go.
        gl_.glFrontFace(cull == D3DCULL_CW ? GL_CW : GL_CCW);
    } else {
        gl_.glDisable(GL_CULL_FACE);
    }
    if (blending) {
        std::uint32_t source = states[D3DRS_SRCBLEND];
        std::uint32_t destination = states[D3DRS_DESTBLEND];
        // The "both" factors set the pair from the source alone.
        if (source == D3DBLEND_BOTHSRCALPHA) {
            source = D3DBLEND_SRCALPHA;
            destination = D3DBLEND_INVSRCALPHA;
        } else if (source == D3DBLEND_BOTHINVSRCALPHA) {
            source = D3DBLEND_INVSRCALPHA;
            destination = D3DBLEND_SRCALPHA;
        }
        gl_.glEnable(GL_BLEND);
        gl_.glBlendFunc(gl_blend_factor(source), gl_blend_factor(destination));
        gl_.glBlendEquation(gl_blend_equation(states[D3DRS_BLENDOP]));
    } else {
        gl_.glDisable(GL_BLEND);
    }
    std::uint32_t write = states[D3DRS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a value of 7 writes the colour and
    // leaves the alpha in the target alone.
    gl_.glColorMask((write & 1) != 0 ? GL_TRUE : GL_FALSE, (write & 2) != 0 ? GL_TRUE : GL_FALSE,
                    (write & 4) != 0 ? GL_TRUE : GL_FALSE, (write & 8) != 0 ? GL_TRUE : GL_FALSE);
}

// Brings a stage's sampler object in line with its stage states. The settings go into the sampler,
// not the texture, so one texture can be read in different ways by two stages.
void GlDevice8::applySampler(std::uint32_t stage) {
    const std::uint32_t state[7] = {
        stageState(stage, D3DTSS_ADDRESSU),   stageState(stage, D3DTSS_ADDRESSV),
        stageState(stage, D3DTSS_MAGFILTER),  stageState(stage, D3DTSS_MINFILTER),
        stageState(stage, D3DTSS_MIPFILTER),  stageState(stage, D3DTSS_MIPMAPLODBIAS),
        stageState(stage, D3DTSS_BORDERCOLOR)};
    auto& last = last_.samplers[stage];
    // The set flag tells a sampler not yet written from one whose states happen to be zero.
    if (last.set && std::memcmp(last.state, state, sizeof(state)) == 0) {
        return;
    }
    std::memcpy(last.state, state, sizeof(state));
    last.set = true;
    GLuint sampler = samplers_[stage];
    gl_.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, gl_address(state[0]));
    gl_.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, gl_address(state[1]));
    gl_.glSamplerParameteri(
        sampler, GL_TEXTURE_MAG_FILTER,
        state[2] == D3DTEXF_LINEAR || state[2] == D3DTEXF_ANISOTROPIC ? GL_LINEAR : GL_NEAREST);
    gl_.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, gl_min_filter(state[3], state[4]));
    float bias;
    // The state holds the bits of a float in an integer. 0x3F800000 means 1.0; a plain cast would
    // turn it into 1065353216.
    std::memcpy(&bias, &state[5], sizeof(bias));
    gl_.glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, bias);
    std::uint32_t b = state[6];
    // The colour is packed as 0xAARRGGBB while GL wants red first. 0x80FF0000 becomes 1, 0, 0 and
    // an alpha of 128 / 255, about 0.5.
    const float border[4] = {
        static_cast<float>(b >> 16 & 0xFF) / 255.0f, static_cast<float>(b >> 8 & 0xFF) / 255.0f,
        static_cast<float>(b & 0xFF) / 255.0f, static_cast<float>(b >> 24 & 0xFF) / 255.0f};
    gl_.glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
}

// Binds texture and sampler states for the stages the key samples and skips the rest, whose units
// keep what they had. The key should come from programKey() under the current states, since it
// alone decides which stages are visited.
void GlDevice8::bindStages(const GlProgramKey& key) {
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        if (!gl_stage_key_fields(key.stages[stage]).samples) {
            continue;
        }
        // The unit is chosen before textureOf() runs, because that binds, and perhaps uploads, on
        // the active unit.
        gl_.glActiveTexture(GL_TEXTURE0 + stage);
        Direct3DBaseTexture8* bound = texture(stage);
        // A stage that samples with no texture set reads white_ instead.
        GLuint name = bound != nullptr ? textureOf(bound) : white_;
        gl_.glBindTexture(GL_TEXTURE_2D, name);
        applySampler(stage);
    }
    // Unit 0 is left active, so later binds outside this loop do not disturb a higher stage.
    gl_.glActiveTexture(GL_TEXTURE0);
}
