// A game object's place, orientation, re-creation and network name.
#include "net/DynamicNode.h"
#include "net/Net_Session.h"
#include "net/net_lock.h"
#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceData.h"
#include "resources/GameInstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/ResourceRef.h"
#include "world/GameRef.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/NativeInstance.h"
#include "world/PhysicsRef.h"
#include "world/world_object.h"

// The object answers by writing through a token that stands for out; an answer of 0 means it did
// not, and the bound's centre is used instead.
int32_t GameRef::getPos(ResourceRef& object, Vector3& out) {
    Resource* record = object.getResource();
    if (record == nullptr || !world_is_game_instance(record)) {
        return 0;
    }
    int token = sys_token_of(&out, TOKEN_VECTOR);
    int32_t answer = world_game.getInfo(object, 2, token);
    // The token is dropped as soon as the call returns, so that it does not outlive the caller's
    // vector.
    sys_token_drop(&out);
    if (answer != 0) {
        return answer;
    }
    // The getInfo call may have ended the object.
    record = object.getResource();
    if (record == nullptr) {
        return 0;
    }
    out = static_cast<GameInstanceResource*>(record)->bound.center;
    return 1;
}

// getInfo's own result is ignored: what counts is whether the local handle it was lent leads to an
// instance with a body.
int GameRef::getOri(ResourceRef& object, Ypr& out) {
    if (object.getResource() == nullptr) {
        return 0;
    }
    ResourceRef physics;
    int token = sys_token_of(&physics, TOKEN_RESOURCE);
    world_game.getInfo(object, 1, token);
    sys_token_drop(&physics);
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    if (data == nullptr) {
        return 0;
    }
    out.setFromMatrix(static_cast<RigidBody*>(data->body.target())->rotation());
    return 1;
}

// Works through the native type only; an object without one gives 0 even if it has a script
// instance.
int GameRef::reCreate(ResourceRef& object, ArgPack* pack) {
    GameInstanceData* data = world_acquire_object(object);
    GameType* type = data != nullptr ? world_native_type_of(data) : nullptr;
    if (type == nullptr) {
        return 0;
    }
    type->reCreate(data->nativeInstance, pack);
    return 1;
}

int GameRef::getNetworkId(ResourceRef& object, int32_t out[2]) {
    // The "no name" answer is written first, so each early return leaves out valid.
    out[0] = 0;
    out[1] = -1;
    GameInstanceData* data = world_acquire_object(object);
    if (data == nullptr || data->nativeInstance == nullptr) {
        return 0;
    }
    // Held from reading the link until the name is copied, so the node and its session are used
    // under one lock.
    NetLock hold;
    auto* node = data->nativeInstance->networkLink.get<DynamicNode>();
    Net_Session* session = node != nullptr ? node->session() : nullptr;
    // The name is read into locals, so a failed nodeName cannot disturb the {0, -1} already in
    // out.
    std::uint32_t user = 0;
    std::uint32_t local = 0;
    if (session == nullptr || !session->nodeName(node, &user, &local)) {
        return 0;
    }
    out[0] = static_cast<int32_t>(user);
    out[1] = static_cast<int32_t>(local);
    return 1;
}
