/*
 * Creates the Direct3D object for the backend named by VARNOK_D3D, with OpenGL for every value but
 * "record".
 */
#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/GlDirect3D8.h"
#include "host/d3d8/RecordDirect3D8.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/host_env.h"
#include "host/host_sdl_video.h"

#include <cstring>
#include <string>

Direct3D8* d3d_create8(std::uint32_t sdkVersion) {
    if (std::strcmp(host_env_text("VARNOK_D3D", "gl"), "record") == 0) {
        // Noted before the checks, so a refused call leaves its line in the log too.
        d3d_record_log_note(("Direct3DCreate8(" + std::to_string(sdkVersion) + ")").c_str());
        if (sdkVersion != D3D_SDK_VERSION || d3d_record_answers().refuseCreate) {
            return nullptr;
        }
        return new RecordDirect3D8();
    }
    if (sdkVersion != D3D_SDK_VERSION || !host_sdl_video_ready()) {
        return nullptr;
    }
    return new GlDirect3D8();
}
