#include "platform/sys_sound_sample.h"

#include "host/winmm/WaveImage.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"

namespace {

struct SampleSlot {
    void* image = nullptr; // non-null marks the slot as used
    int voices = 0;
    int is3d = 0;
};

SampleSlot slots[SYS_SOUND_SLOTS];

bool in_table(int slot) {
    return slot >= 0 && slot < SYS_SOUND_SLOTS;
}

} // namespace

int sys_sound_create_sample(void* image, int size, int voices, int is3d) {
    int slot = 0;
    while (slot < SYS_SOUND_SLOTS && slots[slot].image != nullptr) {
        ++slot;
    }
    if (slot == SYS_SOUND_SLOTS) {
        return -1;
    }
    WaveImage wave;
    if (host_wave_parse(image, size, &wave) != 0) {
        return -2;
    }
    if (voices < 0) {
        voices = 0;
    }
    if (voices > SYS_SOUND_VOICES) {
        voices = SYS_SOUND_VOICES;
    }
    slots[slot].image = image;
    slots[slot].voices = voices;
    slots[slot].is3d = is3d != 0 ? 1 : 0;
    return slot;
}

int sys_sound_load_sample(const char* name, int voices, int is3d) {
    if (name == nullptr) {
        return -2;
    }
    const int handle = sys_file_open_read(name);
    if (handle == 0) {
        return -2;
    }
    const int size = sys_file_size(handle);
    if (size <= 0) {
        sys_file_close(handle);
        return -2;
    }
    void* image = sys_alloc(size);
    if (image == nullptr) {
        sys_file_close(handle);
        return -3;
    }
    const int got = sys_file_read(handle, image, size);
    sys_file_close(handle);
    if (got != size) {
        sys_free(image);
        return -2;
    }
    const int slot = sys_sound_create_sample(image, size, voices, is3d);
    if (slot < 0) {
        sys_free(image);
    }
    return slot;
}

int sys_sound_free_sample(int slot) {
    if (!in_table(slot)) {
        return -1;
    }
    sys_free(slots[slot].image);
    slots[slot] = SampleSlot();
    return 0;
}

int sys_sound_voice_count(int slot) {
    return in_table(slot) && slots[slot].image != nullptr ? slots[slot].voices : 0;
}

int sys_sound_is_3d(int slot) {
    return in_table(slot) && slots[slot].image != nullptr ? slots[slot].is3d : 0;
}

void sys_sound_free_all_samples() {
    for (int slot = 0; slot < SYS_SOUND_SLOTS; ++slot) {
        sys_sound_free_sample(slot);
    }
}
