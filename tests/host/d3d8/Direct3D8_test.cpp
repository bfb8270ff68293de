/*
 * Tests the Direct3D object that d3d_create8 makes, on the GL backend and on the recording one.
 * The GL tests ask it for formats, display modes and devices and compare the answers with fixed
 * tables. The record tests first choose the backend through an environment variable, then set the
 * answers it is to give, and check both those answers and the logged calls. That variable and the
 * answers outlive the test that sets them, so a record test sets its answers before it creates the
 * object, and the tests that choose no backend come first.
 */
#include "host/d3d8/Direct3D8.h"

#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/GlDirect3D8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(Direct3D8, OnlyTheKnownSdkVersionMakesAnObject) {
    // A version one below the known one must be refused with null, not with an object that fails
    // later.
    EXPECT_EQ(d3d_create8(D3D_SDK_VERSION - 1), nullptr);
    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    EXPECT_FALSE(direct3d->recording());
    // release returns the references left, so 0 shows that creation handed out exactly one.
    EXPECT_EQ(direct3d->release(), 0u);
}

// The four RGB layouts of 24 or 32 bits all read as X8R8G8B8, whatever their channel order, since
// BGR888 is among them. The 16-bit layouts keep their own formats, and the two 8-bit ones, indexed
// and RGB332, have no counterpart and give UNKNOWN.
TEST(Direct3D8, SdlDesktopFormatsReadAsTheirDirect3DFormats) {
    static const struct {
        std::uint32_t sdl;
        D3dFormat format;
    } rows[] = {
        {SDL_PIXELFORMAT_RGB888, D3DFMT_X8R8G8B8}, {SDL_PIXELFORMAT_ARGB8888, D3DFMT_X8R8G8B8},
        {SDL_PIXELFORMAT_RGB24, D3DFMT_X8R8G8B8},  {SDL_PIXELFORMAT_BGR888, D3DFMT_X8R8G8B8},
        {SDL_PIXELFORMAT_RGB565, D3DFMT_R5G6B5},   {SDL_PIXELFORMAT_RGB555, D3DFMT_X1R5G5B5},
        {SDL_PIXELFORMAT_INDEX8, D3DFMT_UNKNOWN},  {SDL_PIXELFORMAT_RGB332, D3DFMT_UNKNOWN},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(d3d_format_of_sdl(row.sdl), row.format) << SDL_GetPixelFormatName(row.sdl);
    }
}

