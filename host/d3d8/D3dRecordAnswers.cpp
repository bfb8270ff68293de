/*
 * Keeps one process-wide set of answers, filled with the defaults on first use. The setter
 * overwrites it and the accessor hands out a reference to the same object, so a change made either
 * way shows in the next read.
 */
#include "host/d3d8/D3dRecordAnswers.h"

#include "host/d3d8/Direct3D8.h"

namespace {

D3dRecordAnswers& stored() {
    static D3dRecordAnswers answers = d3d_record_default_answers();
    return answers;
}

} // namespace

D3dRecordAnswers d3d_record_default_answers() {
    D3dRecordAnswers answers;
    answers.modes = {
        {640, 480, 60, D3DFMT_X8R8G8B8},
        {800, 600, 60, D3DFMT_X8R8G8B8},
        {1024, 768, 60, D3DFMT_X8R8G8B8},
    };
    answers.deviceTypeFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    answers.renderTargetFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    answers.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                              D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                              D3DFMT_X4R4G4B4, D3DFMT_DXT1,     D3DFMT_DXT3};
    answers.depthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
    answers.caps = d3d_standard_caps(0);
    return answers;
}

void d3d_record_set_answers(const D3dRecordAnswers& answers) {
    // Assigns into the existing object, so a reference taken earlier from d3d_record_answers stays
    // valid and shows the new values.
    stored() = answers;
}

D3dRecordAnswers& d3d_record_answers() {
    return stored();
}
