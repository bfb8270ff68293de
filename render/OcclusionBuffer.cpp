/*
 * Decides which objects can be seen past occluders by sweeping outwards from the viewpoint over
 * angles in the ground plane. Each add call turns a shape into an angular span and a distance key
 * and puts it on a binary min-heap, and nextObject pops the heap, letting occluders shrink the
 * sorted list of visible intervals and testing objects against what is left. Spans and keys are
 * computed on adding, so reset must come before the adds. Nodes come from a pool and go back to it
 * once popped or rejected.
 */
#include "render/OcclusionBuffer.h"

#include "platform/sys_memory.h"

#include <cmath>
#include <cstring>

OcclusionBuffer* rnd_occlusion_buffer = nullptr;

namespace {

constexpr int kGrowth = 1024;
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
// Distances at or below this count as touching the camera.
constexpr float kNear = 0.1f;
// The margin a cut is widened by on either side.
constexpr float kCutMargin = 0.01f;

float length2(float x, float z) {
    return std::sqrt(x * x + z * z);
}

} // namespace

float rnd_min4(float a, float b, float c, float d) {
    float low = a < b ? a : b;
    low = c < low ? c : low;
    return d < low ? d : low;
}

float rnd_max4(float a, float b, float c, float d) {
    float high = a > b ? a : b;
    high = c > high ? c : high;
    return d > high ? d : high;
}

void rnd_vec2_sub(float* out, const float* a, const float* b) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
}

void rnd_vec2_normalize(float* v) {
    float length = length2(v[0], v[1]);
    if (length <= 0.00001f) {
        v[0] = 0.0f;
        v[1] = 0.0f;
        return;
    }
    v[0] /= length;
    v[1] /= length;
}

// The dot product tells where p falls along the edge, before any division. An edge of zero length
// gives 0 and takes the first return, so the last line never divides by zero. For a (0, 0), b (4,
// 0), p (2, 3) it yields 12 / 4 = 3.
float rnd_point_segment_distance(const float* a, const float* b, const float* p) {
    float edge[2];
    float toPoint[2];
    rnd_vec2_sub(edge, b, a);
    rnd_vec2_sub(toPoint, p, a);
    float along = edge[0] * toPoint[0] + edge[1] * toPoint[1];
    if (along <= 0.0f) {
        return length2(toPoint[0], toPoint[1]);
    }
    float edgeLength2 = edge[0] * edge[0] + edge[1] * edge[1];
    if (along >= edgeLength2) {
        return length2(p[0] - b[0], p[1] - b[1]);
    }
    // |edge x toPoint| / |edge|
    return std::fabs(edge[0] * toPoint[1] - edge[1] * toPoint[0]) / std::sqrt(edgeLength2);
}

// Forgets the pointers without freeing them, so on a buffer that owns memory release has to do the
// freeing first.
void OcclusionBuffer::clear() {
    blockTable = nullptr;
    blocks = 0;
    capacity = 0;
    handedOut = 0;
    freeList = nullptr;
    heap = nullptr;
    heapSize = 0;
    heapCapacity = 0;
    endCount = 0;
}

void OcclusionBuffer::release() {
    for (int n = 0; n < blocks; ++n) {
        sys_free(blockTable[n]);
    }
    sys_free(blockTable);
    sys_free(heap);
    clear();
}

void OcclusionBuffer::reset(float x, float z, float directionX, float directionZ, float halfAngle,
                            int newMode) {
    heapSize = 0;
    handedOut = 0;
    // The free list must be dropped along with handedOut: its nodes lie in the blocks that are now
    // handed out again from the start, and would otherwise be given to two users.
    freeList = nullptr;
    viewX = x;
    viewZ = z;
    float forward[2] = {directionX, directionZ};
    rnd_vec2_normalize(forward);
    forwardX = forward[0];
    forwardZ = forward[1];
    halfView = halfAngle;
    ends[0] = -halfAngle;
    ends[1] = halfAngle;
    endCount = 2;
    mode = newMode;
}

