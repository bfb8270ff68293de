#pragma once

#include <cstdint>

// The three paint programs as version 1.1 pixel shader token streams (v0 the
// diffuse colour, v1 the specular colour, t0 the base texture, c0 the
// specular colour, c1 the diffuse colour), made at device creation when the
// device runs such shaders.
//   plain:  r0 = t0 v0; r1 = c0 t2; r0 = (1 - r1) r0 + r1; result r0 + v1
//   colour: r0 = lerp by t0.a from c1 to t0; r1 = c0 t1; r0 = r0 v0;
//           r0 = (1 - r1) r0 + r1; result r0 + v1
//   decal:  r0 = lerp by t1.a from t0 to t1; r1 = c0 t2; r0 = r0 v0;
//           r0 = (1 - r1) r0 + r1; result r0 + v1
extern const std::uint32_t rnd_plain_paint_program[];
extern const std::uint32_t rnd_colour_paint_program[];
extern const std::uint32_t rnd_decal_paint_program[];
