#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"

#include <cstdint>

class DynamicNode;

// Bits of NativeInstance::flags.
enum NativeInstanceFlag : uint32_t {
    NI_TYPE_OWN = 1u << 0,     // the derived type's own meaning
    NI_REMOTE_PROXY = 1u << 1, // a proxy of an object driven by the network
};

// The per-object record a native GameType makes for each game object: the
// base of every larger record of a derived type (which begins with one).
// Made by GameType::createInstance, freed by GameType::destroyInstance; the
// record owns its handles and nothing else. Game thread only.
class NativeInstance {
public:
    NativeInstance() = default;
    virtual ~NativeInstance() = default;
    NativeInstance(const NativeInstance&) = delete;
    NativeInstance& operator=(const NativeInstance&) = delete;

    // Each resolves the object and then its game type (both loaded now at
    // full detail) and calls the type's operation with this record; nothing
    // is called when either does not resolve (getInfo then answers 0).
    void animate(float dt);
    int32_t getInfo(int code, int32_t argument);
    void sendCreateInfo();
    void createNetNode(DynamicNode* remoteNode);
    void releaseNetNode();

    ResourceRef self;
    uint32_t flags = 0;
    // The object's replicated node, counted in that node's bound objects.
    TrackedPtr networkLink;
};