// What the GL backend offers, as the renderer's format probes ask it.
TEST(Direct3D8, GlBackendOffersRgbFormatsAndThreeDepthFormats) {
    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    ASSERT_GE(direct3d->getAdapterCount(), 1u);
    D3dDisplayMode desktop{};
    ASSERT_EQ(direct3d->getAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.format, D3DFMT_X8R8G8B8); // the offscreen desktop is 32 bits
    // The display format for the checks below; it equals the desktop format just verified.
    const D3dFormat x8 = D3DFMT_X8R8G8B8;
    static const struct {
        std::uint32_t usage;
        D3dResourceType type;
        D3dFormat format;
        bool offered;
    } rows[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_X1R5G5B5, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A1R5G5B5, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_X4R4G4B4, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8, false},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT3, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, false},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24X8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16_LOCKABLE, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, false},
    };
    for (const auto& row : rows) {
        // The result is reduced to offered or not, so a refused format passes with any code other
        // than D3D_OK.
        EXPECT_EQ(direct3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, x8, row.usage, row.type,
                                              row.format) == D3D_OK,
                  row.offered)
            << row.format;
    }
    // A 16-bit display cannot be had full screen on a 32-bit desktop.
    EXPECT_EQ(direct3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_RENDERTARGET,
                                          D3DRTYPE_SURFACE, D3DFMT_R5G6B5),
              D3DERR_NOTAVAILABLE);
    // The last argument 0 asks about full screen. A back buffer with alpha is accepted on the X8
    // display, but a 16-bit display is refused even when the back buffer matches it.
    EXPECT_EQ(direct3d->checkDeviceType(0, D3DDEVTYPE_HAL, x8, x8, 0), D3D_OK);
    EXPECT_EQ(direct3d->checkDeviceType(0, D3DDEVTYPE_HAL, x8, D3DFMT_A8R8G8B8, 0), D3D_OK);
    EXPECT_EQ(direct3d->checkDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0),
              D3DERR_NOTAVAILABLE);
    // The same formats passed for the HAL device above, so here it is the reference device type
    // that is refused.
    EXPECT_EQ(direct3d->checkDeviceType(0, D3DDEVTYPE_REF, x8, x8, 0), D3DERR_NOTAVAILABLE);
    // Depth formats are matched against display and render target together. D32 fails here just as
    // it does in the format table.
    EXPECT_EQ(direct3d->checkDepthStencilMatch(0, D3DDEVTYPE_HAL, x8, x8, D3DFMT_D24S8), D3D_OK);
    EXPECT_EQ(direct3d->checkDepthStencilMatch(0, D3DDEVTYPE_HAL, x8, x8, D3DFMT_D32),
              D3DERR_NOTAVAILABLE);

    std::uint32_t modes = direct3d->getAdapterModeCount(0);
    ASSERT_GE(modes, 1u);
    for (std::uint32_t i = 0; i < modes; ++i) {
        D3dDisplayMode mode{};
        ASSERT_EQ(direct3d->enumAdapterModes(0, i, &mode), D3D_OK);
        EXPECT_EQ(mode.format, D3DFMT_X8R8G8B8);
    }
    D3dDisplayMode none{};
    // Valid indices run from 0 to modes - 1, so modes itself is the first one past the end.
    EXPECT_EQ(direct3d->enumAdapterModes(0, modes, &none), D3DERR_INVALIDCALL);
    // A mode count has no room for an error code, so an unknown adapter reads as having 0 modes,
    // while getAdapterIdentifier below reports an invalid call.
    EXPECT_EQ(direct3d->getAdapterModeCount(99), 0u);
    D3dAdapterIdentifier8 id{};
    ASSERT_EQ(direct3d->getAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    EXPECT_STREQ(id.driver, "SDL offscreen OpenGL");
    EXPECT_EQ(direct3d->getAdapterIdentifier(99, 0, &id), D3DERR_INVALIDCALL);
    direct3d->release();
}

