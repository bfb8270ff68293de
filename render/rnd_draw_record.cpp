/*
 * Draws one record once per material pass, with the global driver setting up, drawing and ending
 * each pass. Both functions test the record first, so one that cannot be drawn starts no pass.
 */
#include "render/rnd_draw_record.h"

#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/VertexBuffer.h"

namespace {

bool drawable(const DrawBatch* record) {
    return rnd_driver != nullptr && record != nullptr && record->vertices != nullptr &&
           record->vertices->d3dBuffer != nullptr && record->vertexCount > 0 &&
           record->triangleCount > 0;
}

} // namespace

void rnd_draw_record(DrawBatch* record) {
    if (!drawable(record)) {
        return;
    }
    int passes = rnd_driver->materialPassCount(record);
    for (int pass = 0; pass < passes; ++pass) {
        rnd_driver->beginMaterialPass(pass, record);
        rnd_driver->drawSubset(record);
        rnd_driver->endMaterialPass(pass, record);
    }
}

void rnd_draw_record_blended(DrawBatch* record, const Matrix4& m0, const Matrix4& m1,
                             const Matrix4* m2) {
    if (!drawable(record)) {
        return;
    }
    int passes = rnd_driver->materialPassCount(record);
    for (int pass = 0; pass < passes; ++pass) {
        rnd_driver->beginMaterialPass(pass, record);
        // The matrices are loaded once the pass has begun and reset before it ends, so each pass
        // loads them anew.
        if (m2 != nullptr) {
            rnd_driver->setBlendMatrices3(record, m0, m1, *m2);
        } else {
            rnd_driver->setBlendMatrices2(record, m0, m1);
        }
        rnd_driver->drawSubset(record);
        // The count has to match the setter chosen above.
        rnd_driver->resetBlending(record, m2 != nullptr ? 3 : 2);
        rnd_driver->endMaterialPass(pass, record);
    }
}
