#pragma once

#include "resources/ResourceRef.h"
#include "world/GameType.h"

class PlayerInstance;
class Resource;

// The native half of the player object type (row "player"): one person at
// the controls, with the person's axis map, a camera, a viewport and the
// objects it controls or watches (PlayerInstance). Text commands take and
// give up control of objects and bind the camera, viewport and display; the
// control pass switches views from the person's keys and draws the debug
// statistics overlay. Game thread only.
class PlayerType : public GameType {
public:
    // Both sounds bound to entry 9 of "system.rpk"; on the first load of any
    // player type on a script machine, the Controller natives are registered
    // on it.
    void load() override;
    void unload() override { loadCount = 0; }
    // Parameter text "%d %d %d": device, a resource id (the spare handle),
    // player number. Loads the type first when it is not loaded.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    void control(NativeInstance* record, float dt) override;
    // Keeps the frame time for the overlay's "time:" line; nothing else.
    void animate(NativeInstance* record, float dt) override;
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    int loadCount = 0;
    ResourceRef switchSound;
    ResourceRef nextSound;
};

// The frame time the last player animate pass was given.
extern float world_player_frame_time;

// The factory of the row "player".
GameType* world_make_player_type(const char* parameters, Resource* gameType);

// Registers Controller.user_Add, user_SetAxisSmooth and user_Reset on
// "LController;" of the world's script machine, once per machine. Result 1
// when they were registered now, 0 when the machine had them or there is none.
int world_register_controller_natives();
