#pragma once

#include "host/d3d8/d3d8_draw_types.h"
#include "host/win32/win32_window.h"
#include "platform/Matrix4.h"
#include "render/d3d8/DrawBatch.h"

#include <cstdint>
#include <vector>

class Direct3D8;
class Direct3DDevice8;
class Direct3DSurface8;
class DeviceTexture;
struct IndexBuffer;
struct MaterialState;
struct VertexBuffer;
struct D3dLight8;

constexpr int RND_MAX_DISPLAY_MODES = 128;
constexpr int RND_MAX_ADAPTERS = 16;
constexpr int RND_TEXTURE_FORMAT_COUNT = 11;
// Room of the failure report's error text, terminator included.
constexpr int RND_ERROR_TEXT_SIZE = 39;
// The window message the music player answers (WIN32_WM_USER + 100).
constexpr unsigned RND_WM_MUSIC_EVENT = 1124;

// Entries of the texture format table.
enum RenderTextureFormat {
    RND_FORMAT_16 = 0,
    RND_FORMAT_16_ALPHA = 1,
    RND_FORMAT_32 = 2,
    RND_FORMAT_32_ALPHA = 3,
    RND_FORMAT_32_ALPHA_B = 4,
    RND_FORMAT_32_ALPHA_C = 5,
    RND_FORMAT_COMPRESSED = 6,
    RND_FORMAT_COMPRESSED_ALPHA = 7,
    RND_FORMAT_32_ALPHA_FIXED = 8,
    RND_FORMAT_RENDER_TARGET = 9,
    RND_FORMAT_DEPTH = 10,
};

// One entry of the display-mode table.
struct RenderDisplayMode {
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;
    std::int32_t modeIndex; // the adapter's own mode number
};

// One entry of the adapter table.
struct RenderAdapter {
    char driverName[512];
    std::int32_t index;
};

// A rectangle in pixels of the back buffer, rows from the top.
struct RenderRect {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

// The fog the driver applies.
struct RenderDriverFog {
    std::uint8_t enable;
    float start;
    float end;
    std::uint32_t colour;
};

// A font drawn from a texture's glyph table (setSpriteTexture): per character
// code its u, v, width and height in texture coordinates; a glyph's size in
// pixels is scale times its width and height.
struct RenderSpriteFont {
    DeviceTexture* texture;
    float scale;
    float glyphs[256][4];
};

// A vertex of the screen-space buffers: pixels, rows from the top.
struct RenderScreenVertex {
    float x;
    float y;
    float z;
    float rhw;
    std::uint32_t colour;
    float u;
    float v;
};

// A vertex of the debug lines: a position and a colour.
struct RenderLineVertex {
    float x;
    float y;
    float z;
    std::uint32_t colour;
};

// The depth every frame clear writes and the background is drawn at: just
// short of the far plane, so a less-or-equal test still passes there.
constexpr float RND_FAR_DEPTH = 0.99999f;
// Text alignments of setTextAlign.
constexpr int RND_ALIGN_RIGHT = 0;
constexpr int RND_ALIGN_CENTRE = 1;
constexpr int RND_ALIGN_LEFT = 2;
// The debug sphere table: 3 sets of 5 circles of 25 segments.
constexpr int RND_SPHERE_VERTICES = 750;

// The renderer's only contact with the Direct3D 8 layer: the game window, the
// Direct3D object and the one device, the format choices for the hardware at
// hand, adapters and display modes, and every drawing service of the renderer
// as one class of 82 virtual operations in a fixed slot order. One instance per
// process, created and owned by the RenderDriverHost; rnd_driver and rnd_device
// reach it from the window procedure and free functions.
//
// Every operation that would touch the device does nothing (and answers 0,
// null or false) while there is none: before createDevice, after a failed one
// and after releaseAll. A failure report (a Direct3D call that failed) shows
// its box, releases everything and destroys the window, whose destruction
// posts the quit message. Game thread only.
class RenderDriver {
public:
    // Creates the Direct3D object (null when the layer refuses) and fills the
    // display-mode table of adapter 0.
    RenderDriver();
    virtual ~RenderDriver();
    RenderDriver(const RenderDriver&) = delete;
    RenderDriver& operator=(const RenderDriver&) = delete;

