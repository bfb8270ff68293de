// Text and sprites: the queue in the screen buffer, alignment, the pieces of
// long strings, the sprite-font mode, and the test font's glyphs on GL.
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/render/RenderDrawFixtures.h"

#include <algorithm>
#include <string>

namespace {

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    // rfind with position 0 matches at the start of a line only, so a name that appears later in a
    // line is not counted.
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

class TextTest : public RndRecordDriverTest {
protected:
    void SetUp() override {
        // A fatal failure inside make() ends make() alone; the wrapper ends SetUp too, before the
        // driver is used.
        ASSERT_NO_FATAL_FAILURE(make());
        font = std::make_unique<RndTestFont>(*driver);
        driver->setFont(&font->batch);
        driver->beginScene();
    }
    void TearDown() override {
        // Tests may end with text still queued and the driver still points at the font's batch, so
        // the scene ends while the font is alive.
        driver->endScene();
        font.reset();
    }

    // The n-th queued vertex of the screen buffer.
    RenderScreenVertex queued(int n) {
        RenderScreenVertex v;
        // A glyph takes four vertices, the first at its top left and the fourth at its bottom
        // right, so character c starts at vertex 4c. After a flush, counting begins again at 0.
        // The bytes are read straight from the buffer, so n must stay below the queued count.
        std::memcpy(&v, driver->screenBuffer(0)->d3dBuffer->bytes() + n * sizeof(v), sizeof(v));
        return v;
    }

    std::unique_ptr<RndTestFont> font;
};

TEST_F(TextTest, AFullQueueIsDrawnBeforeTheNextString) {
    driver->drawText(std::string(100, 'a').c_str(), 0, 0, 0xFFFFFFFFu, 0);
    EXPECT_EQ(driver->queuedTextVertices(), 400);
    d3d_record_log_clear();
    // 200 characters need 800 vertices, and with the 400 waiting that makes 1200, more than the
    // 1024 of the largest draw. The waiting 400 are drawn first and the new string is then queued
    // whole.
    driver->drawText(std::string(200, 'b').c_str(), 0, 20, 0xFFFFFFFFu, 0);
    std::vector<std::string> lines = d3d_record_log_lines();
    EXPECT_EQ(count_prefix(lines, "DrawIndexedPrimitive(TRIANGLELIST, 0, 400, 0, 200)"), 1);
    EXPECT_EQ(count_prefix(lines, "DrawIndexedPrimitive("), 1);
    EXPECT_EQ(driver->queuedTextVertices(), 800);
    // The flush draws the font texture from the screen buffer with the quad
    // indices, blended, and puts the states back.
    for (const char* line : {"SetRenderState(CULLMODE, 1)", "SetTextureStageState(0, MIPFILTER, 0)",
                             "SetTextureStageState(0, ALPHAOP, 4)", "SetRenderState(SRCBLEND, 5)",
                             "SetRenderState(DESTBLEND, 6)", "SetTextureStageState(0, ALPHAOP, 2)",
                             "SetRenderState(CULLMODE, 2)"}) {
        EXPECT_EQ(count_prefix(lines, line), 1) << line;
    }
}

TEST_F(TextTest, LongStringsGoInPiecesThatFit) {
    driver->drawText(std::string(100, 'a').c_str(), 0, 0, 0xFFFFFFFFu, 0);
    d3d_record_log_clear();
    driver->drawText(std::string(600, 'c').c_str(), 10, 0, 0xFFFFFFFFu, 1.0f);
    // The waiting 100 characters go first. The 600 new ones split into 256 + 256 + 88, and a full
    // piece is 256 x 4 = 1024 vertices and 256 x 2 = 512 triangles.
    std::vector<std::string> expected = {"DrawIndexedPrimitive(TRIANGLELIST, 0, 400, 0, 200)",
                                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 1024, 0, 512)",
                                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 1024, 0, 512)"};
    std::vector<std::string> draws;
    for (const std::string& line : d3d_record_log_lines()) {
        if (line.rfind("DrawIndexedPrimitive(", 0) == 0) {
            draws.push_back(line);
        }
    }
    EXPECT_EQ(draws, expected);
    // The last 88 characters are queued, the pen carried on from the pieces
    // before: character 512 starts at 10 + 512 x 9.
    EXPECT_EQ(driver->queuedTextVertices(), 88 * 4);
    EXPECT_FLOAT_EQ(queued(0).x, 10.0f + 512 * 9.0f);
}

