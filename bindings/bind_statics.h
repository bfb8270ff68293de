#pragma once

#include "resources/ResourceRef.h"

class MusicSet;

// The bindings' own state, one object for the life of the installed
// bindings: bind_install_services builds it in the data folder (after the
// platform's start-up; static construction order across files is not fixed)
// and bind_remove_services destroys it. Game thread only.

// The music sets in their script numbers.
enum BindMusicSetNumber {
    BIND_MUSIC_GARAGE_SHOP = 0,
    BIND_MUSIC_ROAM_RIDE = 1,
    BIND_MUSIC_RACE_CHASE = 2,
    BIND_MUSIC_MAIN_MENU = 3,
    BIND_MUSIC_SET_COUNT = 4,
};

// Hotkey entries: entry 0 is never used, so hotkey numbers run from 1.
constexpr int BIND_HOTKEY_COUNT = 512;

// One hotkey: a control that sends its Hotkey object to a target game object
// when pressed.
struct HotkeyEntry {
    // 0 free; bit 0: code is an axis of the object's controller; bit 1: code
    // is a keyboard control.
    int flags = 0;
    int code = 0;
    // The Hotkey and Osd script objects as their instance tokens (0 for no
    // Osd): an object the collector freed resolves to null.
    int hotkey = 0;
    int osd = 0;
    // 1 until the control was seen released: a press fires only from 0.
    int latch = 0;
    ResourceRef target;
};

struct BindStatics {
    // Builds the four music sets from their folders, in their numbers' order.
    BindStatics();
    // Destroys the sets (which stops their music) and empties every handle.
    ~BindStatics();
    BindStatics(const BindStatics&) = delete;
    BindStatics& operator=(const BindStatics&) = delete;

    MusicSet* musicSets[BIND_MUSIC_SET_COUNT] = {};
    // The set that plays, null for none.
    MusicSet* currentMusic = nullptr;
    HotkeyEntry hotkeys[BIND_HOTKEY_COUNT];
    // The parents of the textures and meshes a save file brings back; bound
    // by register_system_natives, empty without "cars\racers.rpk".
    ResourceRef saveTextureParent;
    ResourceRef saveMeshParent;
};

// The installed state; null while the bindings are not installed.
extern BindStatics* bind_statics;

// The folders of the music sets, indexed by their numbers.
extern const char* const bind_music_folders[BIND_MUSIC_SET_COUNT];

// Binds the save-file parents to entries 1 (textures) and 3 (meshes) of
// "cars\racers.rpk"; nothing while the bindings are not installed.
void bind_bind_save_parents();
