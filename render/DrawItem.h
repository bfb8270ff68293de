#pragma once

#include "platform/DualList.h"
#include "platform/Matrix4.h"
#include "platform/Vector3.h"
#include "render/d3d8/MaterialState.h"

#include <cstdint>

class MeshSection;
class MeshSubset;
class ObjectEntry;
class ParticleEmitter;
struct DrawBatch;

// Bits of DrawItem::flags.
enum DrawItemFlag : std::uint32_t {
    RND_ITEM_SHADER_2 = 0x2,             // the vertex-alpha shader
    RND_ITEM_TINT_FIRST = 0x200,         // the tint replaces the first colour
    RND_ITEM_TINT_SECOND = 0x400,        // the tint replaces the second colour
    RND_ITEM_ALPHA_TEST = 0x800,         // material flag alpha testing
    RND_ITEM_BONES_READ = 0x10000000,    // bone indices read from the material
    RND_ITEM_TEXTURES_READ = 0x20000000, // texture indices read from the material
    RND_ITEM_UNTEXTURED = 0x40000000,    // shadow and polygon passes
};
// The item flags an object render type passes on to its items.
constexpr std::uint32_t RND_ITEM_TYPE_FLAGS =
    RND_ITEM_SHADER_2 | RND_ITEM_TINT_FIRST | RND_ITEM_TINT_SECOND | RND_ITEM_ALPHA_TEST;

// Material classes of an item (its draw list is class x 2 + blended).
enum DrawItemClass : std::int32_t {
    RND_CLASS_BACKGROUND = 0,
    RND_CLASS_NORMAL = 1,
    RND_CLASS_TEXT = 2,
    RND_CLASS_FOUR = 4,
    RND_CLASS_PARTICLES = 5,
};

// The most bone matrices that blend one item, and the texture stages it fills.
constexpr int RND_ITEM_BONES = 4;
constexpr int RND_ITEM_TEXTURES = RND_SLOT_COUNT;

// The text an item draws, in screen coordinates.
struct DrawItemText {
    std::uint32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    const char* text = nullptr;
    std::int32_t alignment = 0;
};

// One mesh section of one object entry as the view draws it: the section's
// geometry and material state, the matrices it is drawn with, the textures
// of its stages and its tint. Slot 0 links it into a draw list of the view,
// slot 1 into its entry's items. Items of a static group may share merged,
// pre-transformed geometry (a holder section, one part each). Game thread.
class DrawItem : public DualListNode {
public:
    DrawItem(ObjectEntry* entry, MeshSection* section, std::int32_t materialClass,
             std::int32_t blended, ParticleEmitter* emitter);
    // Deletes the merged part and drops the hold on the merged holder (the
    // last hold destroys it and submits its buffer-release job); unlinks
    // from both lists.
    ~DrawItem() override;

    // The defaults of a new item: indices -1, colour 0, flags 0, no merge.
    void reset();
    // Each channel clamped to 0 .. 1, stored and packed as ARGB (alpha on top).
    void setTint(float red, float green, float blue, float alpha);

    // Puts the item's overrides (tint, alpha test, shader, texture stages)
    // into its section's material state and makes it the draw-link record's
    // material; restoreMaterial puts the saved colours, flags and shader back.
    void applyMaterial();
    void restoreMaterial();

    // The skin matrix i, multiplied by the entry's world matrix when the
    // entry is skinned.
    Matrix4 skinMatrix(int i) const;
    // Inside a pass: the item's own matrices and one drawSubset of record.
    void drawWithMatrices(DrawBatch* record) const;
    // The draw-link record as filled through every material pass with the
    // item's matrices (setWorldMatrix for one, the blended form for two or
    // three); the overrides are the caller's.
    void drawRecord();
    // Every batch and pass of the item, with its overrides.
    void draw();
    // One text item; font holds the last font's vertex buffer (null for none).
    void drawText(const void** font);
    // One particle item: only while its emitter holds particles.
    void drawParticles();

    // Order key: whether this item sorts above other (type id, section
    // index, then the packed tint of tinted items).
    bool sortsAbove(const DrawItem& other) const;
    // Whether both items draw as one group (type, section and tint equal).
    bool sameGroup(const DrawItem& other) const;

    ObjectEntry* owner;
    DrawBatch* record = nullptr;
    MaterialState* state = nullptr;
    const Matrix4* base = nullptr;
    const Matrix4* skin[RND_ITEM_BONES] = {};
    std::int32_t bones[RND_ITEM_BONES] = {-1, -1, -1, -1};
    std::int32_t textures[RND_ITEM_TEXTURES] = {-1, -1, -1, -1, -1, -1};
    DeviceTexture* stages[RND_ITEM_TEXTURES] = {};
    float tint[4] = {};
    std::uint32_t packedTint = 0;
    std::uint32_t flags = 0;
    std::int32_t matrixCount = 1;
    MeshSection* section;
    ParticleEmitter* emitter;
    std::int32_t materialClass;
    std::int32_t blended;
    Vector3 viewPosition = {};
    DrawItemText text;
    std::uint32_t typeId = 0;
    std::uint32_t sectionIndex = 0;
    MeshSubset* mergedPart = nullptr;
    MeshSection* mergedHolder = nullptr;

private:
    // draw(batch) for each batch with geometry, the draw-link record filled
    // from it first.
    template <class Draw>
    void for_each_batch(Draw draw);

    // What applyMaterial saved.
    float savedFirst[4] = {};
    float savedSecond[3] = {};
    std::uint32_t savedFlags = 0;
    std::int32_t savedShader = 0;
};
