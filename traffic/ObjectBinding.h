#pragma once

// Element kinds that road objects bind to, as their creation texts and kind()
// name them.
enum TrafficElementKind {
    TRAFFIC_KIND_NONE = 0,
    TRAFFIC_KIND_ROAD = 1,
    TRAFFIC_KIND_CROSSING = 2,
    TRAFFIC_KIND_LIGHT_CROSSING = 3,
};

// How a road or crossing game object holds on to its network element: the
// object keeps this binding, forgets it through detachObject when it goes,
// and calls refresh while it is being updated. Owned by the element.
class ObjectBinding {
public:
    // Forgets the bound game object.
    virtual void detachObject() = 0;
    virtual void refresh();
    virtual int kind() const;

protected:
    virtual ~ObjectBinding() = default;
};
