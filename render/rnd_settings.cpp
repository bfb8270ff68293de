/*
 * Gives every renderer setting its starting value, which holds until other code stores another.
 */
#include "render/rnd_settings.h"

int rnd_shadows = 0;
int rnd_shadow_size = 512;
float rnd_shadow_detail = 0.05f;
float rnd_texture_detail = 4.0f;
float rnd_object_detail = 0.01f;
int rnd_texture_size = 4;
int rnd_texture_format = 0;
