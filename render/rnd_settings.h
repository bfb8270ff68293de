#pragma once

// The renderer's settings, stored by the game main and by the video-options
// native before RenderSystem::startup reads them.

// "shadows": 0 no shadows, 1 or 2 the shadow modes. Default 0.
extern int rnd_shadows;
// "shadow_size": the edge of a shadow texture in pixels; 0 turns shadows off.
// Default 512.
extern int rnd_shadow_size;
