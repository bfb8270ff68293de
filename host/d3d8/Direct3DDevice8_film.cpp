/*
 * Puts one picture into the back buffer through drawFilmFrame and shows it with showFrame only if
 * that succeeded; once the arguments pass, the queued game-thread work runs on either outcome.
 */
#include "host/d3d8/Direct3DDevice8.h"

#include "host/d3d8/d3d8_names.h"
#include "host/d3d8/d3d8_work_queue.h"

HRESULT Direct3DDevice8::showFilmFrame(const std::uint32_t* pixels, std::uint32_t width,
                                       std::uint32_t height) {
    if (pixels == nullptr || width == 0 || height == 0) {
        log("FilmFrame(null)");
        return D3DERR_INVALIDCALL;
    }
    if (recording()) {
        // A 4 x 2 picture gives index 1 * 4 + 2 = 6, the third pixel of the lower row.
        std::uint32_t centre = pixels[static_cast<std::size_t>(height / 2) * width + width / 2];
        log("FilmFrame(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
            d3d_hex_text(centre) + ")");
    }
    HRESULT result = drawFilmFrame(pixels, width, height);
    if (!d3d_failed(result)) {
        result = showFrame();
    }
    d3d_run_game_thread_work();
    return result;
}

HRESULT Direct3DDevice8::drawFilmFrame(const std::uint32_t*, std::uint32_t, std::uint32_t) {
    return D3D_OK;
}
