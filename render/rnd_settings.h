#pragma once

// The renderer's settings, stored by the game main and by the video-options
// native before RenderSystem::startup reads them.

// "shadows": 0 no shadows, 1 or 2 the shadow modes. Default 0.
extern int rnd_shadows;
// "shadow_size": the edge of a shadow texture in pixels; 0 turns shadows off.
// Default 512.
extern int rnd_shadow_size;
// "shadow_detail": the least shadow detail (projected size of the casters)
// that keeps ground polygons as shadow receivers, 0.05 by default. "texture_detail": the
// factor of the square root of an object's weight that its textures are asked
// for, 4.0 by default. "object_detail": the requested detail below which a
// visible resource is neither entered nor descended into, 0.01 by default.
extern float rnd_shadow_detail;
extern float rnd_texture_detail;
extern float rnd_object_detail;
// "texture_size": the most levels of a multi-level texture that are loaded
// (its smallest ones; the largest level shrinks with the levels dropped);
// below 1 no limit. Default 4.
extern int rnd_texture_size;
// "texture_format": the texture format choice, 0 by default.
extern int rnd_texture_format;
