#include "world/world_net_services.h"

#include "net/DynamicNode.h"
#include "net/NetServices.h"
#include "net/Net_QEData.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceData.h"
#include "resources/GameTypeData.h"
#include "resources/Resource.h"
#include "resources/res_types.h"
#include "world/GameType.h"
#include "world/GameWorld.h"
#include "world/NativeInstance.h"
#include "world/world_events.h"
#include "world/world_object.h"

namespace {

// Event 0x8000 carries the message's token, which lives for the delivery.
void deliver_data(ResourceRef& object, Net_QEData& message) {
    int token = sys_token_of(&message, TOKEN_NET_MESSAGE);
    world_game.sendEvent(object, nullptr, WORLD_EVENT_NETWORK, token, nullptr);
    sys_token_drop(&message);
}

void destroy_object(ResourceRef& object) {
    world_game.queueDestroy(object);
}

// Peers name the game type: only a game type resource of this machine makes
// a proxy (another id would be a fatal error of the object creation).
int create_remote(std::uint32_t gameTypeId, Net_QECreateInfo& info, DynamicNode& node) {
    ResourceRef type;
    type.setId(gameTypeId);
    Resource* record = type.getResource();
    if (record == nullptr || record->type != UC_TGAME) {
        return 0;
    }
    auto* data = static_cast<GameTypeData*>(type.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    if (data != nullptr && data->nativeType != nullptr) {
        data->nativeType->createRemote(&info, &node);
    }
    return 1;
}

void send_create_info(ResourceRef& object) {
    GameInstanceData* data = world_acquire_object(object);
    if (data != nullptr && data->nativeInstance != nullptr) {
        data->nativeInstance->sendCreateInfo();
    }
}

} // namespace

void world_net_install() {
    net_services.deliverData = deliver_data;
    net_services.destroyObject = destroy_object;
    net_services.createRemote = create_remote;
    net_services.sendCreateInfo = send_create_info;
}

void world_net_remove() {
    net_services = NetServices{};
}
