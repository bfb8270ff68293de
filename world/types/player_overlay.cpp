/*
 * Turns engine counters and the state of a player's current target into short debug lines, and
 * keeps one text object per line in step with them. player_draw_overlay unpacks a selector for
 * each line, has player_format_statistic fill a stack buffer, and lets the result decide whether
 * the text object is destroyed, left alone or rewritten. Some formatters do more than read: they
 * clear the counters they show, store the player's view point or move the shared acceleration
 * sample. Formatting a line twice is therefore not always the same as formatting it once.
 */
#include "world/types/player_overlay.h"

#include "physics/PhysicsWorld.h"
#include "platform/sys_input.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "render/CameraView.h"
#include "render/RenderSystem.h"
#include "render/rnd_statistics.h"
#include "resources/ResourceStatistics.h"
#include "world/FrameStatistics.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/RenderRef.h"
#include "world/TrafficStatistics.h"
#include "world/types/PlayerInstance.h"
#include "world/types/PlayerType.h"

#include <cmath>

PlayerAcceleration player_acceleration;

namespace {

constexpr int LINES = 4;
constexpr int CAMERA_VIEWS = 10;
constexpr int COLLISION_COUNTERS = 10;
constexpr uint32_t LINE_COLOUR = 0xFF00FF00u;
// The text render instances' style value.
constexpr uint32_t LINE_STYLE = 2;

double d(float value) {
    return static_cast<double>(value);
}

// Relaxed order is enough because the number is only printed; no other data is read on the
// strength of it.
int counter(const std::atomic<std::uint32_t>& value) {
    return static_cast<int>(value.load(std::memory_order_relaxed));
}

// Reads and zeroes in one atomic step, so an increment made by another thread lands either in this
// value or in the next one and is not lost.
int take(std::atomic<std::uint32_t>& value) {
    return static_cast<int>(value.exchange(0, std::memory_order_relaxed));
}

// The player's current view target, when it has one.
bool current_target(PlayerInstance* player, ResourceRef& out) {
    // A negative index and one at or past targetCount both mean no target, so the array is not
    // read out of range.
    if (player->currentTarget < 0 || player->currentTarget >= player->targetCount) {
        return false;
    }
    out.assign(player->targets[player->currentTarget]);
    // A valid index is not enough: the handle must also resolve to a resource.
    return out.getResource() != nullptr;
}

// The target's velocity (getInfo 3 into an out vector). False without one.
bool target_velocity(PlayerInstance* player, Vector3& velocity) {
    ResourceRef target;
    if (!current_target(player, target)) {
        return false;
    }
    // The token lets getInfo write into the caller's vector. It is dropped before returning
    // because both callers pass a local, which the token must not outlive.
    int token = sys_token_of(&velocity, TOKEN_VECTOR);
    int answer = world_game.getInfo(target, 3, token);
    sys_token_drop(&velocity);
    return answer != 0;
}

double vector_length(double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z);
}

// Rates are reciprocals of times in seconds, so an average of 0.02 prints as 50.0 and the longest
// time gives the lowest rate. The figures in brackets come from the render times.
int format_fps(char* text, int size) {
    const FrameStatistics& frames = world_frame_statistics;
    return sys_snprintf(text, size, "%.1f(%.1f) FPS min: %.1f(%.1f)", 1.0 / d(frames.frame.average),
                        1.0 / d(frames.render.average), 1.0 / d(frames.frame.maximum),
                        1.0 / d(frames.render.maximum));
}

int format_position(PlayerInstance* player, char* text, int size) {
    ResourceRef target;
    Vector3 position = {0.0f, 0.0f, 0.0f};
    if (!current_target(player, target) || GameRef::getPos(target, position) == 0) {
        return PLAYER_LINE_KEEP;
    }
    // Formatting this line also moves the player's view point to the target; without a position
    // the stored point stays as it was.
    player->viewPoint = position;
    sys_snprintf(text, size, "pos %.2f %.2f %.2f", d(position.x), d(position.y), d(position.z));
    return PLAYER_LINE_TEXT;
}

int format_speed(PlayerInstance* player, char* text, int size) {
    Vector3 velocity = {0.0f, 0.0f, 0.0f};
    if (!target_velocity(player, velocity)) {
        return PLAYER_LINE_KEEP;
    }
    double speed = vector_length(d(velocity.x), d(velocity.y), d(velocity.z));
    // A velocity of (6, 0, 8) has length 10 and prints as 36 km/h, 22 mph and 10.0 m/s.
    sys_snprintf(text, size, "%.0f km/h %.0f mph %.1f m/s", speed * 3.6, speed * 2.2360249, speed);
    return PLAYER_LINE_TEXT;
}