TEST_F(TextTest, AlignmentWidthAndNormalisedPositions) {
    // Each glyph is 8 wide and the spacing is added after the last one as well: 3 x (8 + 1) = 27.
    EXPECT_FLOAT_EQ(driver->textWidth("abc", 1.0f), 27.0f);
    driver->setTextAlign(RND_ALIGN_RIGHT);
    driver->drawText("abcd", 100, 5, 0xFFFFFFFFu, 0);
    // Four glyphs are 32 wide, so right alignment starts at 100 - 32 = 68 and centring at 100 - 16
    // = 84.
    EXPECT_FLOAT_EQ(queued(0).x, 68.0f);
    EXPECT_FLOAT_EQ(queued(15).x, 100.0f); // the last glyph's bottom right
    // Each flush empties the queue, so that queued(0) belongs to the string drawn next.
    driver->flushText();
    driver->setTextAlign(RND_ALIGN_CENTRE);
    driver->drawText("abcd", 100, 5, 0xFFFFFFFFu, 0);
    EXPECT_FLOAT_EQ(queued(0).x, 84.0f);
    EXPECT_FLOAT_EQ(queued(15).x, 116.0f);
    driver->flushText();
    driver->setTextAlign(RND_ALIGN_LEFT);
    driver->setViewport({20, 10, 200, 100});
    // -1 to 1 spans the viewport with y running down: x goes from 20 to 20 + 200 and y from 10 to
    // 10 + 100.
    driver->drawTextNormalised("a", -1.0f, -1.0f, 0xFF00FF00u, 0);
    EXPECT_FLOAT_EQ(queued(0).x, 20.0f);
    EXPECT_FLOAT_EQ(queued(0).y, 10.0f);
    EXPECT_EQ(queued(0).colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(queued(0).rhw, 100.0f);
    driver->drawTextNormalised("a", 1.0f, 1.0f, 0xFF00FF00u, 0);
    // No flush came between, so the second string begins at vertex 4.
    EXPECT_FLOAT_EQ(queued(4).x, 220.0f);
    EXPECT_FLOAT_EQ(queued(4).y, 110.0f);
    // Codes above 127 draw their own glyphs.
    driver->flushText();
    // Where char is signed, 200 is stored as -56 and has to be read as unsigned to find its glyph.
    // In the 16 x 16 grid, 200 = 12 x 16 + 8 is row 12, column 8.
    const char high[] = {static_cast<char>(200), 0};
    driver->drawText(high, 0, 0, 0xFFFFFFFFu, 0);
    EXPECT_FLOAT_EQ(queued(0).u, 8.0f / 16.0f);
    EXPECT_FLOAT_EQ(queued(0).v, 12.0f / 16.0f);
    // A sprite font measures nothing.
    RenderSpriteFont sprites = {};
    driver->setSpriteTexture(&sprites);
    EXPECT_EQ(driver->textWidth("abc", 1.0f), 0.0f);
}

TEST_F(TextTest, SpriteFontsDrawEachCharacterAtOnce) {
    std::unique_ptr<DeviceTexture> texture =
        rnd_test_texture(*driver, 4, 4, std::vector<std::uint32_t>(16));
    RenderSpriteFont sprites = {};
    sprites.texture = texture.get();
    sprites.scale = 2.0f;
    for (auto& glyph : sprites.glyphs) {
        glyph[2] = 0.25f;
        glyph[3] = 0.5f;
    }
    driver->setSpriteTexture(&sprites);
    d3d_record_log_clear();
    driver->drawText("xyz", 0, 0, 0xFFFFFFFFu, 1.0f);
    // One strip of two triangles for each of the three characters. They bypass the queue, which
    // therefore stays empty.
    EXPECT_EQ(count_prefix(d3d_record_log_lines(), "DrawPrimitiveUP(TRIANGLESTRIP, 2, 28)"), 3);
    EXPECT_EQ(driver->queuedTextVertices(), 0);
}

class TextGlTest : public RndGlDriverTest {};

TEST_F(TextGlTest, GlyphsLandOnExactPixels) {
    ASSERT_NO_FATAL_FAILURE(start(64));
    RndTestFont font(*driver);
    const std::uint32_t clear = 0xFF102030u;
    // The codes are kept unsigned as well, because the char 201 may be negative and would not
    // serve for looking up the expected pixels.
    const unsigned codes[2] = {'A', 201};
    const char text[] = {'A', static_cast<char>(201), 0};
    driver->beginScene();
    driver->clear(true, true, clear);
    driver->setFont(&font.batch);
    // With blending on, the unset pixels of a glyph leave the clear colour in place, which the
    // loop below checks too.
    driver->enableAlphaBlend();
    driver->drawText(text, 8, 16, 0xFFFFFFFFu, 0);
    driver->disableAlphaBlend();
    driver->endScene();
    D3dFrame frame;
    ASSERT_EQ(device->readBackBuffer(&frame), D3D_OK);
    for (int glyph = 0; glyph < 2; ++glyph) {
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 8; ++x) {
                std::uint32_t expected = font_8x8_pixel(codes[glyph], x, y) ? 0xFFFFFFFFu : clear;
                // The second glyph starts at x = 16. Exact equality holds only if glyphs are
                // neither filtered nor shifted by half a pixel; the first wrong pixel ends the
                // test.
                ASSERT_EQ(frame.at(8 + glyph * 8 + x, 16 + y), expected)
                    << "code " << codes[glyph] << " at " << x << ", " << y;
            }
        }
    }
    // Nothing around the two glyphs.
    EXPECT_EQ(frame.at(7, 16), clear);
    // The glyphs cover x 8 to 23 and y 16 to 23, so 24 is the first pixel outside in both
    // directions.
    EXPECT_EQ(frame.at(24, 16), clear);
    EXPECT_EQ(frame.at(8, 15), clear);
    EXPECT_EQ(frame.at(8, 24), clear);
}

} // namespace
