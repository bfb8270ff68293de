#include "render/rnd_settings.h"

int rnd_shadows = 0;
int rnd_shadow_size = 512;
