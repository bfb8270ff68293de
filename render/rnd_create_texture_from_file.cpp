#include "render/RenderTexture.h"

DeviceTexture* rnd_create_texture_from_file(const void* data, int size, int formatIndex) {
    (void)data;
    (void)size;
    (void)formatIndex;
    return nullptr;
}