TEST(Direct3D8, CreateDeviceChecksItsArguments) {
    Win32Window window = d3d_test_window(64, 48);
    ASSERT_NE(window, 0u);
    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    const std::uint32_t mixed = D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING;
    // Each row spoils one thing in an otherwise usable call, so its result can be put down to that
    // one cause. Bad flags, windows and depth formats are invalid calls; multisampling and the
    // reference device are merely not available.
    static const struct {
        const char* what;
        std::uint32_t flags;
        D3dWindow window; // 0: the test's window
        D3dFormat depth;
        std::uint32_t samples;
        D3dDeviceType type;
        HRESULT result;
    } rows[] = {
        {"no processing flag", D3DCREATE_MULTITHREADED, 0, D3DFMT_D24S8, 0, D3DDEVTYPE_HAL,
         D3DERR_INVALIDCALL},
        {"two processing flags",
         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, 0, D3DFMT_D24S8,
         0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"dead window", mixed, 9999, D3DFMT_D24S8, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"depth not offered", mixed, 0, D3DFMT_D32, 0, D3DDEVTYPE_HAL, D3DERR_INVALIDCALL},
        {"multisampling", mixed, 0, D3DFMT_D24S8, 2, D3DDEVTYPE_HAL, D3DERR_NOTAVAILABLE},
        {"reference device", mixed, 0, D3DFMT_D24S8, 0, D3DDEVTYPE_REF, D3DERR_NOTAVAILABLE},
    };
    for (const auto& row : rows) {
        // The row's window goes into the parameters only. The focus window passed to createDevice
        // stays the live one, so the "dead window" row fails because of its device window.
        D3dPresentParameters p = d3d_test_windowed(row.window != 0 ? row.window : window);
        p.autoDepthStencilFormat = row.depth;
        p.multiSampleType = row.samples;
        // Starts as a non-null pointer that is never dereferenced, so finding null afterwards
        // proves that the failing call cleared it. Starting from null would prove nothing.
        Direct3DDevice8* device = reinterpret_cast<Direct3DDevice8*>(&p);
        EXPECT_EQ(direct3d->createDevice(0, row.type, window, row.flags, &p, &device), row.result)
            << row.what;
        EXPECT_EQ(device, nullptr) << row.what;
    }
    Direct3DDevice8* device = nullptr;
    // Null parameters and, below, a null place for the device are both refused as invalid calls.
    EXPECT_EQ(direct3d->createDevice(0, D3DDEVTYPE_HAL, window, mixed, nullptr, &device),
              D3DERR_INVALIDCALL);
    // No device window is set here, and the same parameters serve for the successful call further
    // down.
    D3dPresentParameters p = d3d_test_windowed(0);
    EXPECT_EQ(direct3d->createDevice(0, D3DDEVTYPE_HAL, window, mixed, &p, nullptr),
              D3DERR_INVALIDCALL);
    // The focus window stands in for a missing device window; sizes come from its client area.
    ASSERT_EQ(direct3d->createDevice(0, D3DDEVTYPE_HAL, window, mixed, &p, &device), D3D_OK);
    // createDevice writes what it settled on back into the caller's parameters. They went in with
    // window 0, size 0 x 0 and format UNKNOWN, and come out with the focus window, 64 x 48 and the
    // desktop's X8R8G8B8.
    EXPECT_EQ(p.deviceWindow, window);
    EXPECT_EQ(p.backBufferWidth, 64u);
    EXPECT_EQ(p.backBufferHeight, 48u);
    EXPECT_EQ(p.backBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(device->behaviourFlags(), mixed);
    device->release();
    direct3d->release();
}

TEST(Direct3D8, RecordFactoryAnswersWhatTheTestSets) {
    d3d_test_use_record();
    D3dRecordAnswers answers = d3d_record_default_answers();
    answers.adapterCount = 20;
    // The first two modes differ only in refresh rate and the last two only in format, so a list
    // that merged or filtered modes would not pass the comparison below.
    answers.modes = {{640, 480, 60, D3DFMT_X8R8G8B8},
                     {640, 480, 75, D3DFMT_X8R8G8B8},
                     {800, 600, 60, D3DFMT_R5G6B5},
                     {800, 600, 60, D3DFMT_X1R5G5B5}};
    answers.desktop = {1280, 1024, 85, D3DFMT_R5G6B5};
    // Device types and textures have separate lists: R5G6B5 is accepted below as a display format
    // yet refused as a texture, and A4R4G4B4 is the one texture format offered.
    answers.deviceTypeFormats = {D3DFMT_R5G6B5};
    answers.textureFormats = {D3DFMT_A4R4G4B4};
    d3d_record_set_answers(answers);
    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    EXPECT_TRUE(direct3d->recording());
    EXPECT_EQ(direct3d->getAdapterCount(), 20u);
    D3dAdapterIdentifier8 id{};
    ASSERT_EQ(direct3d->getAdapterIdentifier(17, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    // The driver name carries the adapter's index, which lets a test tell the 20 adapters apart.
    EXPECT_STREQ(id.driver, "record 17");
    ASSERT_EQ(direct3d->getAdapterModeCount(3), 4u);
    // The modes were set without naming an adapter, and adapter 3 must give them back in the order
    // they were set.
    for (std::uint32_t i = 0; i < 4; ++i) {
        D3dDisplayMode mode{};
        ASSERT_EQ(direct3d->enumAdapterModes(3, i, &mode), D3D_OK);
        EXPECT_EQ(mode.width, answers.modes[i].width);
        EXPECT_EQ(mode.refreshRate, answers.modes[i].refreshRate);
        EXPECT_EQ(mode.format, answers.modes[i].format);
    }
    D3dDisplayMode desktop{};
    ASSERT_EQ(direct3d->getAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.format, D3DFMT_R5G6B5);
    EXPECT_EQ(direct3d->checkDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, 0),
              D3D_OK);
    EXPECT_EQ(direct3d->checkDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE,
                                          D3DFMT_A4R4G4B4),
              D3D_OK);
    EXPECT_EQ(direct3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE,
                                          D3DFMT_R5G6B5),
              D3DERR_NOTAVAILABLE);

    // Changes the answers in place after the object was made. The existing object must fail at
    // once, which shows that it looks the answer up at each call and keeps no copy from its
    // creation.
    d3d_record_answers().desktopResult = D3DERR_NOTAVAILABLE;
    EXPECT_EQ(direct3d->getAdapterDisplayMode(0, &desktop), D3DERR_NOTAVAILABLE);
    direct3d->release();

    // The SDK version is the right one, so the null can only come from this setting. It stays set
    // when the test ends, so a later record test has to put in answers of its own.
    d3d_record_answers().refuseCreate = true;
    EXPECT_EQ(d3d_create8(D3D_SDK_VERSION), nullptr);
}