    // Slot 0: makes the window and the device. False when there is no
    // Direct3D object or the desktop mode cannot be read (nothing reported:
    // the caller closes), and right after any failure report or format box.
    virtual bool createDevice(int width, int height, int bitsPerPixel, bool windowed);
    // Slot 1: releases every device object, the device and the Direct3D
    // object; a second call does nothing.
    virtual void releaseAll();
    // Slot 2: fills the adapter table (at most RND_MAX_ADAPTERS; the rest are
    // dropped) and gives the count; *table, when asked for, points at it.
    virtual int getAdapters(RenderAdapter** table);
    // Slot 3: fills and sorts the display-mode table of the adapter.
    virtual void enumDisplayModes(int adapter);
    // Slot 4: shows the back buffer; a lost device prints "Device Lost\n" on
    // standard output and sets the device-lost flag.
    virtual void present();
    // Slot 5: clears the viewport; depth 0.99999, stencil 0.
    virtual void clear(bool target, bool depth, std::uint32_t colour);
    // Slot 6: clears and presents until every buffer is black.
    virtual void clearAllBuffers();
    virtual void beginBackground();                                                // 7
    virtual void endBackground();                                                  // 8
    virtual void enableAlphaBlend();                                               // 9
    virtual void disableAlphaBlend();                                              // 10
    virtual void setBlendFactors(std::uint32_t source, std::uint32_t destination); // 11
    virtual void disableDepthTest();                                               // 12
    virtual void enableDepthTest();                                                // 13
    virtual void setLight(int index, const D3dLight8* light);                      // 14
    virtual void enableLight(int index, int on);                                   // 15
    virtual void setAmbient(std::uint32_t colour);                                 // 16
    virtual void setTextureFactor(std::uint32_t colour);                           // 17
    virtual void setFog(const RenderDriverFog& fog);                               // 18
    virtual void getFog(RenderDriverFog* fog);                                     // 19
    virtual void setupShadowProjection(DeviceTexture* texture, float dx, float dy, float dz,
                                       float px, float py, float pz, float extent); // 20
    virtual DeviceTexture* getShadowTexture();                                      // 21
    virtual DeviceTexture* createShadowTexture(int size);                           // 22
    virtual DeviceTexture* createTexture(int width, int height, int levels, std::uint32_t flags,
                                         int formatIndex);      // 23
    virtual void drawSubset(DrawBatch* batch);                  // 24
    virtual void beginMaterialPass(int pass, DrawBatch* batch); // 25
    virtual void endMaterialPass(int pass, DrawBatch* batch);   // 26
    virtual int materialPassCount(DrawBatch* batch);            // 27
    virtual void drawSkinnedSubset(DrawBatch* batch);           // 28
    virtual void drawBlended3(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1,
                              const Matrix4& m2);                                      // 29
    virtual void drawBlended2(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1); // 30
    virtual void setBlendMatrices3(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1,
                                   const Matrix4& m2);                                      // 31
    virtual void setBlendMatrices2(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1); // 32
    virtual void resetBlending(DrawBatch* batch, int matrixCount);                          // 33
    virtual int bonesPerBatch();                                                            // 34
    // Slot 35: stores the adapter index.
    virtual void setAdapter(int index);
    virtual int renderIntoTexture(DeviceTexture* target, DeviceTexture* depth); // 36
    // Slot 37: the screen size in pixels (the back buffer as created).
    virtual void getScreenSize(int* width, int* height);
    // Slot 38: stores the rectangle and sets it with depth range 0 to 1; a
    // refusal is a failure report.
    virtual void setViewport(const RenderRect& rect);
    virtual void setFarPlane(float distance);                // 39
    virtual void setNearPlane(float distance);               // 40
    virtual void setProjectionMatrix(const Matrix4& matrix); // 41
    // Slot 42: stores the field of view (radians, the full vertical opening)
    // and the aspect (exactly 0 becomes viewport width / height) and sets the
    // right-handed projection with the near and far planes.
    virtual void setPerspective(float fieldOfView, float aspect);
    virtual void setOrtho2x2(int ignored); // 43
    virtual void buildPerspective(Matrix4* out, float fieldOfView, float aspect, float nearPlane,
                                  float farPlane);                           // 44
    virtual void setWorldMatrix(const Matrix4& matrix);                      // 45
    virtual void setViewMatrix(const Matrix4& view, const Matrix4* inverse); // 46
    virtual float getLodFactor();                                            // 47
    virtual void getFrustumPlanes(float* planes);                            // 48
    virtual const Matrix4* getViewMatrix();                                  // 49
    virtual const Matrix4* getInverseViewMatrix();                           // 50
    virtual const Matrix4* getProjectionMatrix();                            // 51
    // Slot 52: begins the frame's scene.
    virtual void beginScene();
    // Slot 53: ends the scene.
    virtual void endScene();
    virtual void drawTextNormalised(const char* text, float x, float y, std::uint32_t colour,
                                    float spacing); // 54
    virtual void drawText(const char* text, float x, float y, std::uint32_t colour,
                          float spacing);                        // 55
    virtual void setFont(DrawBatch* batch);                      // 56
    virtual void setSpriteTexture(RenderSpriteFont* spriteFont); // 57
    virtual float textWidth(const char* text, float spacing);    // 58
    virtual void setTextAlign(int alignment);                    // 59
    virtual void flushText();                                    // 60
    virtual void drawSprite(DeviceTexture* texture, float x, float y, float u0, float v0, float u1,
                            float v1, std::uint32_t colour);          // 61
    virtual void drawDebugSphere(float radius, std::uint32_t colour); // 62
    virtual void drawDebugLine(float x1, float y1, float z1, float x2, float y2, float z2,
                               std::uint32_t colour); // 63
    virtual void drawShadowCaster(DrawBatch* batch, float x, float y, float z,
                                  int clearFirst); // 64
    virtual void beginShadowRender();              // 65
    virtual void endShadowRender();                // 66
    // Slot 67: accepts every sphere.
    virtual bool sphereInProjection(float x, float y, float z, float radius,
                                    const Matrix4& projection);
    // Slot 68: true whatever it is given.
    virtual bool reserved68(int a, int b, int c);
    virtual void renderDecalIntoTexture(DrawBatch* batch, DeviceTexture* decal,
                                        const Matrix4& projection, float facing,
                                        std::uint32_t colour); // 69
    virtual void drawSubsetProjected(DrawBatch* batch, DeviceTexture* decal,
                                     const Matrix4& projection, int flag,
                                     std::uint32_t colour); // 70
    virtual void drawParticles(VertexBuffer* source, int count, MaterialState* material,
                               float width, float height, int options, float angle); // 71
    // Slot 72: video memory in bytes. False only when the local query fails;
    // true (outputs untouched) when the memory query cannot be made.
    virtual bool getVideoMemory(std::uint32_t* nonLocal, std::uint32_t* local);
    virtual void* captureFrontBuffer();               // 73
    virtual void releaseCapture();                    // 74
    virtual int saveScreenshot(const char* fileName); // 75
    virtual int reserved76();                         // 76 to 80: -1
    virtual int reserved77();
    virtual int reserved78();
    virtual int reserved79();
    virtual int reserved80();
    virtual void restoreBlendState(); // 81

