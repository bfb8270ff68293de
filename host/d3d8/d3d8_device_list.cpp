#include "host/d3d8/d3d8_device_list.h"

#include "host/d3d8/Direct3DDevice8.h"

namespace {

constexpr int kCapacity = 16;

// In order of construction; null entries are free. A fixed table, so the list
// needs no destruction of its own at the program's end.
Direct3DDevice8* devices[kCapacity] = {};

} // namespace

void d3d_device_list_add(Direct3DDevice8* device) {
    for (Direct3DDevice8*& entry : devices) {
        if (entry == nullptr) {
            entry = device;
            return;
        }
    }
}

void d3d_device_list_remove(Direct3DDevice8* device) {
    for (int i = 0; i < kCapacity; ++i) {
        if (devices[i] == device) {
            for (int j = i; j + 1 < kCapacity; ++j) {
                devices[j] = devices[j + 1];
            }
            devices[kCapacity - 1] = nullptr;
            return;
        }
    }
}

Direct3DDevice8* d3d_device_of_window(D3dWindow window) {
    for (int i = kCapacity - 1; i >= 0; --i) {
        if (devices[i] != nullptr && devices[i]->presentParameters().deviceWindow == window) {
            return devices[i];
        }
    }
    return nullptr;
}