// Returned nodes are used first, then the next untouched slot: number 1500 is slot 476 of block 1.
// Blocks are never moved when the table grows, so node pointers on the heap stay valid.
OcclusionNode* OcclusionBuffer::takeNode() {
    if (freeList != nullptr) {
        OcclusionNode* node = freeList;
        freeList = static_cast<OcclusionNode*>(node->object);
        return node;
    }
    if (handedOut == capacity) {
        auto* table = static_cast<OcclusionNode**>(
            sys_realloc(blockTable, static_cast<int>(sizeof(OcclusionNode*)) * (blocks + 1)));
        if (table == nullptr) {
            return nullptr;
        }
        blockTable = table;
        auto* block = static_cast<OcclusionNode*>(
            sys_alloc(static_cast<int>(sizeof(OcclusionNode)) * kGrowth));
        if (block == nullptr) {
            return nullptr;
        }
        blockTable[blocks++] = block;
        capacity += kGrowth;
    }
    OcclusionNode* node = &blockTable[handedOut / kGrowth][handedOut % kGrowth];
    ++handedOut;
    return node;
}

void OcclusionBuffer::giveBack(OcclusionNode* node) {
    // A returned node links the free list through its object word.
    node->object = freeList;
    freeList = node;
}

// Takes over the node: if the heap cannot grow, the node returns to the pool and its entry is left
// out of this pass. Otherwise larger parents move down until the node's place is found.
void OcclusionBuffer::push(OcclusionNode* node) {
    if (heapSize == heapCapacity) {
        auto* grown = static_cast<OcclusionNode**>(
            sys_realloc(heap, static_cast<int>(sizeof(OcclusionNode*)) * (heapCapacity + kGrowth)));
        if (grown == nullptr) {
            giveBack(node);
            return;
        }
        heap = grown;
        heapCapacity += kGrowth;
    }
    int at = heapSize++;
    while (at > 0) {
        int parent = (at - 1) / 2;
        if (heap[parent]->key <= node->key) {
            break;
        }
        heap[at] = heap[parent];
        at = parent;
    }
    heap[at] = node;
}

// Needs a heap that is not empty. The last node is taken out and sinks from the root, with the
// smaller child moving up at each step; when it was the only node, nothing is written back.
OcclusionNode* OcclusionBuffer::popMin() {
    OcclusionNode* top = heap[0];
    OcclusionNode* last = heap[--heapSize];
    int at = 0;
    for (;;) {
        int child = at * 2 + 1;
        if (child >= heapSize) {
            break;
        }
        if (child + 1 < heapSize && heap[child + 1]->key < heap[child]->key) {
            ++child;
        }
        if (last->key <= heap[child]->key) {
            break;
        }
        heap[at] = heap[child];
        at = child;
    }
    if (heapSize > 0) {
        heap[at] = last;
    }
    return top;
}

float OcclusionBuffer::angleOf(float x, float z) const {
    float u[2] = {x - viewX, z - viewZ};
    rnd_vec2_normalize(u);
    float dot = u[0] * forwardX + u[1] * forwardZ;
    float angle;
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // would return NaN.
    if (dot > 1.0f) {
        angle = 0.0f;
    } else if (dot < -1.0f) {
        angle = kPi;
    } else {
        angle = std::acos(dot);
    }
    // The cross product gives the side. With forward (0, 1), a point towards +x gets a positive
    // angle and one towards -x a negative angle; a point straight behind gets -pi.
    if (u[0] * forwardZ - u[1] * forwardX <= 0.0f) {
        angle = -angle;
    }
    return angle;
}

