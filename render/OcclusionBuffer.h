#pragma once

#include <cstdint>

// Kinds of OcclusionNode.
enum OcclusionKind : std::int32_t {
    RND_OCCLUDE_CIRCLE = 0,
    RND_OCCLUDE_QUAD = 2,
    RND_OCCLUDE_ALWAYS = 3, // a query object always visible
};

// One occluder or query object on the heap: its angular span about the
// viewpoint (radians from the forward direction) and its distance key (an
// occluder's far side, an object's near side).
struct OcclusionNode {
    std::uint8_t occluder = 0;
    std::int32_t kind = RND_OCCLUDE_CIRCLE;
    float spanStart = 0.0f;
    float spanEnd = 0.0f;
    void* object = nullptr;
    float key = 0.0f;
};

// Room of the visible list: 360 intervals.
constexpr int RND_OCCLUSION_ENDS = 720;

// The angular occlusion test in the ground plane (x, z) around the camera.
// After a reset the visible part of the field of view is [-h, h]; occluders
// and query objects are added, then nextObject takes them nearest first:
// an occluder cuts its span out of the visible list, a query object is
// reported when visible (mode 1) or hidden (mode 0). The node pool and the
// heap grow by 1024 and are reused every frame; nothing is freed before
// release. Game thread only.
class OcclusionBuffer {
public:
    OcclusionBuffer() = default;
    ~OcclusionBuffer() { release(); }
    OcclusionBuffer(const OcclusionBuffer&) = delete;
    OcclusionBuffer& operator=(const OcclusionBuffer&) = delete;

    // The empty record: no blocks, no heap.
    void clear();
    // Frees the node blocks, the block table and the heap.
    void release();

    // Empties the heap, makes every pooled node available again, stores the
    // viewpoint, the normalised forward direction, the visible list [-h, h]
    // and the mode (1 report visible objects, 0 hidden ones).
    void reset(float x, float z, float forwardX, float forwardZ, float halfAngle, int mode);
    // Ignored when the camera is within 0.1 of its edge.
    void addOccluderCircle(float x, float z, float radius);
    // corners: four (x, z) pairs. Ignored when it winds around the camera.
    void addOccluderQuad(const float (*corners)[2]);
    void addObjectCircle(float x, float z, float radius, void* object);
    void addObjectQuad(const float (*corners)[2], void* object);
    // The next object to report, nearest first; false when none is left.
    bool nextObject(void** object);

    // The signed angle of a point from the forward direction.
    float angleOf(float x, float z) const;

    // Read by tests and the statistics.
    int visibleCount() const { return endCount; }
    const float* visibleEnds() const { return ends; }
    int heapCount() const { return heapSize; }
    int blockCount() const { return blocks; }

private:
    OcclusionNode* takeNode();
    void giveBack(OcclusionNode* node);
    void push(OcclusionNode* node);
    OcclusionNode* popMin();
    // Whether a span [a, b] lies outside [-h, h].
    bool outsideView(float a, float b) const { return a > halfView || b < -halfView; }
    // Corner angles, the winding test and the span of a quadrilateral;
    // true when the corners wind around the camera.
    bool quadSpan(const float (*corners)[2], float* start, float* end) const;
    bool isVisible(const OcclusionNode* node) const;
    void cut(float a, float b);
    // The number of end points below value.
    int countBelow(float value) const;

    OcclusionNode** blockTable = nullptr;
    int blocks = 0;
    int capacity = 0;
    int handedOut = 0;
    OcclusionNode* freeList = nullptr;
    OcclusionNode** heap = nullptr;
    int heapSize = 0;
    int heapCapacity = 0;
    float viewX = 0.0f;
    float viewZ = 0.0f;
    float forwardX = 0.0f;
    float forwardZ = 0.0f;
    float halfView = 0.0f;
    float ends[RND_OCCLUSION_ENDS] = {};
    int endCount = 0;
    int mode = 1;
};

// The renderer's one buffer: cleared by RenderSystem::startup, released by
// its shutdown; null outside.
extern OcclusionBuffer* rnd_occlusion_buffer;

float rnd_min4(float a, float b, float c, float d);
float rnd_max4(float a, float b, float c, float d);
// out = a - b, (x, z) pairs.
void rnd_vec2_sub(float* out, const float* a, const float* b);
// A vector of length 0.00001 or less becomes (0, 0).
void rnd_vec2_normalize(float* v);
// The distance from p to the segment a b: to the nearer end when p lies
// beyond it, else the perpendicular distance.
float rnd_point_segment_distance(const float* a, const float* b, const float* p);