    // The state the other renderer code and the tests read.
    Direct3D8* direct3d() const { return d3d; }
    Direct3DDevice8* device() const { return d3dDevice; }
    Win32Window window() const { return gameWindow; }
    bool windowed() const { return windowedFlag != 0; }
    bool deviceLost() const { return lost; }
    // Whether the last createDevice showed a failure report or a format box.
    bool failureReported() const { return failureShown; }
    int adapter() const { return adapterIndex; }
    int bitsPerPixel() const { return requestedBits; }
    int requestedWidth() const { return requestedW; }
    int requestedHeight() const { return requestedH; }
    const RenderRect& viewport() const { return viewportRect; }
    float fieldOfView() const { return fov; }
    float aspect() const { return aspectRatio; }
    const D3dPresentParameters& presentParameters() const { return parameters; }
    D3dFormat textureFormat(int index) const { return textureFormats[index]; }
    std::uint32_t skinnedBufferUsage() const;
    float farPlaneDistance() const { return farPlane; }
    float nearPlaneDistance() const { return nearPlane; }
    std::uint32_t ambient() const { return ambientColour; }
    // The device objects made with the device (null before and after).
    IndexBuffer* quadIndices() const { return quadIndexBuffer; }
    VertexBuffer* screenBuffer(int n) const { return n == 0 ? screenBuffer0 : screenBuffer1; }
    VertexBuffer* particleBuffer() const { return particleVertices; }
    Direct3DSurface8* renderDepthSurface() const { return depthSurface; }
    DeviceTexture* stepTexture() const { return stepTex; }
    // The failure report of a refused CopyRects of a read-back copy: the
    // result's box, a second box "CopyRects", everything released and the
    // window destroyed.
    void reportCopyFailure(HRESULT result);
    bool noVertexShader11() const { return noVertexShader; }
    bool pixelShadersAvailable() const { return pixelShaders; }
    int displayModeCount() const { return modeCount; }
    const RenderDisplayMode& displayMode(int index) const { return modes[index]; }
    int adapterCount() const { return adapters; }
    const RenderAdapter& adapterEntry(int index) const { return adapterTable[index]; }
    // The capabilities read at creation.
    const D3dCaps8& capabilities() const { return caps; }
    // The render-state mirror.
    std::uint32_t cullMode() const { return cullState; }
    bool alphaBlending() const { return blending; }
    std::uint32_t sourceBlend() const { return sourceFactor; }
    std::uint32_t destinationBlend() const { return destinationFactor; }
    bool ditherFlag() const { return dither != 0; }
    std::uint32_t textureFactor() const { return factor; }
    const RenderDriverFog& fog() const { return fogState; }
    const Matrix4& worldMatrix() const { return world; }
    // The text state.
    int textAlignment() const { return alignment; }
    int queuedTextVertices() const { return queuedVertices; }
    // The shadow state (setupShadowProjection).
    float shadowExtent() const { return shadowExtentValue; }
    const float* shadowLightPosition() const { return lightPosition; }
    const Matrix4& shadowView() const { return shadowViewMatrix; }
    const Matrix4& shadowTextureMatrix() const { return shadowTextureTransform; }
    // The depth surface decals are baked with beyond 256 x 256 (null before).
    Direct3DSurface8* decalDepthSurface() const { return decalDepth; }
    // The debug sphere table (empty before creation).
    const RenderLineVertex* sphereTable() const { return sphere; }
    // The paint pixel shaders (decal, plain, colour; 0 when not made).
    std::uint32_t paintShader(int n) const { return paintShaders[n]; }

