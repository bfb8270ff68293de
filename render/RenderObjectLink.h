#pragma once

#include "platform/DualList.h"
#include "platform/T_List.h"

// How a renderer object sits in a resource's object list (a viewport
// resource's ViewportData::objects): a member of the object, naming it, so
// the object leaves that list when it dies, whoever deletes it. The resource
// deletes its objects through RenderViewport::deleteView with the owner.
class RenderObjectLink : public DualListNode {
public:
    explicit RenderObjectLink(T_ListNode* object) : owner(object) {}

    T_ListNode* const owner;
};
