/*
 * Finds the children of a resource node whose boxes may touch a given box, using a small pool of
 * indexes shared by all nodes. ChildIndex::of picks or reassigns an index and rebuilds it when
 * stale; build collects the children's boxes and buildRange arranges them as a binary tree for
 * query to walk. An index is current only while the node's child changes, the bounds epoch and the
 * physics step match those of its build. Query results are positions in the child list, valid for
 * that build alone, which holds can confirm. The pool and its counters are plain globals without a
 * lock.
 */
#include "physics/phys_child_index.h"

#include "physics/PhysicsWorld.h"
#include "physics/phys_world_tree.h"
#include "resources/InstanceResource.h"
#include "resources/res_types.h"

#include <algorithm>
#include <cmath>

namespace {

const int INDEXES = 8;
const int LEAF_ITEMS = 4;

ChildIndex indexes[INDEXES];
uint32_t uses = 0;
uint32_t builds = 0;

// Boxes are widened by this share of their size and place so that rounding
// in the min/max form never loses a child the walk's centre test would keep.
float slack(float centre, float half) {
    // A centre at 100 with a half size of 1 is widened by about 0.0101. The constant term keeps
    // the margin above zero for a point at the origin.
    return 1e-4f * (std::fabs(centre) + half) + 1e-6f;
}

bool overlaps(const Vector3& low, const Vector3& high, const Vector3& otherLow,
              const Vector3& otherHigh) {
    return low.x <= otherHigh.x && otherLow.x <= high.x && low.z <= otherHigh.z &&
           otherLow.z <= high.z && low.y <= otherHigh.y && otherLow.y <= high.y;
}

float axis_of(const Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace

// Null means the node has too few children for an index, so the caller needs another way to go
// through them.
ChildIndex* ChildIndex::of(Resource* node) {
    if (node->childCount() < MIN_CHILDREN) {
        return nullptr;
    }
    ChildIndex* chosen = nullptr;
    for (ChildIndex& index : indexes) {
        if (index.indexed.getResource() == node) {
            chosen = &index;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = &indexes[0];
        // A slot whose link is empty is taken first, which includes slots of nodes that have died;
        // otherwise the one with the oldest use gives way.
        for (ChildIndex& index : indexes) {
            if (index.indexed.getResource() == nullptr) {
                chosen = &index;
                break;
            }
            if (index.lastUse < chosen->lastUse) {
                chosen = &index;
            }
        }
        chosen->indexed.bind(node);
        chosen->build(node);
    } else if (!chosen->current(node)) {
        chosen->build(node);
    }
    chosen->lastUse = ++uses;
    return chosen;
}

bool ChildIndex::current(const Resource* node) const {
    return changes == node->childChanges() && epoch == phys_bounds_epoch() &&
           step == PhysicsWorld::stepCounter;
}

// generation is the built number noted earlier. A rebuild changes that number even for the same
// node, so old positions are not mistaken for new ones.
bool ChildIndex::holds(const Resource* node, uint32_t generation) {
    return built == generation && indexed.getResource() == node && current(node);
}

void ChildIndex::build(Resource* node) {
    changes = node->childChanges();
    epoch = phys_bounds_epoch();
    step = PhysicsWorld::stepCounter;
    built = ++builds;
    children.clear();
    items.clear();
    boxes.clear();
    unplaced.clear();
    nodes.clear();
    for (Resource* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
        int position = static_cast<int>(children.size());
        children.push_back(child);
        // Every child gets a box, even one that is skipped below, so that the same position is
        // valid in children and boxes.
        boxes.push_back(Box{});
        // Children of other types enter neither items nor unplaced, and query does not report
        // them.
        if (child->type != UC_IPHYSICS && child->type != UC_IGAME) {
            continue;
        }
        const Bound& b = static_cast<InstanceResource*>(child)->bound;
        // A child that is not loaded or has no usable bound cannot be sorted into the tree; it is
        // added to every query result instead, leaving the decision to the caller.
        if (!child->isLoaded() || (b.mode != BOUND_AABB && b.mode != BOUND_SPHERE)) {
            unplaced.push_back(position);
            continue;
        }
        Vector3 h = b.mode == BOUND_SPHERE ? Vector3{b.extent.x, b.extent.x, b.extent.x} : b.extent;
        Vector3 s = {slack(b.center.x, h.x), slack(b.center.y, h.y), slack(b.center.z, h.z)};
        boxes.back().low = {b.center.x - h.x - s.x, b.center.y - h.y - s.y, b.center.z - h.z - s.z};
        boxes.back().high = {b.center.x + h.x + s.x, b.center.y + h.y + s.y,
                             b.center.z + h.z + s.z};
        items.push_back(position);
    }
    if (!items.empty()) {
        // The reserve only saves reallocations and is no upper limit: 20 items reserve 12 nodes,
        // while halving them down to leaves makes 15.
        nodes.reserve(2 * items.size() / LEAF_ITEMS + 2);
        buildRange(0, static_cast<int>(items.size()));
    }
}

int ChildIndex::buildRange(int begin, int end) {
    // The node is addressed by index throughout, because the recursive calls append to nodes and
    // may move its storage.
    int at = static_cast<int>(nodes.size());
    nodes.push_back(Node{});
    Box box = boxes[items[begin]];
    for (int i = begin + 1; i < end; ++i) {
        const Box& b = boxes[items[i]];
        box.low.set(std::fmin(box.low.x, b.low.x), std::fmin(box.low.y, b.low.y),
                    std::fmin(box.low.z, b.low.z));
        box.high.set(std::fmax(box.high.x, b.high.x), std::fmax(box.high.y, b.high.y),
                     std::fmax(box.high.z, b.high.z));
    }
    nodes[at].box = box;
    if (end - begin <= LEAF_ITEMS) {
        nodes[at].first = begin;
        nodes[at].count = end - begin;
        return at;
    }
    // Split at the median of the box centres along the longest side.
    Vector3 size = {box.high.x - box.low.x, box.high.y - box.low.y, box.high.z - box.low.z};
    int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    int middle = begin + (end - begin) / 2;
    // Only a partition around the median is needed, not a full sort. The sum of low and high is
    // twice the centre and orders the same way. Reordering items in place keeps each leaf a
    // contiguous range.
    std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                     [this, axis](int p, int q) {
                         return axis_of(boxes[p].low, axis) + axis_of(boxes[p].high, axis) <
                                axis_of(boxes[q].low, axis) + axis_of(boxes[q].high, axis);
                     });
    int left = buildRange(begin, middle);
    int right = buildRange(middle, end);
    nodes[at].first = left;
    // A count of 0 marks an inner node, whose first is then the left child; query tells the two
    // kinds apart by it.
    nodes[at].count = 0;
    nodes[at].right = right;
    return at;
}

void ChildIndex::query(const Vector3& c, const Vector3& h, std::vector<int>& out) const {
    size_t start = out.size();
    Vector3 low = {c.x - h.x, c.y - h.y, c.z - h.z};
    Vector3 high = {c.x + h.x, c.y + h.y, c.z + h.z};
    if (!nodes.empty()) {
        // Each level visited leaves at most one more entry on the stack, and halving keeps the
        // tree near 30 levels for any int count, so 64 entries are enough.
        int stack[64];
        int depth = 0;
        stack[depth++] = 0;
        while (depth > 0) {
            const Node& n = nodes[stack[--depth]];
            if (!overlaps(n.box.low, n.box.high, low, high)) {
                continue;
            }
            if (n.count > 0) {
                for (int i = n.first; i < n.first + n.count; ++i) {
                    const Box& b = boxes[items[i]];
                    if (overlaps(b.low, b.high, low, high)) {
                        out.push_back(items[i]);
                    }
                }
            } else if (depth + 2 <= 64) {
                stack[depth++] = n.right;
                stack[depth++] = n.first;
            }
        }
    }
    out.insert(out.end(), unplaced.begin(), unplaced.end());
    // Results are appended, and only the new part is sorted, which restores child list order
    // without disturbing what the caller already had in out.
    std::sort(out.begin() + static_cast<long>(start), out.end());
}
