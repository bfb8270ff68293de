/*
 * Creates and tears down the bindings' shared state; the save-file parents stay empty until a
 * separate call binds them, which must come after bind_statics is set.
 */
#include "bindings/bind_statics.h"

#include "platform/MusicSet.h"
#include "resources/ResourceEngine.h"

BindStatics* bind_statics = nullptr;

// Order must match BindMusicSetNumber: the constructor uses the index as set number, so entry 2
// becomes musicSets[2].
const char* const bind_music_folders[BIND_MUSIC_SET_COUNT] = {
    "Music\\Garage_Shop",
    "Music\\Roam_Ride",
    "Music\\Race_Chase",
    "Music\\Main_Menu",
};

BindStatics::BindStatics() {
    for (int n = 0; n < BIND_MUSIC_SET_COUNT; ++n) {
        musicSets[n] = new MusicSet(bind_music_folders[n]);
    }
}

BindStatics::~BindStatics() {
    // Cleared before the deletes, so it never points at a destroyed set.
    currentMusic = nullptr;
    for (MusicSet*& set : musicSets) {
        delete set;
        set = nullptr;
    }
    for (HotkeyEntry& entry : hotkeys) {
        entry.target.release();
    }
    saveTextureParent.release();
    saveMeshParent.release();
}

void bind_bind_save_parents() {
    if (bind_statics == nullptr) {
        return;
    }
    bind_statics->saveTextureParent.set(res_engine.idInPackage("cars\\racers.rpk", 1));
    bind_statics->saveMeshParent.set(res_engine.idInPackage("cars\\racers.rpk", 3));
}
