#pragma once

#include "platform/T_List.h"
#include "resources/ResourceRef.h"

// A list element holding one handle: the world's lists of records (and the
// deferred list of the update pass) are T_Lists of these. Deleting a node
// unlinks it and releases its handle. Game thread only.
class RefNode : public T_ListNode {
public:
    RefNode() = default;
    explicit RefNode(Resource* record) { ref.bind(record); }

    ResourceRef ref;
};
