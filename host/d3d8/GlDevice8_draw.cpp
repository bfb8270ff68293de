// The GL backend's draws: the vertex format onto attributes, the program of
// the stored states and its uniforms.
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/GlDevice8.h"
#include "host/d3d8/d3d8_fvf.h"
#include "host/d3dx/d3dx_matrix.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The inverse transpose of the upper 3 x 3 of m, which carries normals; a
// singular matrix gives the transpose of its cofactors unscaled.
void normal_matrix(const D3dMatrix& m, float out[9]) {
    const auto& a = m.m;
    float c[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            int r1 = (r + 1) % 3;
            int r2 = (r + 2) % 3;
            int c1 = (col + 1) % 3;
            int c2 = (col + 2) % 3;
            // Taking the next two rows and columns cyclically gives each cofactor its sign without
            // a separate factor of -1.
            c[r][col] = a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1];
        }
    }
    // Expansion along the first row, reusing its cofactors.
    float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    // For a scaling by (2, 1, 1) the cofactors are 1, 2, 2 and det is 2, so the normals are scaled
    // by 0.5, 1, 1. A determinant near 0 skips the division, which would give infinities.
    float scale = std::fabs(det) > 1e-30f ? 1.0f / det : 1.0f;
    // (m^-1)^T = cofactors / det.
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            out[r * 3 + col] = c[r][col] * scale;
        }
    }
}

// A 0xAARRGGBB colour as red, green, blue and alpha from 0 to 1.
void argb(std::uint32_t c, float* out) {
    out[0] = static_cast<float>(c >> 16 & 0xFF) / 255.0f;
    out[1] = static_cast<float>(c >> 8 & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24 & 0xFF) / 255.0f;
}