// The change of velocity since the last frame that had physics time pass;
// a frame without (no sub-step, time scale 0) keeps the line and the sample.
int format_acceleration(PlayerInstance* player, char* text, int size) {
    Vector3 velocity = {0.0f, 0.0f, 0.0f};
    // Without a target the vector keeps its zeros, so the line then measures the change to a
    // standstill.
    target_velocity(player, velocity);
    PlayerAcceleration& previous = player_acceleration;
    double elapsed = d(phys_world->time) - d(previous.time);
    // The negated comparison refuses a NaN along with zero and negative differences, so the
    // division below is by a positive number.
    if (!(elapsed > 0.0)) {
        return PLAYER_LINE_KEEP;
    }
    // This is the length of the difference, not the difference of the speeds, so a turn at
    // constant speed counts too. Going from (10, 0, 0) to (10, 0, 3) in 0.5 s gives 3 / 0.5 =
    // 6.00.
    double change = vector_length(d(velocity.x) - d(previous.velocity.x),
                                  d(velocity.y) - d(previous.velocity.y),
                                  d(velocity.z) - d(previous.velocity.z));
    sys_snprintf(text, size, "%.2f m/s2", change / elapsed);
    // The sample moves only when a value was printed. Velocity and time stay a matching pair, and
    // the next value covers the whole interval since this one, even if the line was not shown in
    // between.
    previous.velocity = velocity;
    previous.time = phys_world->time;
    return PLAYER_LINE_TEXT;
}

// Load, the six step averages in percent of the step length, the average
// passes per step and the steps since the last frame.
int format_physics(char* text, int size) {
    const PhysicsWorld& physics = *phys_world;
    double step = d(physics.stepLength);
    // With a step of 0.01 and an average of 0.002 this gives 20. A step length of 0 gives 0
    // instead of a division by zero.
    auto percent = [step](float average) { return step > 0.0 ? d(average) / step * 100.0 : 0.0; };
    return sys_snprintf(
        text, size, "Phys. %3.1f (%3.1f : (%3.1f %3.1f) %3.1f %3.1f %3.1f) %3.2f %d",
        d(physics.loadAverage) * 100.0, percent(physics.stepTimeAverage),
        percent(physics.broadPhaseAverage), percent(physics.treeAverage),
        percent(physics.driveAverage), percent(physics.forcesAverage),
        percent(physics.jointsAverage), d(PhysicsWorld::passAverage), PhysicsWorld::stepCounter);
}

int format_camera_nodes(char* text, int size) {
    // Slots past count stay null and their node numbers stay 0, since the format prints ten
    // numbers however many views there are. The loop below relies on count not exceeding the limit
    // passed in.
    CameraView* views[CAMERA_VIEWS] = {};
    int count = rnd_system.collectCameraViews(views, CAMERA_VIEWS);
    int nodes[CAMERA_VIEWS] = {};
    for (int i = 0; i < count; ++i) {
        nodes[i] = static_cast<int>(views[i]->visibleObjects);
    }
    return sys_snprintf(text, size, "CameraNodes: %d, %d, %d, %d, %d, %d, %d, %d, %d, %d", nodes[0],
                        nodes[1], nodes[2], nodes[3], nodes[4], nodes[5], nodes[6], nodes[7],
                        nodes[8], nodes[9]);
}

// The collision counters per step since the last frame (as they are when no
// step ran), then back to 0.
int format_collisions(char* text, int size) {
    int* counters = phys_world->statistics;
    int steps = PhysicsWorld::stepCounter;
    int c[COLLISION_COUNTERS];
    for (int i = 0; i < COLLISION_COUNTERS; ++i) {
        // Integer division drops the remainder: 25 over 4 steps shows as 6, and 3 over 4 as 0.
        c[i] = steps > 0 ? counters[i] / steps : counters[i];
        // Cleared as it is read, so a second line with the same selector in one pass shows zeros.
        counters[i] = 0;
    }
    return sys_snprintf(text, size, "Coll. = %d %d,%d %d,%d,%d %d,%d %d,%d", c[0], c[1], c[2], c[3],
                        c[4], c[5], c[6], c[7], c[8], c[9]);
}

