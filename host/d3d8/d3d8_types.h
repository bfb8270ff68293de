#pragma once

#include <cstdint>

// The values and records of our Direct3D 8 stand-in. Every constant carries the
// numeric value the renderer's callers expect of Direct3D 8; the records hold the
// fields the renderer reads and writes, with names of our own.

using HRESULT = std::int32_t;
using D3dFormat = std::uint32_t;
using D3dDeviceType = std::uint32_t;
using D3dResourceType = std::uint32_t;

// The window handle of the window layer (host/win32); 0 is no window.
using D3dWindow = std::uint32_t;

constexpr std::uint32_t D3D_SDK_VERSION = 220;

// Results. Failures are negative, as the callers test them.
constexpr HRESULT d3d_failure_code(std::uint32_t code) {
    return static_cast<HRESULT>(0x88760000u | code);
}
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = d3d_failure_code(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = d3d_failure_code(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = d3d_failure_code(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = d3d_failure_code(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = d3d_failure_code(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = d3d_failure_code(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = d3d_failure_code(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = d3d_failure_code(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = d3d_failure_code(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = d3d_failure_code(2082);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = d3d_failure_code(2086);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = d3d_failure_code(2087);
constexpr HRESULT D3DERR_NOTFOUND = d3d_failure_code(2150);
constexpr HRESULT D3DERR_MOREDATA = d3d_failure_code(2151);
constexpr HRESULT D3DERR_DEVICELOST = d3d_failure_code(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET = d3d_failure_code(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE = d3d_failure_code(2154);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = d3d_failure_code(380);
constexpr HRESULT D3DERR_INVALIDDEVICE = d3d_failure_code(2155);
constexpr HRESULT D3DERR_INVALIDCALL = d3d_failure_code(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = d3d_failure_code(2157);
// The utility library's refusal of data it cannot read.
constexpr HRESULT D3DXERR_INVALIDDATA = d3d_failure_code(2905);
constexpr HRESULT D3D_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT D3D_E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT D3D_E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT D3D_E_FAIL = static_cast<HRESULT>(0x80004005u);

constexpr bool d3d_failed(HRESULT result) {
    return result < 0;
}

constexpr D3dFormat d3d_four_cc(char a, char b, char c, char d) {
    return static_cast<D3dFormat>(static_cast<unsigned char>(a)) |
           static_cast<D3dFormat>(static_cast<unsigned char>(b)) << 8 |
           static_cast<D3dFormat>(static_cast<unsigned char>(c)) << 16 |
           static_cast<D3dFormat>(static_cast<unsigned char>(d)) << 24;
}

// Formats.
constexpr D3dFormat D3DFMT_UNKNOWN = 0;
constexpr D3dFormat D3DFMT_R8G8B8 = 20;
constexpr D3dFormat D3DFMT_A8R8G8B8 = 21;
constexpr D3dFormat D3DFMT_X8R8G8B8 = 22;
constexpr D3dFormat D3DFMT_R5G6B5 = 23;
constexpr D3dFormat D3DFMT_X1R5G5B5 = 24;
constexpr D3dFormat D3DFMT_A1R5G5B5 = 25;
constexpr D3dFormat D3DFMT_A4R4G4B4 = 26;
constexpr D3dFormat D3DFMT_R3G3B2 = 27;
constexpr D3dFormat D3DFMT_A8 = 28;
constexpr D3dFormat D3DFMT_A8R3G3B2 = 29;
constexpr D3dFormat D3DFMT_X4R4G4B4 = 30;
constexpr D3dFormat D3DFMT_A8P8 = 40;
constexpr D3dFormat D3DFMT_P8 = 41;
constexpr D3dFormat D3DFMT_L8 = 50;
constexpr D3dFormat D3DFMT_A8L8 = 51;
constexpr D3dFormat D3DFMT_A4L4 = 52;
constexpr D3dFormat D3DFMT_V8U8 = 60;
constexpr D3dFormat D3DFMT_L6V5U5 = 61;
constexpr D3dFormat D3DFMT_X8L8V8U8 = 62;
constexpr D3dFormat D3DFMT_Q8W8V8U8 = 63;
constexpr D3dFormat D3DFMT_V16U16 = 64;
constexpr D3dFormat D3DFMT_W11V11U10 = 65;
constexpr D3dFormat D3DFMT_A2W10V10U10 = 67;
constexpr D3dFormat D3DFMT_UYVY = d3d_four_cc('U', 'Y', 'V', 'Y');
constexpr D3dFormat D3DFMT_YUY2 = d3d_four_cc('Y', 'U', 'Y', '2');
constexpr D3dFormat D3DFMT_DXT1 = d3d_four_cc('D', 'X', 'T', '1');
constexpr D3dFormat D3DFMT_DXT2 = d3d_four_cc('D', 'X', 'T', '2');
constexpr D3dFormat D3DFMT_DXT3 = d3d_four_cc('D', 'X', 'T', '3');
constexpr D3dFormat D3DFMT_DXT4 = d3d_four_cc('D', 'X', 'T', '4');
constexpr D3dFormat D3DFMT_DXT5 = d3d_four_cc('D', 'X', 'T', '5');
constexpr D3dFormat D3DFMT_D16_LOCKABLE = 70;
constexpr D3dFormat D3DFMT_D32 = 71;
constexpr D3dFormat D3DFMT_D15S1 = 73;
constexpr D3dFormat D3DFMT_D24S8 = 75;
constexpr D3dFormat D3DFMT_D24X8 = 77;
constexpr D3dFormat D3DFMT_D24X4S4 = 79;
constexpr D3dFormat D3DFMT_D16 = 80;
constexpr D3dFormat D3DFMT_VERTEXDATA = 100;
constexpr D3dFormat D3DFMT_INDEX16 = 101;
constexpr D3dFormat D3DFMT_INDEX32 = 102;

// Device types.
constexpr D3dDeviceType D3DDEVTYPE_HAL = 1;
constexpr D3dDeviceType D3DDEVTYPE_REF = 2;
constexpr D3dDeviceType D3DDEVTYPE_SW = 3;

// Resource types.
constexpr D3dResourceType D3DRTYPE_SURFACE = 1;
constexpr D3dResourceType D3DRTYPE_VOLUME = 2;
constexpr D3dResourceType D3DRTYPE_TEXTURE = 3;
constexpr D3dResourceType D3DRTYPE_VOLUMETEXTURE = 4;
constexpr D3dResourceType D3DRTYPE_CUBETEXTURE = 5;
constexpr D3dResourceType D3DRTYPE_VERTEXBUFFER = 6;
constexpr D3dResourceType D3DRTYPE_INDEXBUFFER = 7;

// Usage bits.
constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr std::uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr std::uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr std::uint32_t D3DUSAGE_DONOTCLIP = 0x20;
constexpr std::uint32_t D3DUSAGE_POINTS = 0x40;
constexpr std::uint32_t D3DUSAGE_RTPATCHES = 0x80;
constexpr std::uint32_t D3DUSAGE_NPATCHES = 0x100;
constexpr std::uint32_t D3DUSAGE_DYNAMIC = 0x200;

// Behaviour flags of device creation.
constexpr std::uint32_t D3DCREATE_FPU_PRESERVE = 0x2;
constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x4;
constexpr std::uint32_t D3DCREATE_PUREDEVICE = 0x10;
constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr std::uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Clear flags.
constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr std::uint32_t D3DCLEAR_STENCIL = 0x4;

// Presentation.
constexpr std::uint32_t D3DMULTISAMPLE_NONE = 0;
constexpr std::uint32_t D3DSWAPEFFECT_DISCARD = 1;
constexpr std::uint32_t D3DSWAPEFFECT_FLIP = 2;
constexpr std::uint32_t D3DSWAPEFFECT_COPY = 3;
constexpr std::uint32_t D3DSWAPEFFECT_COPY_VSYNC = 4;
constexpr std::uint32_t D3DPRESENT_RATE_DEFAULT = 0;
constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 0x1;
constexpr std::uint32_t D3DPRESENT_INTERVAL_TWO = 0x2;
constexpr std::uint32_t D3DPRESENT_INTERVAL_THREE = 0x4;
constexpr std::uint32_t D3DPRESENT_INTERVAL_FOUR = 0x8;
constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Adapters.
constexpr std::uint32_t D3DADAPTER_DEFAULT = 0;
constexpr std::uint32_t D3DENUM_NO_WHQL_LEVEL = 0x2;

// Shader versions as the capabilities report them.
constexpr std::uint32_t d3d_vs_version(std::uint32_t major, std::uint32_t minor) {
    return 0xFFFE0000u | major << 8 | minor;
}
constexpr std::uint32_t d3d_ps_version(std::uint32_t major, std::uint32_t minor) {
    return 0xFFFF0000u | major << 8 | minor;
}

// A display mode: size in pixels, refresh rate in hertz (0 when unknown), format.
struct D3dDisplayMode {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t refreshRate;
    D3dFormat format;
};

// A viewport in pixels of the render target, rows counted from the top, and its
// depth range.
struct D3dViewport8 {
    std::uint32_t x;
    std::uint32_t y;
    std::uint32_t width;
    std::uint32_t height;
    float minZ;
    float maxZ;
};

// A rectangle in pixels, rows from the top; x2 and y2 are one past the last pixel.
struct D3dRect {
    std::int32_t x1;
    std::int32_t y1;
    std::int32_t x2;
    std::int32_t y2;
};

// What a device is created or reset with. A windowed width or height of 0 takes
// the window's client size; creation and reset write the size they used back.
struct D3dPresentParameters {
    std::uint32_t backBufferWidth;
    std::uint32_t backBufferHeight;
    D3dFormat backBufferFormat;
    std::uint32_t backBufferCount;
    std::uint32_t multiSampleType;
    std::uint32_t swapEffect;
    D3dWindow deviceWindow;
    std::int32_t windowed;
    std::int32_t enableAutoDepthStencil;
    D3dFormat autoDepthStencilFormat;
    std::uint32_t flags;
    std::uint32_t fullScreenRefreshRate;
    std::uint32_t fullScreenPresentationInterval;
};

// The capabilities of a device, as far as the renderer reads them.
struct D3dCaps8 {
    D3dDeviceType deviceType;
    std::uint32_t adapterOrdinal;
    std::uint32_t maxTextureWidth;
    std::uint32_t maxTextureHeight;
    std::uint32_t maxTextureBlendStages;
    std::uint32_t maxSimultaneousTextures;
    std::uint32_t maxActiveLights;
    std::uint32_t maxVertexBlendMatrices;
    std::uint32_t maxVertexBlendMatrixIndex;
    std::uint32_t maxPrimitiveCount;
    std::uint32_t maxVertexIndex;
    std::uint32_t maxStreams;
    std::uint32_t vertexShaderVersion;
    std::uint32_t maxVertexShaderConst;
    std::uint32_t pixelShaderVersion;
    float maxPixelShaderValue;
};

// What identifies an adapter; texts end with a zero byte.
struct D3dAdapterIdentifier8 {
    char driver[512];
    char description[512];
    std::uint32_t vendorId;
    std::uint32_t deviceId;
    std::uint32_t whqlLevel;
};
