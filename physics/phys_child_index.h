#pragma once

#include "platform/Vector3.h"
#include "resources/ResourceRef.h"

#include <cstdint>
#include <vector>

class Resource;

// The children of one tree node indexed by their boxes, so that the
// collision walk over a node holding many children (a world root with
// hundreds of objects side by side) meets the few whose boxes may overlap
// the mover's in about log n steps instead of testing every one. Built from
// the node's child list and the children's bounds as they are, and trusted
// only within the physics step it was built in, while the node's child list
// (TreeNode::childChanges) and the bounds physics writes (phys_bounds_epoch)
// have not moved since, and while the entry still indexes that node: outside code that runs during
// the walk (acquires, events, getInfo) may add, remove or move children, and the walk then goes on
// child by child. The index never decides a collision: it names the children whose boxes may
// overlap, and every child named is tested with its own bound as the walk finds it. A few such
// indexes are kept at once, the least recently used one rebuilt for a new node. Game thread only,
// like the walk.
class ChildIndex {
public:
    // Nodes with fewer children are walked child by child.
    static constexpr int MIN_CHILDREN = 16;

    // The index of node's children, rebuilt first when it no longer holds;
    // null for a node with fewer than MIN_CHILDREN children.
    static ChildIndex* of(Resource* node);

    // Appends to out, in child order, the positions of the children (in the
    // node's child list) whose boxes may overlap the box of centre c and half
    // extents h, together with those the index cannot place: children not
    // loaded (the walk asks them to stream in) and children whose bound has
    // no box. Children of types the walk never enters are left out.
    void query(const Vector3& c, const Vector3& h, std::vector<int>& out) const;
    // The child at a position the last build found.
    Resource* child(int position) const { return children[position]; }
    // Whether the index still describes node as built in generation.
    bool holds(const Resource* node, uint32_t generation);
    uint32_t generation() const { return built; }

private:
    struct Box {
        Vector3 low;
        Vector3 high;
    };
    struct Node {
        Box box;
        int first; // leaf: first item; inner: index of the left child (right follows later)
        int count; // leaf: items; inner: 0
        int right;
    };

    // Built for node's child list and bounds as they are, in this step.
    bool current(const Resource* node) const;
    void build(Resource* node);
    int buildRange(int begin, int end);

    ResourceRef indexed;
    uint32_t changes = 0;
    uint32_t epoch = 0;
    int step = 0;
    uint32_t built = 0;
    uint32_t lastUse = 0;
    std::vector<Resource*> children;
    // Items: positions of the boxed children, and their boxes by position.
    std::vector<int> items;
    std::vector<Box> boxes;
    std::vector<int> unplaced;
    std::vector<Node> nodes;
};
