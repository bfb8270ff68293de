#pragma once

#include <cstdint>

class DynamicNode;
class Net_QECreateInfo;
class Net_QEData;
class ResourceRef;

// What the network asks of the game world above it: the one door upwards.
// world/ fills the table at start-up; tests fill the entries they need. Every
// entry is called by the dispatch (Net_World::tick) on the game thread with
// the session lock held; an entry may come back into the network (create and
// bind nodes, look them up, queue messages) but must not end the session.
// An entry left null does nothing.
struct NetServices {
    // A data element for the game object a remote node is bound to: event
    // 0x8000 with the message; the receiver reads it during the call only.
    void (*deliverData)(ResourceRef& object, Net_QEData& message);
    // The game object of a remotely deleted node is queued for destruction.
    void (*destroyObject)(ResourceRef& object);
    // A create info arrived for a remote node that no object is bound to:
    // the game type of resource id gameTypeId makes the proxy (its
    // createRemote). Result: 1 when the id named a game type, 0 when it named
    // none (the element is dropped).
    int (*createRemote)(std::uint32_t gameTypeId, Net_QECreateInfo& info, DynamicNode& node);
    // A local node's create record went out: the bound game object sends its
    // create info (its type's sendCreateInfo).
    void (*sendCreateInfo)(ResourceRef& object);
};

// The table the network calls through; all entries start null.
extern NetServices net_services;
