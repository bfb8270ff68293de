#pragma once

// Whether an unload of mode may end an object that refuses to be unloaded
// by the resource budget: bit 0 (forced: the object is being deleted) or
// bit 1 (its parent unloads) is set.
inline bool world_unload_mode_ends(int mode) {
    return (mode & 3) != 0;
}
