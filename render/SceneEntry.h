#pragma once

#include "platform/T_List.h"
#include "resources/ResourceRef.h"

// The common head of a camera view's entries (object, light, polygon and
// shadow entries): the instance the entry follows and its type resource.
// The mark operations resolve the instance first and do nothing when it is
// empty. An entry is deleted through its virtual destructor, which takes it
// out of its view's list. Game thread only.
class SceneEntry : public T_ListNode {
public:
    SceneEntry() = default;
    ~SceneEntry() override = default;

    // Before the walk: the instance carries RIF_INFRUSTUM (it has an entry)
    // and no RIF_READY (the walk sets it when it finds the instance again).
    void markSeen();
    // Both marks cleared.
    void clearMarks();
    // Whether the walk found the instance again (RIF_INFRUSTUM and RIF_READY).
    bool isKept();

    ResourceRef instance;
    ResourceRef type;
};