bool OcclusionBuffer::quadSpan(const float (*corners)[2], float* start, float* end) const {
    float angles[4];
    for (int n = 0; n < 4; ++n) {
        angles[n] = angleOf(corners[n][0], corners[n][1]);
    }
    // One bit per edge records the direction in which the angle turns, with the step first brought
    // into [-pi, pi]. Four equal bits mean the corners circle the viewpoint. A zero step counts as
    // positive, so a quad seen under one single angle also returns true.
    unsigned bits = 0;
    for (int n = 0; n < 4; ++n) {
        float difference = angles[(n + 1) % 4] - angles[n];
        while (difference > kPi) {
            difference -= kTwoPi;
        }
        while (difference < -kPi) {
            difference += kTwoPi;
        }
        if (difference >= 0.0f) {
            bits |= 1u << n;
        }
    }
    float low = rnd_min4(angles[0], angles[1], angles[2], angles[3]);
    float high = rnd_max4(angles[0], angles[1], angles[2], angles[3]);
    if (high - low > kPi) {
        // The span crosses the direction behind the camera.
        for (float& angle : angles) {
            if (angle < 0.0f) {
                angle += kTwoPi;
            }
        }
        low = rnd_min4(angles[0], angles[1], angles[2], angles[3]);
        high = rnd_max4(angles[0], angles[1], angles[2], angles[3]);
        // Of the two equivalent forms, keep the one whose nearer end is closest to the forward
        // direction. Angles 3.1 and -2.9 become 3.1 and 3.383, then shift to -3.183 and -2.9;
        // angles 2.9 and -3.1 stay at 2.9 and 3.183.
        if (kTwoPi - high <= low) {
            low -= kTwoPi;
            high -= kTwoPi;
        }
    }
    *start = low;
    *end = high;
    return bits == 0 || bits == 0xF;
}

void OcclusionBuffer::addOccluderCircle(float x, float z, float radius) {
    float distance = length2(x - viewX, z - viewZ);
    // Leaving here also keeps radius / distance below 1, as the asin further down requires.
    if (distance - radius <= kNear) {
        return;
    }
    OcclusionNode* node = takeNode();
    if (node == nullptr) {
        return;
    }
    float centre = angleOf(x, z);
    float half = std::asin(radius / distance);
    node->occluder = 1;
    node->kind = RND_OCCLUDE_CIRCLE;
    node->spanStart = centre - half;
    node->spanEnd = centre + half;
    node->object = nullptr;
    // The far side is the key, so an object that starts before it is tested before this cut. An
    // occluder at 10 with radius 1 has key 11: an object with near side 10 is not affected, one
    // with near side 12 is.
    node->key = distance + radius;
    if (outsideView(node->spanStart, node->spanEnd)) {
        giveBack(node);
        return;
    }
    push(node);
}

void OcclusionBuffer::addOccluderQuad(const float (*corners)[2]) {
    float start;
    float end;
    if (quadSpan(corners, &start, &end)) {
        return;
    }
    OcclusionNode* node = takeNode();
    if (node == nullptr) {
        return;
    }
    float farthest = 0.0f;
    for (int n = 0; n < 4; ++n) {
        float distance = length2(corners[n][0] - viewX, corners[n][1] - viewZ);
        farthest = distance > farthest ? distance : farthest;
    }
    node->occluder = 1;
    node->kind = RND_OCCLUDE_QUAD;
    node->spanStart = start;
    node->spanEnd = end;
    node->object = nullptr;
    node->key = farthest;
    if (outsideView(start, end)) {
        giveBack(node);
        return;
    }
    push(node);
}

void OcclusionBuffer::addObjectCircle(float x, float z, float radius, void* object) {
    OcclusionNode* node = takeNode();
    if (node == nullptr) {
        return;
    }
    float distance = length2(x - viewX, z - viewZ);
    float key = distance - radius;
    node->occluder = 0;
    node->object = object;
    node->key = key > 0.0f ? key : 0.0f;
    if (node->key > kNear) {
        float centre = angleOf(x, z);
        float half = std::asin(radius / distance);
        node->kind = RND_OCCLUDE_CIRCLE;
        node->spanStart = centre - half;
        node->spanEnd = centre + half;
        // Only mode 1 may drop the object here. In mode 0 an object outside the view counts as
        // hidden and still has to be reported.
        if (mode == 1 && outsideView(node->spanStart, node->spanEnd)) {
            giveBack(node);
            return;
        }
    } else {
        node->kind = RND_OCCLUDE_ALWAYS;
    }
    push(node);
}

