// Screen-space text and sprites. Text of one font is queued into the first
// screen buffer, four glyph vertices a character copied from the font's
// vertex buffer, and drawn with the quad indices in one call when the queue
// is full, when the font changes, when blending is switched off or when the
// scene ends. Characters are unsigned bytes.
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/MaterialState.h"
#include "render/d3d8/VertexBuffer.h"

#include <cstring>

namespace {

// Positions are already in screen pixels, so no transform or lighting applies. The flags must
// match the layout of RenderScreenVertex: four floats, a colour and one coordinate pair.
constexpr std::uint32_t RND_SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr int RND_SCREEN_VERTICES = 1024;
// A string is queued in pieces of at most this many characters, so each
// piece fits the screen buffer after a flush.
constexpr int RND_TEXT_PIECE = RND_SCREEN_VERTICES / 4;
// The value is the same at all corners, so textures are interpolated without perspective.
constexpr float RND_TEXT_RHW = 100.0f;

// Where a font vertex's first coordinate pair lies, in floats: after the
// position (3, or 4 pre-transformed), the normal, point size and colours.
int coordinate_floats(std::uint32_t fvf) {
    // For example, a position, a normal and a diffuse colour give 3 + 3 + 1 = 7 floats, so the
    // pair starts at byte 28.
    int at = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 4 : 3;
    at += (fvf & D3DFVF_NORMAL) != 0 ? 3 : 0;
    at += (fvf & D3DFVF_PSIZE) != 0 ? 1 : 0;
    at += (fvf & D3DFVF_DIFFUSE) != 0 ? 1 : 0;
    at += (fvf & D3DFVF_SPECULAR) != 0 ? 1 : 0;
    return at;
}

// Font vertices are plain bytes with a varying stride, so the value is copied out and not read
// through a float pointer.
float float_at(const std::uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

DeviceTexture* font_texture(const DrawBatch& font) {
    return font.material != nullptr ? font.material->textures[RND_SLOT_BASE] : nullptr;
}

} // namespace

// Prepares the device for flat drawing; restoreScreenStates must follow with the same
// pointFiltering value. It does not turn blending on, so that is up to the caller.
void RenderDriver::screenStates(DeviceTexture* texture, bool pointFiltering) {
    d3dDevice->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dDevice->setTexture(0, texture != nullptr ? texture->d3dTexture : nullptr);
    d3dDevice->setVertexShader(RND_SCREEN_FVF);
    if (pointFiltering) {
        d3dDevice->setTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        d3dDevice->setTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    }
    d3dDevice->setTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    fogOff();
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Set on the device directly, not through setBlendFactors, so the mirror keeps the caller's
    // factors for restoreScreenStates.
    d3dDevice->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3dDevice->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Filters and the alpha operation return to fixed values, while blend factors and culling come
// from the mirrors.
void RenderDriver::restoreScreenStates(bool pointFiltering) {
    if (pointFiltering) {
        d3dDevice->setTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        d3dDevice->setTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    d3dDevice->setTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    d3dDevice->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d3dDevice->setRenderState(D3DRS_SRCBLEND, sourceFactor);
    d3dDevice->setRenderState(D3DRS_DESTBLEND, destinationFactor);
    d3dDevice->setRenderState(D3DRS_CULLMODE, cullState);
    fogBack();
}

// The flush comes first because queued text is drawn with the texture of the current font. The
// batch is copied, but its buffers and material are still the caller's and must outlive their use.
// A null batch leaves an empty font, with which drawText draws nothing.
void RenderDriver::setFont(DrawBatch* batch) {
    flushText();
    spriteMode = false;
    font = batch != nullptr ? *batch : DrawBatch{};
    fontCoordinates = font.vertices != nullptr ? coordinate_floats(font.vertices->fvf) * 4 : 0;
}

// Only the pointer is kept, so the record must stay alive while sprite text is drawn. Queued text
// of the old font is drawn first.
void RenderDriver::setSpriteTexture(RenderSpriteFont* record) {
    flushText();
    spriteMode = true;
    spriteFont = record;
}

void RenderDriver::setTextAlign(int value) {
    alignment = value;
}

// Expects the font's vertex buffer to be locked at vertices. Code 65 reads vertex 261, which lies
// at byte 8352 with a stride of 32.
float RenderDriver::advanceOf(const std::uint8_t* vertices, unsigned char code) const {
    // The x of vertex 4c + 1 is the advance of code c.
    const std::size_t at =
        (static_cast<std::size_t>(code) * 4 + 1) * static_cast<std::size_t>(font.vertices->stride);
    return float_at(vertices + at);
}

float RenderDriver::textWidth(const char* text, float spacing) {
    // 1024 vertices are four for each of the 256 byte values, so no character can read past the
    // buffer. Sprite mode has no such vertices, and its width is reported as 0.
    if (spriteMode || text == nullptr || font.vertices == nullptr ||
        font.vertices->vertexCount < 1024) {
        return 0.0f;
    }
    void* locked = nullptr;
    if (!font.vertices->lock(0, 0, &locked, D3DLOCK_READONLY)) {
        return 0.0f;
    }
    float width = 0.0f;
    for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        // Spacing is added after the last character too: advances of 10 and 12 with spacing 1 give
        // 24.
        width += advanceOf(static_cast<const std::uint8_t*>(locked), *c) + spacing;
    }
    font.vertices->unlock();
    return width;
}

// Appends one piece of text and moves the pen past it, so the next piece carries on where this one
// ended. The piece must have at most 256 characters, and drawText has to have checked the font and
// the screen buffer.
void RenderDriver::queueText(const unsigned char* text, int length, float* pen, float y,
                             std::uint32_t colour, float spacing) {
    // With 900 vertices queued, 40 more characters would make 1060, so the queue is drawn and
    // starts again at 0.
    if (queuedVertices + 4 * length > RND_SCREEN_VERTICES) {
        flushText();
    }
    void* source = nullptr;
    if (!font.vertices->lock(0, 0, &source, D3DLOCK_READONLY)) {
        return;
    }
    if (!textLocked) {
        void* data = nullptr;
        // The lock stays open over several calls until the queue is drawn. An empty queue asks for
        // fresh memory, so the driver need not wait for an earlier draw; otherwise NOOVERWRITE
        // promises that vertices already queued are left alone.
        if (!screenBuffer0->lock(0, 0, &data,
                                 queuedVertices == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)) {
            font.vertices->unlock();
            return;
        }
        textLocked = true;
        textVertices = static_cast<RenderScreenVertex*>(data);
    }
    const auto* vertices = static_cast<const std::uint8_t*>(source);
    const auto stride = static_cast<std::size_t>(font.vertices->stride);
    for (int n = 0; n < length; ++n) {
        const unsigned char code = text[n];
        // The corners keep the font's own order, which the shared quad indices rely on.
        for (std::size_t corner = 0; corner < 4; ++corner) {
            const std::uint8_t* v =
                vertices + (static_cast<std::size_t>(code) * 4 + corner) * stride;
            RenderScreenVertex& out = textVertices[queuedVertices++];
            out = {*pen + float_at(v),
                   y + float_at(v + 4),
                   0.0f,
                   RND_TEXT_RHW,
                   colour,
                   float_at(v + fontCoordinates),
                   float_at(v + fontCoordinates + 4)};
        }
        queuedTriangles += 2;
        *pen += advanceOf(vertices, code) + spacing;
    }
    font.vertices->unlock();
}

// Sprite text is drawn at once, one call per character. Font text is only queued and shows up at
// the next flush, so states changed in between affect it.
void RenderDriver::drawText(const char* text, float x, float y, std::uint32_t colour,
                            float spacing) {
    if (d3dDevice == nullptr || text == nullptr) {
        return;
    }
    const auto* chars = reinterpret_cast<const unsigned char*>(text);
    if (spriteMode) {
        if (spriteFont == nullptr) {
            return;
        }
        screenStates(spriteFont->texture, false);
        float pen = x;
        for (const unsigned char* c = chars; *c != 0; ++c) {
            // A glyph holds its left and top texture coordinates, then its width and height in the
            // same units. The scale turns these into pixels: a width of 0.0625 at scale 256 is 16
            // pixels.
            const float* g = spriteFont->glyphs[*c];
            const float w = spriteFont->scale * g[2];
            const float h = spriteFont->scale * g[3];
            const RenderScreenVertex strip[4] = {
                {pen, y, 0, RND_TEXT_RHW, colour, g[0], g[1]},
                {pen + w, y, 0, RND_TEXT_RHW, colour, g[0] + g[2], g[1]},
                {pen, y + h, 0, RND_TEXT_RHW, colour, g[0], g[1] + g[3]},
                {pen + w, y + h, 0, RND_TEXT_RHW, colour, g[0] + g[2], g[1] + g[3]},
            };
            d3dDevice->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(RenderScreenVertex));
            pen += w + spacing;
        }
        restoreScreenStates(false);
        return;
    }
    if (font.vertices == nullptr || font.vertices->vertexCount < 1024 || screenBuffer0 == nullptr) {
        return;
    }
    // The pen and the alignment follow the whole string; it is queued in
    // pieces that each fit the buffer.
    float pen = x;
    // With x at 300 and a width of 100, right alignment starts the pen at 200. A value that is
    // neither left nor right centres the text, starting at 250.
    if (alignment != RND_ALIGN_LEFT) {
        float width = textWidth(text, spacing);
        pen = alignment == RND_ALIGN_RIGHT ? x - width : x - width * 0.5f;
    }
    int length = static_cast<int>(std::strlen(text));
    // A string of 600 characters goes in as pieces of 256, 256 and 88.
    for (int at = 0; at < length; at += RND_TEXT_PIECE) {
        int piece = length - at < RND_TEXT_PIECE ? length - at : RND_TEXT_PIECE;
        queueText(chars + at, piece, &pen, y, colour, spacing);
    }
}

// Maps -1 to 1 onto the viewport's pixels: with a width of 640 and an offset of 0, x of -1, 0 and
// 1 gives 0, 320 and 640.
float RenderDriver::viewportX(float x) const {
    return static_cast<float>(viewportRect.width) * (x + 1.0f) * 0.5f +
           static_cast<float>(viewportRect.x);
}

// There is no flip, so -1 is the top edge and y grows downward like the pixel rows.
float RenderDriver::viewportY(float y) const {
    return static_cast<float>(viewportRect.height) * (y + 1.0f) * 0.5f +
           static_cast<float>(viewportRect.y);
}

void RenderDriver::drawTextNormalised(const char* text, float x, float y, std::uint32_t colour,
                                      float spacing) {
    // Only the position is normalised; spacing and glyph sizes stay in pixels.
    drawText(text, viewportX(x), viewportY(y), colour, spacing);
}

void RenderDriver::flushText() {
    if (d3dDevice == nullptr || queuedVertices == 0) {
        return;
    }
    // The buffer must be unlocked before it is drawn from, and textVertices is invalid from then
    // on.
    if (textLocked) {
        screenBuffer0->unlock();
        textLocked = false;
        textVertices = nullptr;
    }
    // Uses the font that is still set, which is why setFont flushes before it replaces it.
    screenStates(font_texture(font), true);
    d3dDevice->setStreamSource(0, screenBuffer0->d3dBuffer, sizeof(RenderScreenVertex));
    d3dDevice->setIndices(quadIndexBuffer->d3dBuffer, 0);
    d3dDevice->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0,
                                    static_cast<std::uint32_t>(queuedVertices), 0,
                                    static_cast<std::uint32_t>(queuedTriangles));
    restoreScreenStates(true);
    // Emptying the queue makes the next queueText write from the start of the buffer.
    queuedVertices = 0;
    queuedTriangles = 0;
}

