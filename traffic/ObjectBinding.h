#pragma once

#include "world/WorldTraffic.h"

// Element kinds that road objects bind to, as their creation texts and kind()
// name them.
enum TrafficElementKind {
    TRAFFIC_KIND_NONE = 0,
    TRAFFIC_KIND_ROAD = 1,
    TRAFFIC_KIND_CROSSING = 2,
    TRAFFIC_KIND_LIGHT_CROSSING = 3,
};

class ObjectBinding;

// What the world's road objects hold of a binding: the world's element
// interface, answered by the binding that owns it.
class ObjectBindingFace final : public WorldTrafficElement {
public:
    explicit ObjectBindingFace(ObjectBinding* binding) : owner(binding) {}

    void detach() override;
    void update() override;
    int kind() const override;
    int currentPhase() const override;
    float allStopTime() const override;
    int lampCount() const override;
    bool lamp(int index, WorldTrafficLamp* out) const override;

    ObjectBinding* const owner;
};

// How a road or crossing game object holds on to its network element: the
// object keeps this binding (through its face), forgets it through
// detachObject when it goes, and calls refresh while it is being updated.
// Owned by the element.
class ObjectBinding {
public:
    // Forgets the bound game object.
    virtual void detachObject() = 0;
    virtual void refresh();
    virtual int kind() const;
    // The lamps of a light crossing as its lamp objects see them; other
    // bindings have none.
    virtual int facePhase() const { return 0; }
    virtual float faceAllStop() const { return 0.0f; }
    virtual int faceLampCount() const { return 0; }
    virtual bool faceLamp(int index, WorldTrafficLamp* out) const {
        (void)index;
        (void)out;
        return false;
    }

    // The binding a face of the world's names.
    static ObjectBinding* of(WorldTrafficElement* element) {
        return element != nullptr ? static_cast<ObjectBindingFace*>(element)->owner : nullptr;
    }

    ObjectBindingFace face{this};

protected:
    ObjectBinding() = default;
    virtual ~ObjectBinding() = default;
    ObjectBinding(const ObjectBinding&) = delete;
    ObjectBinding& operator=(const ObjectBinding&) = delete;
};
