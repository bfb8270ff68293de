/*
 * Runs a ground object after its creation: steps its pedestrians and traffic in animate, keeps the
 * list of obstacles other objects register by text command, answers info queries and frees what it
 * owns. Commands arrive in handleEvent and change the list; animate then asks the listed objects
 * for position and velocity and hands them to the pedestrians before their update. The managers
 * are also given out as tokens, and the traffic may be the world's current one, so dropTraffic
 * undoes both before deleting.
 */
#include "world/types/GroundType.h"

#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "platform/Vector3.h"
#include "platform/sys_clock.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/RefNode.h"
#include "resources/res_data_line.h"
#include "world/GameWorld.h"
#include "world/WorldTraffic.h"
#include "world/types/world_type_info.h"

#include <new>

namespace {

// The stopwatch channel that times the traffic update.
constexpr int kTrafficWatch = 3;
// Every obstacle is handed to the pedestrians with this radius.
constexpr float kObstacleRadius = 3.0f;

GroundInstance* ground_of(NativeInstance* record) {
    return static_cast<GroundInstance*>(record);
}

// The object's answer to a getInfo code that writes a Vector3.
bool ask_vector(ResourceRef& object, int code, Vector3& out) {
    // getInfo takes an integer argument, so the address travels as a token. It is dropped right
    // after the call, whatever the answer, because out is a caller's local that soon goes out of
    // scope.
    int token = sys_token_of(&out, TOKEN_VECTOR);
    int answer = world_game.getInfo(object, code, token);
    sys_token_drop(&out);
    return answer != 0;
}

// Every registered obstacle, to the pedestrians; nodes whose object is gone
// are deleted.
void feed_obstacles(GroundInstance* ground) {
    T_ListNode* node = ground->obstacles.first();
    while (node != nullptr) {
        // Taken first, since the node may be deleted below.
        T_ListNode* next = node->next();
        auto* entry = static_cast<RefNode*>(node);
        if (entry->ref.getResource() == nullptr) {
            delete entry;
        } else {
            Vector3 position = {};
            Vector3 velocity = {};
            // An object that gives a position but no velocity counts as standing still; one
            // without a position is left out this time but stays listed.
            if (ask_vector(entry->ref, 2, position)) {
                if (!ask_vector(entry->ref, 3, velocity)) {
                    velocity.setZero();
                }
                ground->pedestrians->addObstacle(position, velocity, kObstacleRadius);
            }
        }
        node = next;
    }
}

void obstacle_command(GroundInstance* ground, const char* command, bool add) {
    if (ground->traffic == nullptr) {
        return;
    }
    // An id that does not read stays 0: no object has it.
    int id = 0;
    // Skips the command word: "obs_add 42" gives id 42.
    sys_sscanf(command, "%*s %d", &id);
    if (add) {
        if (id == 0) {
            return;
        }
        // Duplicates are not checked: an id added twice has two nodes and needs two removals.
        auto* entry = new (std::nothrow) RefNode;
        if (entry != nullptr) {
            entry->ref.setId(static_cast<uint32_t>(id));
            ground->obstacles.append(entry);
        }
        return;
    }
    for (T_ListNode* node = ground->obstacles.first(); node != nullptr; node = node->next()) {
        auto* entry = static_cast<RefNode*>(node);
        if (entry->ref.id() == static_cast<uint32_t>(id)) {
            // Returns at once, as the loop's node->next() would read the deleted node.
            delete entry;
            return;
        }
    }
}

} // namespace

void GroundInstance::dropTraffic() {
    if (traffic != nullptr) {
        // The world's current traffic may be another one, so it is cleared only when it is about
        // to be deleted here.
        if (world_traffic_current() == traffic) {
            world_set_traffic_current(nullptr);
        }
        sys_token_drop(traffic);
        delete traffic;
        traffic = nullptr;
    }
    if (pedestrians != nullptr) {
        sys_token_drop(pedestrians);
        delete pedestrians;
        pedestrians = nullptr;
    }
    // Ends because a deleted node takes itself off the list, so first() moves on.
    while (T_ListNode* node = obstacles.first()) {
        delete node;
    }
}

int GroundType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    GroundInstance* ground = ground_of(record);
    ground->physics.destroy();
    ground->render.destroy();
    if (auto* definition = ground->definition.get<BodyDefinition>()) {
        ground->definition.release();
        phys_world->destroyDefinition(definition);
    }
    delete[] ground->surfaces;
    // Nulled so the record's destructor, which also frees the surfaces, finds nothing left.
    ground->surfaces = nullptr;
    ground->surfaceCount = 0;
    for (ResourceRef& splash : ground->splashes) {
        splash.destroy();
    }
    ground->dropTraffic();
    GameType::unbindNetNode(ground);
    delete ground;
    return 1;
}

void GroundType::control(NativeInstance* record, float dt) {
    (void)record;
    (void)dt;
}

void GroundType::drive(NativeInstance* record, float dt) {
    (void)record;
    (void)dt;
}

void GroundType::animate(NativeInstance* record, float dt) {
    (void)dt;
    GroundInstance* ground = ground_of(record);
    float now = phys_world->time;
    if (ground->pedestrians != nullptr) {
        // The pedestrians' obstacles are rebuilt at each call, so moved and removed objects leave
        // no old positions behind; they must be in place before update.
        ground->pedestrians->clearObstacles();
        feed_obstacles(ground);
        ground->pedestrians->update(now);
    }
    if (ground->traffic != nullptr) {
        sys_stopwatch_start(kTrafficWatch);
        ground->traffic->purgeObstacles();
        ground->traffic->update(now);
        float spent = static_cast<float>(sys_stopwatch_seconds(kTrafficWatch));
        // A running average that moves a tenth of the way to the new time: from 2 ms, a call of 4
        // ms gives 2.2 ms.
        ground->trafficTime += (spent - ground->trafficTime) * 0.1f;
    }
}

void GroundType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    GroundInstance* ground = ground_of(record);
    if (code == 4) {
        world_ground_hit(ground, argument);
        return;
    }
    if (code != 16) {
        return;
    }
    const char* command = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    char word[RES_TEXT_WORD_SIZE];
    if (command == nullptr || !res_line_key(command, word)) {
        return;
    }
    // The word just picks the command; the whole line is passed on, as obstacle_command reads the
    // id from it.
    if (sys_strcmp_case(word, "obs_add", true) == 0) {
        obstacle_command(ground, command, true);
    } else if (sys_strcmp_case(word, "obs_rem", true) == 0) {
        obstacle_command(ground, command, false);
    }
}

int32_t GroundType::getInfo(NativeInstance* record, int code, int32_t argument) {
    GroundInstance* ground = ground_of(record);
    switch (code) {
    case 1:
        return world_info_bind_out(ground->physics, argument);
    case 2: {
        Vector3 origin = {};
        world_info_write_vector(origin, argument);
        return 1;
    }
    case 23:
        return world_info_bind_out(ground->render, argument);
    case 28:
        return ground->traffic != nullptr ? 1 : 0;
    case 57:
        // The token holds until dropTraffic drops it; 0 means the ground has no traffic.
        return ground->traffic != nullptr ? sys_token_of(ground->traffic, TOKEN_TRAFFIC) : 0;
    case 61:
        return ground->pedestrians != nullptr ? sys_token_of(ground->pedestrians, TOKEN_PEDESTRIANS)
                                              : 0;
    default:
        return 0;
    }
}

GameType* world_make_ground_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) GroundType;
}