    // The window procedure of the game window.
    static Win32Result windowProcedure(Win32Window window, unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam);

private:
    // Registers the class, creates and shows the window and gives it the focus.
    void createWindow();
    // The failure report of a Direct3D call: its text in a "Varnok" box, then
    // releaseAll and the window destroyed.
    void reportFailure(HRESULT result);
    // The back-buffer format of a full-screen device of that many bits per
    // pixel; D3DFMT_UNKNOWN when no render target qualifies.
    D3dFormat fullScreenFormat(int bits);
    // The first depth format that goes with the back-buffer format, else
    // D3DFMT_UNKNOWN.
    D3dFormat findDepthFormat(D3dFormat backBufferFormat);
    // Fills the texture format table; false after its "Error" boxes.
    bool probeTextureFormats();
    // Sets the bits per pixel a back-buffer format has; other formats leave them.
    void takeBitsOf(D3dFormat format);
    // The device objects of creation: quad indices, the three dynamic vertex
    // buffers, the depth surface for rendering into textures, the step texture.
    void createDeviceObjects();
    // Sets the projection on the device.
    void applyProjection();
    // Sets the stored viewport rectangle on the device with the depth range;
    // false after the failure report of a refusal.
    bool applyViewport(float minZ, float maxZ);
    // The render states and device objects of creation that draw with the
    // pixel stages: stage filters and addressing, blend factors, culling,
    // vertex colour and lighting; fog mode; the sphere table and the paint
    // shaders.
    void setCreationStates();
    void createPaintShaders();
    // The batch's vertex format and stream, its triangles and its strips.
    void drawGeometry(const DrawBatch& batch);
    // World matrices 0 to count - 1 and the blend of count - 1 weights, with
    // software processing on first when asked and the device has fewer
    // blend matrices.
    void loadBlendMatrices(const Matrix4* const* matrices, int count, bool software);
    // The batch through all its material passes (lighting off for a light
    // map), its geometry drawn in each.
    void drawThroughPasses(DrawBatch& batch);
    // A render target and depth surface saved while drawing into a texture,
    // each holding a reference.
    struct TargetPair {
        Direct3DSurface8* target = nullptr;
        Direct3DSurface8* depth = nullptr;
    };
    void saveTarget(TargetPair& pair);
    void restoreTarget(TargetPair& pair);
    // Fog off while it is enabled, and back.
    void fogOff();
    void fogBack();
    // A depth surface at least width x height for decal baking: the one of
    // creation, else the driver's own (made or grown when first needed and
    // kept), else the saved one when it is large enough; null when none fits.
    Direct3DSurface8* decalDepthFor(std::uint32_t width, std::uint32_t height,
                                    Direct3DSurface8* saved);
    // The states of screen-space drawing (no culling, the texture, the
    // screen vertex format, point filtering when asked and no mip levels, no
    // fog, alpha modulated, blended by source alpha), and back.
    void screenStates(DeviceTexture* texture, bool pointFiltering);
    void restoreScreenStates(bool pointFiltering);
    // The pixel of a position from -1 to 1 across the viewport.
    float viewportX(float x) const;
    float viewportY(float y) const;
    // Queues one piece of a string (at most 256 characters) in font mode.
    void queueText(const unsigned char* text, int length, float* pen, float y, std::uint32_t colour,
                   float spacing);
    // The advance of a character of the current font, read from its locked
    // vertices.
    float advanceOf(const std::uint8_t* vertices, unsigned char code) const;
    // Appends a decal triangle to the second screen buffer, drawing the
    // buffer first when it would overflow; flushDecal draws what is there.
    void decalTriangle(const RenderScreenVertex& a, const RenderScreenVertex& b,
                       const RenderScreenVertex& c);
    void flushDecal();
    Direct3D8* d3d = nullptr;
    int adapterIndex = -1;
    Direct3DDevice8* d3dDevice = nullptr;
    D3dPresentParameters parameters = {};
    D3dCaps8 caps = {};
    bool lost = false;
    bool failureShown = false;

