#pragma once

#include "platform/T_List.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class JavaMachine;
class RefNode;

// Kinds of the pass lists, as getInfo codes and GameType.registerCallback
// name them.
enum WorldPassKind {
    WORLD_PASS_CONTROL = 8,
    WORLD_PASS_DRIVE = 9,
    WORLD_PASS_ANIMATE = 28,
};

// One place that places the sound listener: the physics instance whose body
// is heard from, and that body's pose as last copied.
struct ListenerSlot {
    ResourceRef physics;
    float position[3] = {};
    float rotation[3][4] = {};
};

// The single object that runs the game objects frame by frame: the control,
// drive and animate lists, the unload and delete queues through which every
// object dies, the pending timers, the two listener slots and the clock.
// List nodes hold handles; a node whose handle empties (its object died or
// unregistered) is deleted by the next pass over its list. Handlers may add
// to any list during a pass: each pass takes the next node before it calls,
// so a node appended while the last one is called waits for the next pass.
// One static object (world_game); game thread only, no locks.
class GameWorld {
public:
    GameWorld() = default;
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // The world's start-up, run once by the game main after "system.rpk" is
    // registered: time scale 1, the script machine bootstrapped with the
    // system natives, empty lists, the physics world at its defaults, the
    // world root (entry 4 of "system.rpk") made the root of its world tree,
    // the camera-type parent (entry 12), the "Config" object (entry 65 of
    // "frontend.rpk") under the world root, and the start-up settings read
    // from it for the renderer, the resource budgets and the game types.
    void init();

    // Appends a node to the control, drive and animate list, in that order,
    // for each of getInfo 8, 9 and 28 that answers non-zero.
    void registerObject(ResourceRef& object);
    // Appends a node to the list of kind; result: that list's new count.
    // Other kinds are ignored (result 0).
    int registerCallback(ResourceRef& object, int kind);
    // Empties the handle of the first node of kind's list that has the
    // object's id.
    void unregisterCallback(ResourceRef& object, int kind);

    // The passes. During each call RIF_UPDATEABLE is clear on the object and
    // its flags are ORed back after; native objects get their type's
    // operation, script-only ones the script method of the same name.
    void runControl(float dt);
    void runDrive(float dt);
    void runAnimate(float dt);
    // Fires every timer due at the physics time (at most once per pass).
    void runTimers();

    // Appends a node with a copy of the handle to a queue; the new node, or
    // null when none could be made.
    RefNode* queueDestroy(ResourceRef& object);
    RefNode* queueUnload(ResourceRef& object);
    // Delivers the posted text events (world_posted_events.h), then runs
    // the unload queue, then the delete queue, until both are empty
    // (event 2 goes before each unload), then deletes the machine's
    // finalized instances.
    void flushQueues();

    // Events and queries (world_events.cpp, world_get_info.cpp). Both event
    // entries do the same and answer 1.
    int dispatchEvent(ResourceRef& target, ResourceRef* sender, uint32_t code, int32_t argument,
                      const char* method);
    int sendEvent(ResourceRef& target, ResourceRef* sender, uint32_t code, int32_t argument,
                  const char* method);
    // sendEvent with a text argument, which travels as a text token valid
    // for this dispatch only.
    int sendTextEvent(ResourceRef& target, ResourceRef* sender, uint32_t code, const char* text,
                      const char* method);
    int32_t getInfo(ResourceRef& object, int code, int32_t argument);

    // Listener slots: a third listener, or one already held, is ignored;
    // removing a slot moves the last one into it. Result: slots in use.
    void addListener(ResourceRef& physicsInstance);
    int removeListener(ResourceRef& physicsInstance);
    // Once per simulation step, last slot first: a slot whose handle emptied
    // is freed; any other copies the current pose of its body
    // (PhysicsRef::acquireBody), or keeps its last pose when there is none.
    void refreshListeners();

    // Stores the scale and moves the time base so that simulated time goes
    // on from the physics time without a jump. Result: the previous scale.
    float setTimeScale(float scale);

    // The frame loop (GameWorld_loop.cpp): creates the "GameInit" object under
    // the world root, then runs frames until the message pump reports the
    // quit message or world_quit_flag is set; the frame in progress is
    // finished, rendering included. No frame runs when the flag is set
    // already. GameInit lives on until shutdown.
    void mainLoop();
    // One frame's simulation: advances simulated time by the world clock
    // times the time scale (at most 0.1 s of clock time per frame, the rest
    // is dropped), runs the control pass once with the whole lag, then
    // physics sub-steps of at most one physics step (the drive pass, timers
    // and queue flush after each), refreshes the listener slots and counts
    // the frame. Called once per frame by mainLoop.
    void simulationStep();

    // The end of the world (GameWorld_shutdown.cpp): Config and GameInit are
    // destroyed and everything under the world root is unloaded and deleted
    // while the script machine still lives; then the machine is deleted and
    // forgotten, so later script calls answer 0 and the resources left
    // behind no longer reach script objects.
    void shutdown();
    // Final clean-up after every resource is gone: waits for the job queue
    // to drain, deletes every node of the six lists without running it and
    // clears the physics world.
    void clearLists();

    T_List controlList;
    T_List driveList;
    T_List animateList;
    T_List unloadQueue;
    T_List deleteQueue;
    T_List timerList;
    int controlCount = 0;
    int driveCount = 0;
    int animateCount = 0;
    int unloadCount = 0;
    int deleteCount = 0;
    int timerCount = 0;
    // Owned once the game main made it; null before.
    JavaMachine* machine = nullptr;
    ResourceRef gameInit;
    ResourceRef config;
    // Seconds of the clock from which simulated time counts.
    float timeBase = 0.0f;
    float simulatedTime = 0.0f;
    float timeScale = 1.0f;
    // The world clock at the last animate pass.
    float lastAnimateTime = 0.0f;
    ListenerSlot listeners[2];
    int listenerCount = 0;

private:
    void runPass(int kind, float dt);
    void removeListenerSlot(int slot);
    // Places the sound listener at listener slot 0 (at the origin facing
    // +z with +y up when no slot is in use) and runs the voice update.
    void handListenerToSound();
};

extern GameWorld world_game;
// The parent of "Config", "GameInit" and every object made at run time
// without another parent.
extern ResourceRef world_root;
// The parent under which camera types are made at run time.
extern ResourceRef world_camera_type_parent;