// A float render state from its bits.
float state_float(std::uint32_t bits) {
    // Render states are stored as 32-bit words; copying the bytes keeps the bit pattern, where a
    // cast would convert the integer's value.
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void colour4(const D3dColorValue& c, float* out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

GLenum gl_primitive(D3dPrimitiveType type) {
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

} // namespace

// Sends the uniforms in two parts: the world matrices on each call, and the rest only when the
// state count has moved since this program last got it. The program must already be in use, as
// glUniform calls write to the current one.
void GlDevice8::setUniforms(GlProgram& program, const GlProgramKey& key) {
    const D3dMatrix& view = transform(D3DTS_VIEW);
    GlVertexKeyFields vertex = gl_vertex_key_fields(key.vertex);
    if (vertex.blendWeights == 0) {
        D3dMatrix worldView;
        // World comes first because Direct3D multiplies row vectors from the left. GL_FALSE then
        // makes GL take each stored row as a column, which suits GLSL's matrix * vector.
        d3dx_matrix_multiply(&worldView, &transform(D3DTS_WORLD), &view);
        gl_.glUniformMatrix4fv(program.worldView, 1, GL_FALSE, &worldView.m[0][0]);
        // A location of -1 means the program has no such uniform, so the inverse need not be
        // worked out.
        if (program.normalMatrix >= 0) {
            float normals[9];
            normal_matrix(worldView, normals);
            gl_.glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, normals);
        }
    } else {
        // World matrices 0 to n of the blend, each under the view.
        D3dMatrix blend[D3D_GL_BLEND_MATRICES];
        float normals[D3D_GL_BLEND_MATRICES * 9];
        // The last weight is implied by the others, so n weights blend n + 1 matrices: 3 weights
        // use world matrices 0 to 3.
        GLsizei count = static_cast<GLsizei>(vertex.blendWeights + 1);
        for (GLsizei n = 0; n < count; ++n) {
            d3dx_matrix_multiply(&blend[n], &transform(d3d_ts_world_matrix(n)), &view);
            normal_matrix(blend[n], &normals[n * 9]);
        }
        gl_.glUniformMatrix4fv(program.blendWorldView, count, GL_FALSE, &blend[0].m[0][0]);
        if (program.blendNormal >= 0) {
            gl_.glUniformMatrix3fv(program.blendNormal, count, GL_FALSE, normals);
        }
    }
    // The rest changes with the view, projection, viewport, lights, material
    // and render and stage states only.
    if (program.statesSet == stateChanges()) {
        return;
    }
    program.statesSet = stateChanges();
    gl_.glUniformMatrix4fv(program.projection, 1, GL_FALSE, &transform(D3DTS_PROJECTION).m[0][0]);
    const D3dViewport8& vp = viewport();
    gl_.glUniform4f(program.viewport, static_cast<float>(vp.x), static_cast<float>(vp.y),
                    static_cast<float>(vp.width), static_cast<float>(vp.height));
    const std::uint32_t* states = renderStates();
    if (program.textureMatrix >= 0) {
        D3dMatrix matrices[8];
        for (std::uint32_t n = 0; n < 8; ++n) {
            matrices[n] = transform(D3DTS_TEXTURE0 + n);
        }
        gl_.glUniformMatrix4fv(program.textureMatrix, 8, GL_FALSE, &matrices[0].m[0][0]);
    }
    float colour[4];
    argb(states[D3DRS_TEXTUREFACTOR], colour);
    gl_.glUniform4fv(program.textureFactor, 1, colour);
    argb(states[D3DRS_FOGCOLOR], colour);
    gl_.glUniform4fv(program.fogColour, 1, colour);
    // These three states hold the bits of floats, not integers. The fourth component is filler.
    float fog[4] = {state_float(states[D3DRS_FOGSTART]), state_float(states[D3DRS_FOGEND]),
                    state_float(states[D3DRS_FOGDENSITY]), 0.0f};
    gl_.glUniform4fv(program.fogParameters, 1, fog);
    // Only the low eight bits count, and the value stays on the scale 0 to 255.
    float reference = static_cast<float>(states[D3DRS_ALPHAREF] & 0xFF);
    gl_.glUniform1fv(program.alphaReference, 1, &reference);
    gl_.glUniform4fv(program.constants, 8, pixelConstants());
    // Lighting is part of the key by which the program was found, so a program that leaves here
    // has no use for the light values.
    if (!vertex.lighting) {
        return;
    }
    const auto& v = view.m;
    const D3dMaterial8& m = material();
    float materials[16];
    colour4(m.diffuse, materials);
    colour4(m.ambient, materials + 4);
    colour4(m.specular, materials + 8);
    colour4(m.emissive, materials + 12);
    gl_.glUniform4fv(program.material, 4, materials);
    gl_.glUniform1fv(program.power, 1, &m.power);
    float ambient[4];
    argb(states[D3DRS_AMBIENT], ambient);
    gl_.glUniform4fv(program.ambient, 1, ambient);
    std::vector<const D3dLight8*> active = enabledLights();
    // Zeroed, because all D3D_GL_LIGHTS slots are sent below: the slots past the enabled lights
    // then carry black. enabledLights() must not return more than fit.
    float position[D3D_GL_LIGHTS * 3] = {};
    float direction[D3D_GL_LIGHTS * 3] = {};
    float diffuse[D3D_GL_LIGHTS * 4] = {};
    float specular[D3D_GL_LIGHTS * 4] = {};
    float lightAmbient[D3D_GL_LIGHTS * 4] = {};
    float attenuation[D3D_GL_LIGHTS * 4] = {};
    float spot[D3D_GL_LIGHTS * 3] = {};
    for (std::size_t i = 0; i < active.size(); ++i) {
        const D3dLight8& l = *active[i];
        // Lights are given in world space; the program lights in eye space.
        const D3dVector& p = l.position;
        const D3dVector& d = l.direction;
        for (int c = 0; c < 3; ++c) {
            // Row vector times view, with row 3 as the translation. The direction leaves that row
            // out: a view that moves by (0, 0, 5) takes position (1, 2, 3) to (1, 2, 8) and keeps
            // the direction.
            position[i * 3 + c] = p.x * v[0][c] + p.y * v[1][c] + p.z * v[2][c] + v[3][c];
            direction[i * 3 + c] = d.x * v[0][c] + d.y * v[1][c] + d.z * v[2][c];
        }
        float* dir = &direction[i * 3];
        float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        // A zero direction stays zero instead of becoming NaN.
        if (length > 0.0f) {
            dir[0] /= length;
            dir[1] /= length;
            dir[2] /= length;
        }
        colour4(l.diffuse, &diffuse[i * 4]);
        colour4(l.specular, &specular[i * 4]);
        colour4(l.ambient, &lightAmbient[i * 4]);
        attenuation[i * 4] = l.attenuation0;
        attenuation[i * 4 + 1] = l.attenuation1;
        attenuation[i * 4 + 2] = l.attenuation2;
        attenuation[i * 4 + 3] = l.range;
        // Theta and phi are full cone angles in radians, so half of each is measured from the
        // axis. A phi of 90 degrees gives cos 45, about 0.707; as cosines they can be compared
        // with a dot product.
        spot[i * 3] = std::cos(l.theta * 0.5f);
        spot[i * 3 + 1] = std::cos(l.phi * 0.5f);
        spot[i * 3 + 2] = l.falloff;
    }
    gl_.glUniform3fv(program.lightPosition, D3D_GL_LIGHTS, position);
    gl_.glUniform3fv(program.lightDirection, D3D_GL_LIGHTS, direction);
    gl_.glUniform4fv(program.lightDiffuse, D3D_GL_LIGHTS, diffuse);
    gl_.glUniform4fv(program.lightSpecular, D3D_GL_LIGHTS, specular);
    gl_.glUniform4fv(program.lightAmbient, D3D_GL_LIGHTS, lightAmbient);
    gl_.glUniform4fv(program.lightAttenuation, D3D_GL_LIGHTS, attenuation);
    gl_.glUniform3fv(program.lightSpot, D3D_GL_LIGHTS, spot);
}

// Maps the vertex format to fixed attribute locations: 0 position, 1 normal, 2 and 3 colours, 4 to
// 11 texture coordinates, 12 blend weights. glVertexAttribPointer captures the buffer bound to
// GL_ARRAY_BUFFER, so the vertex buffer must be bound before this runs.
void GlDevice8::setAttributes(const D3dFvfLayout& layout, std::uint32_t stride) {
    auto attribute = [this, stride](GLuint location, std::int32_t offset, GLint size, GLenum type,
                                    GLboolean normalised) {
        // A negative offset marks a part the format lacks. Its array is switched off, or one left
        // on by an earlier format would still be read.
        if (offset < 0) {
            gl_.glDisableVertexAttribArray(location);
            return;
        }
        gl_.glEnableVertexAttribArray(location);
        // With a buffer bound, the pointer argument is a byte offset into it.
        gl_.glVertexAttribPointer(
            location, size, type, normalised, static_cast<GLsizei>(stride),
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
    };
    // The position starts each vertex; transformed vertices carry a fourth component.
    attribute(0, 0, layout.transformed ? 4 : 3, GL_FLOAT, GL_FALSE);
    attribute(1, layout.normal, 3, GL_FLOAT, GL_FALSE);
    // Direct3D colours are 0xAARRGGBB words: bytes blue, green, red, alpha.
    attribute(2, layout.diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    attribute(3, layout.specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    for (std::uint32_t t = 0; t < 8; ++t) {
        attribute(4 + t, t < layout.textureSets ? layout.texture[t] : -1, 2, GL_FLOAT, GL_FALSE);
    }
    // Weights follow the three position floats, hence byte 12. An attribute holds four components
    // at most, so a fifth is left out.
    attribute(12, layout.weights > 0 ? 12 : -1,
              static_cast<GLint>(layout.weights > 4 ? 4 : layout.weights), GL_FLOAT, GL_FALSE);
}

// Checks the draw first and then sets up only what differs from last_. The order counts: target,
// program, uniforms, attributes, stages and states all have to be in place before the GL draw.
HRESULT GlDevice8::drawAnswer(const D3dDraw& draw) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    if (!bindTarget()) {
        return D3DERR_INVALIDCALL;
    }
    const std::uint32_t fvf = vertexShader();
    const D3dFvfLayout layout = d3d_fvf_layout(fvf);
    const std::uint32_t stride = streamStride();
    // Whole vertices only: 1000 bytes at a stride of 32 hold 31.
    const std::uint32_t vertices = stream()->length() / stride;
    // Refuses a format without a position, and one whose vertex is longer than the stride.
    if (layout.positionSize == 0 || layout.stride > stride) {
        return D3DERR_INVALIDCALL;
    }
    // Indices are checked against the stream: GL would read past it.
    std::uint32_t indexSize = 2;
    if (draw.indexed) {
        Direct3DIndexBuffer8* ib = indices();
        indexSize = ib->format() == D3DFMT_INDEX32 ? 4 : 2;
        const std::uint8_t* bytes = ib->bytes() + std::size_t{draw.first} * indexSize;
        for (std::uint32_t n = 0; n < draw.count; ++n) {
            // Starts at 0 because a 16-bit index fills only two of the four bytes.
            std::uint32_t index = 0;
            std::memcpy(&index, bytes + std::size_t{n} * indexSize, indexSize);
            // Added in 64 bits so that the sum cannot wrap. With 31 vertices, index 28 and base 3
            // make 31, one past the last, and the whole draw is refused before anything is drawn.
            if (std::uint64_t{index} + static_cast<std::uint32_t>(draw.baseVertex) >= vertices) {
                return D3DERR_INVALIDCALL;
            }
        }
    }

    // The key depends on the stored states and the vertex format, so it is built again only when
    // one of them has changed.
    if (last_.keyChanges != stateChanges() || last_.keyFvf != fvf) {
        last_.key = programKey(layout);
        last_.keyChanges = stateChanges();
        last_.keyFvf = fvf;
    }
    const GlProgramKey key = last_.key;
    GlProgram& program = programs_.find(key, pixelShader(), gl_);
    // Without a program nothing is drawn, yet the call answers success.
    if (program.name == 0) {
        return D3D_OK;
    }

    GLuint vertexBuffer = bufferOf(stream(), GL_ARRAY_BUFFER);
    // Sampler uniforms need a current program, so they are set after the switch. Each points at
    // the unit of its own stage; -1 marks a stage the program does not sample.
    if (program.name != last_.program) {
        gl_.glUseProgram(program.name);
        for (GLint unit = 0; unit < 8; ++unit) {
            if (program.samplers[unit] >= 0) {
                gl_.glUniform1i(program.samplers[unit], unit);
            }
        }
        last_.program = program.name;
    }
    setUniforms(program, key);
    // The attribute setup depends on these three values alone, so a draw that shares them all
    // keeps the setup of the last.
    if (vertexBuffer != last_.buffer || fvf != last_.fvf || stride != last_.stride) {
        setAttributes(layout, stride);
        last_.buffer = vertexBuffer;
        last_.fvf = fvf;
        last_.stride = stride;
    }
    bindStages(key);
    applyDrawStates();

    if (draw.indexed) {
        // The name returned is not needed: the draw reads the element buffer bound to the vertex
        // array.
        bufferOf(indices(), GL_ELEMENT_ARRAY_BUFFER);
        // The start is given in bytes: first 6 with 16-bit indices is offset 12. GL adds
        // baseVertex to each index itself, which matches the sum checked above.
        gl_.glDrawElementsBaseVertex(
            gl_primitive(draw.type), static_cast<GLsizei>(draw.count),
            indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(draw.first) * indexSize),
            draw.baseVertex);
    } else {
        gl_.glDrawArrays(gl_primitive(draw.type), static_cast<GLint>(draw.first),
                         static_cast<GLsizei>(draw.count));
    }
    return D3D_OK;
}