    std::int16_t requestedW = 640;
    std::int16_t requestedH = 480;
    std::int16_t requestedBits = 16;
    std::uint8_t windowedFlag = 0;

    RenderRect viewportRect = {0, 0, 0, 0};
    int screenWidth = 0;
    int screenHeight = 0;

    bool noVertexShader = false;
    bool pixelShaders = false;

    float farPlane = 125000.0f;
    float nearPlane = 8.0f;
    float fov = 0.955f;
    float aspectRatio = 0.0f;
    float detailFactor = 0.0f;
    Matrix4 projection = {};
    Matrix4 view = {};
    Matrix4 inverseView = {};
    bool inverseValid = false;
    Matrix4 world = {};
    std::uint32_t ambientColour = 0;

    // Device objects (Part of creation; released by releaseAll in this order:
    // shadow texture, first screen buffer, quad indices, second screen buffer,
    // depth surface, step texture, particle buffer).
    int dynamicCapacity = 4096;
    DeviceTexture* shadowTexture = nullptr;
    VertexBuffer* screenBuffer0 = nullptr;
    IndexBuffer* quadIndexBuffer = nullptr;
    VertexBuffer* screenBuffer1 = nullptr;
    Direct3DSurface8* depthSurface = nullptr;
    DeviceTexture* stepTex = nullptr;
    VertexBuffer* particleVertices = nullptr;
    Direct3DSurface8* capture = nullptr;
    // Every shadow texture made by createShadowTexture, freed by releaseAll.
    std::vector<DeviceTexture*> madeShadows;
    Direct3DSurface8* decalDepth = nullptr;
    RenderLineVertex* sphere = nullptr;
    std::uint32_t paintShaders[3] = {};

