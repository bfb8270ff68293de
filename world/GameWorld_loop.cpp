// The frame loop and the simulation step.
#include "net/Net_World.h"
#include "physics/PhysicsWorld.h"
#include "platform/JobQueue.h"
#include "platform/SoundVoiceManager.h"
#include "platform/sys_clock.h"
#include "platform/sys_input.h"
#include "platform/sys_message_pump.h"
#include "render/RenderSystem.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "resources/world_frame_counter.h"
#include "script/runtime/JavaMachine.h"
#include "world/FrameStatistics.h"
#include "world/GameWorld.h"
#include "world/world_clock.h"
#include "world/world_quit.h"

#include <cmath>

namespace {

// Stopwatch channels: the physics sub-steps of a frame, the render call, the
// whole frame.
constexpr int SUBSTEP_STOPWATCH = 0;
constexpr int RENDER_STOPWATCH = 1;
constexpr int FRAME_STOPWATCH = 7;

// Clock seconds simulated at most per frame; the rest of a longer lag is
// never simulated.
constexpr float MAX_LAG = 0.1f;
// Below this the control pass waits and the physics world refuses to step;
// a remainder up to this much above one step is split into two halves.
constexpr float SHORTEST_STEP = 0.005f;
// The game object that drives menus and game modes: entry 64 of
// "frontend.rpk".
constexpr uint32_t GAME_INIT_ENTRY = 64;

float length_of(const float v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Column c of a slot's rotation (an axis of the body), or fallback when it is
// shorter than 0.1.
void axis_or(const ListenerSlot& slot, int c, const float fallback[3], float out[3]) {
    for (int r = 0; r < 3; ++r) {
        out[r] = slot.rotation[r][c];
    }
    if (length_of(out) < 0.1f) {
        for (int r = 0; r < 3; ++r) {
            out[r] = fallback[r];
        }
    }
}

} // namespace

void GameWorld::handListenerToSound() {
    static const float forward[3] = {0.0f, 0.0f, 1.0f};
    static const float upward[3] = {0.0f, 1.0f, 0.0f};
    float position[3] = {0.0f, 0.0f, 0.0f};
    float front[3] = {forward[0], forward[1], forward[2]};
    float up[3] = {upward[0], upward[1], upward[2]};
    if (listenerCount > 0) {
        const ListenerSlot& slot = listeners[0];
        for (int i = 0; i < 3; ++i) {
            position[i] = slot.position[i];
        }
        axis_or(slot, 2, forward, front);
        axis_or(slot, 1, upward, up);
    }
    // The sound layer looks along the negated axes.
    float record[12] = {};
    for (int i = 0; i < 3; ++i) {
        record[i] = position[i];
        record[6 + i] = -front[i];
        record[9 + i] = -up[i];
    }
    sys_voice_manager.setListener(record);
    sys_voice_manager.update();
}

void GameWorld::simulationStep() {
    PhysicsWorld& physics = *phys_world;
    float now = world_clock_seconds();
    simulatedTime = (now - timeBase) * timeScale;
    float lag = simulatedTime - physics.time;
    if (lag > MAX_LAG) {
        timeBase = timeScale > 0.0f ? now - physics.time / timeScale : now;
        timeBase -= MAX_LAG;
        simulatedTime = (now - timeBase) * timeScale;
        lag = simulatedTime - physics.time;
    }
    if (lag > SHORTEST_STEP) {
        runControl(lag);
    }

    sys_stopwatch_start(SUBSTEP_STOPWATCH);
    float step = physics.stepLength;
    float stepped = 0.0f;
    while (world_quit_flag == 0 && lag > 0.0f) {
        float h = lag;
        if (lag >= step) {
            h = lag - step > SHORTEST_STEP ? step : lag / 2.0f;
        }
        // A refused step leaves the lag due for a later frame.
        if (physics.step(h) == 0) {
            break;
        }
        lag -= h;
        stepped += h;
        runTimers();
        flushQueues();
    }
    if (stepped <= 0.0f) {
        flushQueues();
    } else {
        float seconds = static_cast<float>(sys_stopwatch_seconds(SUBSTEP_STOPWATCH));
        physics.loadAverage += (seconds / stepped - physics.loadAverage) * 0.1f;
    }
    refreshListeners();
    ++world_frame_counter;
}

void GameWorld::mainLoop() {
    ResourceRef type;
    type.setId(res_engine.idInPackage("frontend.rpk", GAME_INIT_ENTRY));
    gameInit.bind(res_create_game_instance(world_root, type, "", "GameInit"));
    type.release();

    float start = world_clock_seconds();
    timeBase = start;
    phys_world->time = 0.0f;
    lastAnimateTime = start;

    while (world_quit_flag == 0) {
        sys_stopwatch_start(FRAME_STOPWATCH);
        sys_input_poll();
        simulationStep();
        if (machine != nullptr) {
            machine->tick(machine->scriptTimeSlice);
        }
        float now = world_clock_seconds();
        runAnimate(now - lastAnimateTime);
        lastAnimateTime = now;
        flushQueues();
        handListenerToSound();
        res_engine.processLoads();
        res_engine.processUpdates();
        if (net_world.state != NET_STATE_OFF) {
            net_tick();
        }

        sys_stopwatch_start(RENDER_STOPWATCH);
        rnd_system.renderFrame();
        float rendered = static_cast<float>(sys_stopwatch_seconds(RENDER_STOPWATCH));
        world_frame_statistics.render.record(rendered, world_frame_counter);
        // The worker still has jobs: give it room rather than race ahead.
        if (JobQueue::busy()) {
            sys_sleep(5.0f);
        }
        float frame = static_cast<float>(sys_stopwatch_seconds(FRAME_STOPWATCH));
        world_frame_statistics.frame.record(frame, world_frame_counter);

        if (sys_pump_messages() != 0) {
            world_quit_flag = 1;
        }
    }
}
