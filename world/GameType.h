#pragma once

#include "resources/ResourceRef.h"

#include <cstdint>

class ArgPack;
class DynamicNode;
class NativeInstance;
class Net_QECreateInfo;

// The native half of a kind of game object. One GameType lives per loaded
// game type resource (it belongs to that resource's data) and serves every
// object of the type through the per-object record it made for it. The base
// forwards each operation that has a script counterpart to the object's
// script instance, so a type that overrides nothing behaves like its script
// class. Operations report no errors: a handle that does not resolve makes
// them do nothing, and queries answer 0. Game thread only.
class GameType {
public:
    GameType() = default;
    // Releases the type handle.
    virtual ~GameType() = default;
    GameType(const GameType&) = delete;
    GameType& operator=(const GameType&) = delete;

    // Called when the type resource loads above detail 0.9, and when it unloads.
    virtual void load() {}
    virtual void unload() {}
    // A bare NativeInstance bound to object (its cached record, else its id).
    virtual NativeInstance* createInstance(ResourceRef& object, const char* params);
    // Releases the record's handles and frees it. Result 1: the object goes.
    virtual int destroyInstance(NativeInstance* record, int mode);
    // Script "update"().
    virtual void update(NativeInstance* record, float detail);
    // Script "reCreate"(); native types re-place the object from pack.
    virtual void reCreate(NativeInstance* record, ArgPack* pack);
    // Moves the object under newParent as its last child (see GameType.cpp).
    virtual void setParent(NativeInstance* record, ResourceRef& newParent);
    // Script "control"(float dt), "drive"(), "animate"().
    virtual void control(NativeInstance* record, float dt);
    virtual void drive(NativeInstance* record, float dt);
    virtual void animate(NativeInstance* record, float dt);
    // The script delivery of the event; code carries its low 28 bits only.
    virtual void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument);
    // Script "getInfo"(int code) when scripted, else 0.
    virtual int32_t getInfo(NativeInstance* record, int code, int32_t argument);
    // Network operations; the base does nothing. The network's dispatch
    // calls them on the game thread with the session lock held; types that
    // call into the network elsewhere take it themselves (NetLock).
    virtual void sendCreateInfo(NativeInstance* record) { (void)record; }
    virtual void createRemote(Net_QECreateInfo* createInfo, DynamicNode* remoteNode) {
        (void)createInfo;
        (void)remoteNode;
    }
    virtual void createNetNode(NativeInstance* record, DynamicNode* remoteNode) {
        (void)record;
        (void)remoteNode;
    }
    virtual void releaseNetNode(NativeInstance* record) { (void)record; }
    virtual void syncNetNode(NativeInstance* record) { (void)record; }

    // What the network types put into their slots (GameType_network.cpp).
    // createRemote: the create info holds the u32 id of the parent object
    // and the creation text; a proxy of this type is made under that parent
    // with the alias "remote" (nothing when the parent does not resolve),
    // bound to remoteNode through slot 15 and marked NI_REMOTE_PROXY.
    void createRemoteShared(Net_QECreateInfo* createInfo, DynamicNode* remoteNode);
    // releaseNetNode: a node of this machine is let go (reference and bound
    // link); a remote node stays bound.
    static void releaseNetNodeShared(NativeInstance* record);
    // The binding step of slot 15. A record without a node gets remoteNode,
    // or, without one, a new DynamicNode under the net root (none without a
    // session); a record holding a local node given a remote one lets the
    // local one go first (else it would go on writing as the owner). The
    // record takes a reference and a bound link (a local node let go for a
    // remote one also leaves the tree), and the node's handle names
    // the object. Result: the node the type now declares its fields on (and,
    // when it is new, allocates with its GameType id), or null when nothing
    // was bound.
    static DynamicNode* bindNetNode(NativeInstance* record, DynamicNode* remoteNode);
    // Lets the record's node go (reference and bound link), whichever
    // machine owns it; destroyInstance does it.
    static void unbindNetNode(NativeInstance* record);

    // The type's own game type resource; bound by the factory.
    ResourceRef typeRef;
};