    // Render-state mirror.
    std::uint32_t cullState = D3DCULL_CW;
    bool blending = false;
    std::uint32_t sourceFactor = D3DBLEND_SRCALPHA;
    std::uint32_t destinationFactor = D3DBLEND_INVSRCALPHA;
    std::uint8_t dither = 0;
    std::uint32_t factor = 0xFFFFFFFFu;
    RenderDriverFog fogState = {};

    // Text and sprites: the font batch (copied) or sprite font, where a font
    // vertex holds its texture coordinates, the queue in the first screen
    // buffer (locked while text is queued).
    bool spriteMode = false;
    DrawBatch font = {};
    RenderSpriteFont* spriteFont = nullptr;
    int fontCoordinates = 0;
    int alignment = RND_ALIGN_LEFT;
    int queuedVertices = 0;
    int queuedTriangles = 0;
    bool textLocked = false;
    RenderScreenVertex* textVertices = nullptr;
    // Decal baking's fill of the second screen buffer.
    int decalVertices = 0;
    bool decalLocked = false;
    RenderScreenVertex* decalData = nullptr;

    // Shadows and render targets.
    float shadowExtentValue = 0.0f;
    float lightPosition[3] = {};
    Matrix4 shadowViewMatrix = {};
    Matrix4 shadowTextureTransform = {};
    bool shadowRendering = false;
    TargetPair shadowSaved;
    TargetPair textureSaved;
    TargetPair decalSaved;
    bool targetSwitched = false;

    Win32Window gameWindow = 0;

    D3dFormat textureFormats[RND_TEXTURE_FORMAT_COUNT] = {
        D3DFMT_R5G6B5,   D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8,
        D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_A4R4G4B4,
        D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24X8,
    };

    RenderDisplayMode modes[RND_MAX_DISPLAY_MODES] = {};
    int modeCount = 0;
    RenderAdapter adapterTable[RND_MAX_ADAPTERS] = {};
    int adapters = 0;
};

// The one driver and its device, or null.
extern RenderDriver* rnd_driver;
extern Direct3DDevice8* rnd_device;

// The index of the first display mode equal to the driver's requested width,
// height and bits per pixel; 0 when none matches or there is no driver.
int rnd_current_display_mode();

// Writes "%d %d %d" (width, height, bits per pixel) of the mode into text and
// returns 1; for an index outside the table the empty text and 0. text must
// hold 36 bytes.
int rnd_display_mode_name(int index, char* text);

// The number of display modes (0 without a driver).
int rnd_display_mode_count();

// Fills the debug sphere table of RND_SPHERE_VERTICES vertices (375 line
// segments on the unit sphere, white).
void rnd_build_sphere_table(RenderLineVertex* table);
