#pragma once

#include "host/d3d8/d3d8_types.h"

class Direct3DDevice8;

// The live devices, for the host layer's own users that draw into a window the
// renderer owns (film playback) without going through the renderer. Every
// device is listed from its construction to its destruction. Game thread only.

void d3d_device_list_add(Direct3DDevice8* device);
void d3d_device_list_remove(Direct3DDevice8* device);

// The device made last of those on the window, or null when the window has none.
Direct3DDevice8* d3d_device_of_window(D3dWindow window);
