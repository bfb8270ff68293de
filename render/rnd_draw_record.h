#pragma once

struct DrawBatch;
struct Matrix4;

// Draws a section's draw-link record (a batch with base vertex and start
// index 0) through every material pass of its material state with the
// driver: begin, drawSubset, end per pass. The blended form loads two blend
// matrices (m2 null) or three around each pass's draw and resets blending
// after it. Both do nothing without a driver, vertex buffer, vertices or
// triangles. Game thread.
void rnd_draw_record(DrawBatch* record);
void rnd_draw_record_blended(DrawBatch* record, const Matrix4& m0, const Matrix4& m1,
                             const Matrix4* m2);