TEST(Direct3D8, RecordCreateDeviceFailsAsSetAndLogsEachTry) {
    d3d_test_use_record();
    Win32Window window = d3d_test_window(640, 480);
    ASSERT_NE(window, 0u);
    D3dRecordAnswers answers = d3d_record_default_answers();
    // The results are used up in order, one for each try. The third try finds none left and
    // succeeds.
    answers.createDeviceResults = {D3DERR_NOTAVAILABLE, D3DERR_OUTOFVIDEOMEMORY};
    d3d_record_set_answers(answers);
    Direct3D8* direct3d = d3d_create8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    // Cleared after the object is made, so that the full comparison below sees nothing but the
    // device tries.
    d3d_record_log_clear();
    static const struct {
        std::uint32_t flags;
        HRESULT result;
    } tries[] = {
        {D3DCREATE_MULTITHREADED | D3DCREATE_MIXED_VERTEXPROCESSING, D3DERR_NOTAVAILABLE},
        {D3DCREATE_MULTITHREADED | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_OUTOFVIDEOMEMORY},
        {D3DCREATE_MULTITHREADED | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
    };
    Direct3DDevice8* device = nullptr;
    for (const auto& attempt : tries) {
        // Made anew for each try, because createDevice may write into the parameters and the log
        // lines are expected to be alike.
        D3dPresentParameters p = d3d_test_windowed(window);
        EXPECT_EQ(direct3d->createDevice(0, D3DDEVTYPE_HAL, window, attempt.flags, &p, &device),
                  attempt.result);
    }
    ASSERT_NE(device, nullptr);
    std::string w = std::to_string(window);
    // The parameters are logged as the caller passed them, with size 0 x 0 and format UNKNOWN,
    // even for the try that succeeds. The final brace and parenthesis close both the parameter
    // list and the call.
    std::string parameters =
        "{0, 0, UNKNOWN, 1, NONE, DISCARD, " + w + ", TRUE, TRUE, D24S8, 0x00000000, 0, DEFAULT})";
    // Failed tries are logged like the successful one, and only the flags differ. The window's
    // number is not fixed, so it is put in as text.
    std::vector<std::string> expected = {
        "CreateDevice(0, HAL, " + w + ", MULTITHREADED|MIXED_VERTEXPROCESSING, " + parameters,
        "CreateDevice(0, HAL, " + w + ", MULTITHREADED|SOFTWARE_VERTEXPROCESSING, " + parameters,
        "CreateDevice(0, HAL, " + w + ", MULTITHREADED|SOFTWARE_VERTEXPROCESSING, " + parameters,
    };
    EXPECT_EQ(d3d_record_log_lines(), expected);

    // The device holds the object until it goes.
    EXPECT_EQ(direct3d->release(), 1u);
    // Drops the earlier lines so that the log shows just what releasing the device writes.
    d3d_record_log_clear();
    // This was the last reference to the device, and with it goes the one it held on the Direct3D
    // object. Neither pointer may be used afterwards, and the log must hold a single line for it.
    EXPECT_EQ(device->release(), 0u);
    EXPECT_EQ(d3d_record_log_lines(), std::vector<std::string>{"Release()"});
}

} // namespace