// Draws at once without flushing the text queue, so text queued earlier is drawn after the sprite
// and can cover it. The position is normalised, but the size comes from the texture.
void RenderDriver::drawSprite(DeviceTexture* texture, float x, float y, float u0, float v0,
                              float u1, float v1, std::uint32_t colour) {
    if (d3dDevice == nullptr || texture == nullptr) {
        return;
    }
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if (texture->getRect(&left, &top, &width, &height) == 0) {
        return;
    }
    const float px = viewportX(x);
    const float py = viewportY(y);
    // One texel covers one pixel: u from 0.25 to 0.75 on a texture 128 wide gives 64 pixels.
    const float w = (u1 - u0) * static_cast<float>(width);
    const float h = (v1 - v0) * static_cast<float>(height);
    // The corners run top left, top right, bottom left, bottom right, the order in which a strip
    // makes a rectangle from two triangles.
    const RenderScreenVertex strip[4] = {
        {px, py, 0, RND_TEXT_RHW, colour, u0, v0},
        {px + w, py, 0, RND_TEXT_RHW, colour, u1, v0},
        {px, py + h, 0, RND_TEXT_RHW, colour, u0, v1},
        {px + w, py + h, 0, RND_TEXT_RHW, colour, u1, v1},
    };
    screenStates(texture, true);
    d3dDevice->drawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(RenderScreenVertex));
    restoreScreenStates(true);
}