// Only the sign of the result matters to player_format_statistic: 0 or more means that text holds
// a line, while a negative value makes it report no statistic, which removes the line's text
// object.
int format_counters(int selector, char* text, int size) {
    RenderStatistics& render = rnd_statistics;
    TrafficStatistics& traffic = world_traffic_statistics;
    const GameWorld& world = world_game;
    switch (selector) {
    case 7:
        return sys_snprintf(text, size, "tex %d, %d", counter(render.textures),
                            counter(render.textureBytes));
    case 8:
        return sys_snprintf(text, size, "ttex %d, %d", counter(render.renderTargets),
                            counter(render.renderTargetBytes));
    case 9:
        return sys_snprintf(text, size, "VB %d, %d", counter(render.vertexBuffers),
                            counter(render.vertexBufferBytes));
    case 10:
        return sys_snprintf(text, size, "IB %d, %d", counter(render.indexBuffers),
                            counter(render.indexBufferBytes));
    case 11:
        return sys_snprintf(text, size, "Traffic: %d, %d", traffic.traffic[0], traffic.traffic[1]);
    case 12:
        return sys_snprintf(text, size, "Res: %d,%d  Gi:%d Ri:%d Pi:%d  ",
                            res_statistics.liveRecords, res_statistics.unloaded,
                            res_statistics.liveGameInstances, res_statistics.liveRenderInstances,
                            res_statistics.livePhysicsInstances);
    case 13:
        return sys_snprintf(text, size, "TrafficCar: %d, %d, %d", traffic.trafficCars[0],
                            traffic.trafficCars[1], traffic.trafficCars[2]);
    case 14:
        return sys_snprintf(text, size, "InstantLoad: %d", res_statistics.immediateLoads);
    case 15: {
        // The four counters are exchanged one after another, so they are not a single snapshot if
        // counting goes on meanwhile.
        int a = take(render.occlusion[0]);
        int b = take(render.occlusion[1]);
        int c = take(render.occlusion[2]);
        int e = take(render.occlusion[3]);
        return sys_snprintf(text, size, "OC: %d, %d, %d, %d", a, b, c, e);
    }
    case 16:
        sys_snprintf(text, size, "BOT: %d, %d, %d", traffic.bots[0], traffic.bots[1],
                     traffic.bots[2]);
        // Cleared only after formatting, because the values are printed straight from the array.
        traffic.bots[0] = traffic.bots[1] = traffic.bots[2] = 0;
        return 0;
    case 18:
        return sys_snprintf(text, size, "Lists: %d, %d, %d, %d, %d, %d", world.controlCount,
                            world.driveCount, world.animateCount, world.unloadCount,
                            world.deleteCount, world.timerCount);
    case 20:
        // The platform keeps no memory counters.
        return sys_snprintf(text, size, "Mem: %dK/%dK, %d/%d, %dK, %d", 0, 0, 0, 0, 0, 0);
    case 22:
        return sys_snprintf(text, size, "Walker: %.1f, %d", d(traffic.walkerValue),
                            traffic.walkerCount);
    case 23:
        return sys_snprintf(text, size, "time: %.4f %.4f", d(world_player_frame_time),
                            d(sys_input_devices.frameMs));
    case 32:
        return sys_snprintf(text, size, "Render %d, %d, %d", counter(render.driver[0]),
                            counter(render.driver[1]), counter(render.driver[2]));
    default:
        return -1;
    }
}

} // namespace

// Formatters that may have nothing to show pass on their own result; for the others the text
// length is dropped and PLAYER_LINE_TEXT returned. Selectors without a case here go to
// format_counters, which also settles whether they exist.
int player_format_statistic(PlayerInstance* player, int selector, char* text, int size) {
    switch (selector) {
    case 1:
        format_fps(text, size);
        return PLAYER_LINE_TEXT;
    case 2:
        return format_position(player, text, size);
    case 3:
        return format_speed(player, text, size);
    case 4:
        return format_acceleration(player, text, size);
    case 5:
        format_physics(text, size);
        return PLAYER_LINE_TEXT;
    case 6:
        sys_snprintf(text, size, "time %.3f", d(phys_world->time));
        return PLAYER_LINE_TEXT;
    case 17:
        sys_snprintf(text, size, "%s", "");
        return PLAYER_LINE_TEXT;
    case 19:
        format_camera_nodes(text, size);
        return PLAYER_LINE_TEXT;
    case 21:
        format_collisions(text, size);
        return PLAYER_LINE_TEXT;
    default:
        return format_counters(selector, text, size) < 0 ? PLAYER_LINE_NONE : PLAYER_LINE_TEXT;
    }
}

void player_draw_overlay(PlayerInstance* player) {
    for (int line = 1; line <= LINES; ++line) {
        int selector = static_cast<int>((player->displaySelectors >> (8 * (line - 1))) & 0xFFu);
        if (selector == 0) {
            continue;
        }
        // The array is indexed by line number, so the overlay draws into entries 1 to 4.
        ResourceRef& handle = player->texts[line];
        char text[PLAYER_LINE_SIZE];
        text[0] = '\0';
        int result = player_format_statistic(player, selector, text, PLAYER_LINE_SIZE);
        if (result == PLAYER_LINE_NONE) {
            handle.destroy();
            continue;
        }
        if (handle.getResource() == nullptr) {
            const Vector3 position = {-0.9f, -1.0f + 0.1f * static_cast<float>(line), 0.0f};
            RenderRef::createTextBuffer(handle, player->displayObject, PLAYER_LINE_SIZE, position,
                                        player->font, LINE_COLOUR, LINE_STYLE);
        }
        if (result == PLAYER_LINE_TEXT) {
            // The text is passed as an argument, not as the format, so a percent sign in it would
            // be printed as it stands.
            RenderRef::printf(handle, "%s", text);
        }
    }
    // This must stay after the loop: the physics and collision lines both read the count, and an
    // earlier reset would give them different values in the same pass.
    PhysicsWorld::stepCounter = 0;
}

// Walks the whole array, including entry 0, which the drawing loop does not use.
void player_clear_overlay(PlayerInstance* player) {
    for (ResourceRef& text : player->texts) {
        text.destroy();
    }
}