void OcclusionBuffer::addObjectQuad(const float (*corners)[2], void* object) {
    OcclusionNode* node = takeNode();
    if (node == nullptr) {
        return;
    }
    float start;
    float end;
    bool around = quadSpan(corners, &start, &end);
    float viewpoint[2] = {viewX, viewZ};
    float nearest = rnd_point_segment_distance(corners[0], corners[1], viewpoint);
    for (int n = 1; n < 4; ++n) {
        float distance = rnd_point_segment_distance(corners[n], corners[(n + 1) % 4], viewpoint);
        nearest = distance < nearest ? distance : nearest;
    }
    node->occluder = 0;
    node->object = object;
    node->key = nearest;
    // With the viewpoint inside the quad or almost on an edge, the span has no use, so the object
    // is marked as always visible and its span is left unset.
    if (!around && nearest > kNear) {
        node->kind = RND_OCCLUDE_QUAD;
        node->spanStart = start;
        node->spanEnd = end;
        if (mode == 1 && outsideView(start, end)) {
            giveBack(node);
            return;
        }
    } else {
        node->kind = RND_OCCLUDE_ALWAYS;
    }
    push(node);
}

// Binary search over the ascending end points. An odd result means that value lies inside a
// visible interval, an even one that it lies in a gap: with [-0.5, 0.5], 0 gives 1 and 0.6 gives
// 2.
int OcclusionBuffer::countBelow(float value) const {
    int low = 0;
    int high = endCount;
    while (low < high) {
        int middle = (low + high) / 2;
        if (ends[middle] < value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

bool OcclusionBuffer::isVisible(const OcclusionNode* node) const {
    if (node->kind == RND_OCCLUDE_ALWAYS) {
        return true;
    }
    if (node->kind < 0 || endCount == 0) {
        return false;
    }
    int lo = countBelow(node->spanStart);
    int lo2 = countBelow(node->spanEnd);
    // Hidden only if both ends fall in the same gap. Two different counts mean that a visible end
    // point lies within the span.
    return !(lo == lo2 && lo % 2 == 0);
}

void OcclusionBuffer::cut(float a, float b) {
    int lo = countBelow(a - kCutMargin);
    int lo2 = countBelow(b + kCutMargin);
    if (lo == lo2) {
        // In one gap nothing changes; inside one interval it splits in two,
        // which needs two more end points: without room the occluder hides
        // nothing rather than write past the list.
        if (lo % 2 == 0 || endCount + 2 > RND_OCCLUSION_ENDS) {
            return;
        }
        std::memmove(&ends[lo + 2], &ends[lo],
                     sizeof(float) * static_cast<std::size_t>(endCount - lo));
        ends[lo] = a;
        ends[lo + 1] = b;
        endCount += 2;
    } else {
        // Shorten the interval a falls in and the one b falls in, and drop
        // every end point of the whole intervals between them.
        int keepLow = lo;
        if (lo % 2 == 1) {
            if (a < ends[lo]) {
                ends[lo] = a;
            }
            ++keepLow;
        }
        int keepHigh = lo2;
        if (lo2 % 2 == 1) {
            if (b > ends[lo2 - 1]) {
                ends[lo2 - 1] = b;
            }
            --keepHigh;
        }
        // From keepLow up to keepHigh lie the end points the cut swallowed. In the second example
        // these are indices 0 and 1, after index 2 was raised to 0.4.
        if (keepHigh > keepLow) {
            std::memmove(&ends[keepLow], &ends[keepHigh],
                         sizeof(float) * static_cast<std::size_t>(endCount - keepHigh));
            endCount -= keepHigh - keepLow;
        }
    }
    // In mode 0 the heap must stay, since every object left on it is now hidden and due to be
    // reported.
    if (endCount == 0 && mode == 1) {
        // Nothing further can be visible.
        while (heapSize > 0) {
            giveBack(popMin());
        }
    }
}

bool OcclusionBuffer::nextObject(void** object) {
    while (heapSize > 0) {
        OcclusionNode* node = popMin();
        if (node->occluder != 0) {
            cut(node->spanStart, node->spanEnd);
            giveBack(node);
            continue;
        }
        bool visible = isVisible(node);
        // Read the object before giveBack, which overwrites that word with the free list link.
        void* found = node->object;
        giveBack(node);
        if (visible == (mode == 1)) {
            *object = found;
            return true;
        }
    }
    return false;
}
