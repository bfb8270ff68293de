/*
 * Stands in for a device without drawing anything: most operations simply succeed, while
 * cooperative level, present, reset, texture creation and rectangle copies return results read
 * from the shared record answers at each call.
 */
#include "host/d3d8/RecordDevice8.h"

#include "host/d3d8/D3dRecordAnswers.h"

HRESULT RecordDevice8::lostAnswer() {
    return d3d_record_answers().cooperativeLevel;
}

HRESULT RecordDevice8::clearRects(const std::vector<D3dRect>&, std::uint32_t, std::uint32_t, float,
                                  std::uint32_t) {
    return D3D_OK;
}

HRESULT RecordDevice8::applyViewport(const D3dViewport8&) {
    return D3D_OK;
}

HRESULT RecordDevice8::showFrame() {
    return d3d_record_answers().presentResult;
}

HRESULT RecordDevice8::remake(const D3dPresentParameters&) {
    return d3d_record_answers().resetResult;
}

HRESULT RecordDevice8::readPixels(D3dFrame*) {
    // There are no pixels to give, so the frame is left unwritten.
    return D3DERR_NOTAVAILABLE;
}

HRESULT RecordDevice8::drawAnswer(const D3dDraw&) {
    return D3D_OK;
}

HRESULT RecordDevice8::fetchSurface(Direct3DSurface8*) {
    return D3D_OK;
}

HRESULT RecordDevice8::storeSurface(Direct3DSurface8*) {
    return D3D_OK;
}

HRESULT RecordDevice8::frontAnswer(Direct3DSurface8*) {
    return D3D_OK;
}

HRESULT RecordDevice8::textureAnswer() {
    const D3dRecordAnswers& answers = d3d_record_answers();
    // Each call uses up one scripted result: with two listed, calls 0 and 1 take them and later
    // calls get createTextureOtherwise.
    std::size_t call = textureCalls_++;
    return call < answers.createTextureResults.size() ? answers.createTextureResults[call]
                                                      : answers.createTextureOtherwise;
}

HRESULT RecordDevice8::copyAnswer() {
    return d3d_record_answers().copyRectsResult;
}
