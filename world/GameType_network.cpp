// The network slots that the network types share.
#include "net/DynamicNode.h"
#include "net/Net_QEData.h"
#include "net/Net_World.h"
#include "net/net_lock.h"
#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"
#include "resources/GameInstanceData.h"
#include "resources/Resource.h"
#include "resources/res_create.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/world_object.h"

#include <cstring>

// Undoes the binding made by bindNetNode: the link is cleared first, then the reference taken
// there is given back. A second call finds no node and does nothing.
void GameType::unbindNetNode(NativeInstance* record) {
    if (record == nullptr) {
        return;
    }
    NetLock hold;
    auto* node = record->networkLink.get<DynamicNode>();
    if (node == nullptr) {
        return;
    }
    record->networkLink.release();
    node->release();
}

void GameType::releaseNetNodeShared(NativeInstance* record) {
    if (record == nullptr) {
        return;
    }
    NetLock hold;
    auto* node = record->networkLink.get<DynamicNode>();
    if (node != nullptr && !node->isRemote()) {
        // unbindNetNode takes the lock again while it is held here, so NetLock has to allow
        // nesting on one thread.
        unbindNetNode(record);
    }
}

// Returns a node only when this call bound one; null tells the caller to declare no fields.
DynamicNode* GameType::bindNetNode(NativeInstance* record, DynamicNode* remoteNode) {
    if (record == nullptr) {
        return nullptr;
    }
    NetLock hold;
    auto* held = record->networkLink.get<DynamicNode>();
    if (held != nullptr) {
        // The existing binding stays when no other node is offered or when the held one is already
        // remote.
        if (remoteNode == nullptr || remoteNode == held || held->isRemote()) {
            return nullptr;
        }
        // The object is a proxy after all: its own node would replicate a
        // second copy of it to every peer.
        held->addRef();
        // This drops the record's reference; the extra one taken above keeps the node alive until
        // remove has run.
        unbindNetNode(record);
        held->remove();
        held->release();
    }
    DynamicNode* node = remoteNode;
    if (node == nullptr) {
        Net_Node* root = net_world.netRoot();
        if (root == nullptr) {
            return nullptr;
        }
        node = new DynamicNode;
        root->addChild(node);
    }
    // This reference belongs to the record and is matched by the release in unbindNetNode.
    node->addRef();
    record->networkLink.moveTo(node);
    node->boundObject.assign(record->self);
    return node;
}

void GameType::createRemoteShared(Net_QECreateInfo* createInfo, DynamicNode* remoteNode) {
    // The first four bytes are the parent's id, so a shorter message cannot be read.
    if (createInfo == nullptr || remoteNode == nullptr || createInfo->size() < 4) {
        return;
    }
    ResourceRef parent;
    parent.setId(sys_read_u32le(createInfo->data()));
    if (parent.getResource() == nullptr) {
        return; // a parent this machine does not have
    }
    // The creation text: the rest of the message, cut at its end.
    int length = createInfo->size() - 4;
    // One byte more for the terminator: a 20-byte message leaves 16 bytes of text and allocates
    // 17.
    auto* text = static_cast<char*>(sys_alloc(length + 1));
    if (text == nullptr) {
        return;
    }
    std::memcpy(text, createInfo->data() + 4, static_cast<std::size_t>(length));
    text[length] = 0;
    Resource* made = res_create_game_instance(parent, typeRef, text, "remote");
    // Freed before the result is tested, so success and failure both give the copy back.
    sys_free(text);
    if (made == nullptr) {
        return;
    }
    ResourceRef proxy;
    proxy.bind(made);
    // The new object is looked up again for its data, since a native instance is needed to carry
    // the node.
    GameInstanceData* data = world_acquire_object(proxy);
    if (data == nullptr || data->nativeInstance == nullptr) {
        return;
    }
    data->nativeInstance->createNetNode(remoteNode);
    // Set only after createNetNode has returned, so code running inside that call cannot rely on
    // the mark.
    data->nativeInstance->flags |= NI_REMOTE_PROXY;
}
