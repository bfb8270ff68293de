/*
 * Reads a skeleton from text and prepares what posing and inverse kinematics need from it. The
 * steps of parse depend on each other: parents are checked before the bones are put in order, and
 * the rest matrices are built along that order. Chain definitions are added later by bone name,
 * and the solver object made from them is kept until another chain is added or the skeleton is
 * released. The skeleton owns its bones, names, chains and that object.
 */
#include "render/Skeleton.h"

#include "platform/Quaternion.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "render/IkChains.h"
#include "render/Pose.h"
#include "render/rnd_bind_clip.h"
#include "resources/res_data_line.h"

#include <cstring>

namespace {

// One line for the name, one for the parent, four matrix rows and three axis limits: 1 + 1 + 4 + 3
// = 9.
constexpr int kLinesPerBone = 9;
// Positions are written in centimetres; the renderer works in decimetres.
constexpr float kFileToRenderUnits = 0.1f;
// The limits of a bone whose limit lines do not give all six numbers.
constexpr float kFullTurn = 3.1415927f;

// The copy includes the terminator and is freed by its owner with sys_free. The result is null
// when memory runs out; the text itself must not be null.
char* copy_text(const char* text) {
    int n = sys_strlen(text);
    auto* copy = static_cast<char*>(sys_alloc(n + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, static_cast<std::size_t>(n) + 1);
    }
    return copy;
}

// Counts with the same line reader as read_bone, so the number of bones agrees with the lines that
// will be read.
int count_lines(const char* text, int length) {
    char line[RES_TEXT_LINE_SIZE];
    auto* data = reinterpret_cast<const uint8_t*>(text);
    uint32_t at = 0;
    int lines = 0;
    while (res_data_line(data, static_cast<uint32_t>(length), &at, line, sizeof line)) {
        ++lines;
    }
    return lines;
}

// Fills three columns; the fourth keeps the identity values that clear_bone put there.
void read_row(const char* line, Matrix4& file, int row) {
    sys_sscanf(line, "%f,%f,%f", &file.m[row][0], &file.m[row][1], &file.m[row][2]);
}

// Reads one bone from its nine lines; at moves past them.
int read_bone(const uint8_t* data, uint32_t length, uint32_t* at, SkeletonBone& bone) {
    char line[RES_TEXT_LINE_SIZE];
    res_data_line(data, length, at, line, sizeof line);
    res_cut_line_end(line);
    bone.name = copy_text(line);
    if (bone.name == nullptr) {
        return 0;
    }
    res_data_line(data, length, at, line, sizeof line);
    sys_sscanf(line, "%d", &bone.parent);
    for (int row = 0; row < 4; ++row) {
        res_data_line(data, length, at, line, sizeof line);
        read_row(line, bone.file, row);
    }
    // Only the translation row is a length and gets scaled, 25 becoming 2.5; the rotation rows
    // stay as written.
    for (int c = 0; c < 3; ++c) {
        bone.file.m[3][c] *= kFileToRenderUnits;
    }
    int numbers = 0;
    for (int axis = 0; axis < 3; ++axis) {
        res_data_line(data, length, at, line, sizeof line);
        // Each full line adds 2. If any line falls short, the sum is not 6 and all three axes get
        // the default limits, even those that were read.
        numbers += sys_sscanf(line, "%f, %f", &bone.limitMin[axis], &bone.limitMax[axis]);
    }
    if (numbers != 6) {
        for (int axis = 0; axis < 3; ++axis) {
            bone.limitMin[axis] = -kFullTurn;
            bone.limitMax[axis] = kFullTurn;
        }
    }
    return 1;
}

// Zeroing makes the name null until it is read, so a parse that stops midway leaves no stray
// pointers for freeBones.
void clear_bone(SkeletonBone& bone) {
    std::memset(&bone, 0, sizeof bone);
    bone.parent = -1;
    bone.next = -1;
    bone.file.setIdentity();
    bone.inverseRest.setIdentity();
    bone.restRotation.setIdentity();
}

} // namespace

// Replaces whatever the skeleton held, chains included. Empty or too short text counts as success
// and leaves no bones; 0 means that memory ran out or the parents do not form a tree.
int Skeleton::parse(const char* text, int length) {
    release();
    if (text == nullptr || length <= 0) {
        return 1;
    }
    // Lines left over after the last full bone are ignored: 20 lines give 2 bones.
    int count = count_lines(text, length) / kLinesPerBone;
    if (count == 0) {
        return 1;
    }
    bones = static_cast<SkeletonBone*>(sys_alloc(count * static_cast<int>(sizeof(SkeletonBone))));
    if (bones == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        clear_bone(bones[i]);
    }
    boneCount = count;
    auto* data = reinterpret_cast<const uint8_t*>(text);
    uint32_t at = 0;
    for (int i = 0; i < count; ++i) {
        if (!read_bone(data, static_cast<uint32_t>(length), &at, bones[i])) {
            freeBones();
            return 0;
        }
    }
    // Must come before buildOrder, which uses parents as indices and would not hold together with
    // a loop among them.
    if (!checkParents()) {
        freeBones();
        return 0;
    }
    buildOrder();
    buildRestMatrices();
    return 1;
}

// Every parent is -1 or another bone, and every walk up ends at a root. The
// walk marks bones as it goes (1 on the current walk, 2 known to reach a
// root), so each bone is visited once.
int Skeleton::checkParents() const {
    auto* marks = static_cast<uint8_t*>(sys_alloc(boneCount));
    if (marks == nullptr) {
        return 0;
    }
    std::memset(marks, 0, static_cast<std::size_t>(boneCount));
    int sound = 1;
    // The ranges are checked for all bones first, because the walk below uses parents as indices.
    for (int i = 0; i < boneCount && sound; ++i) {
        int parent = bones[i].parent;
        if (parent < -1 || parent >= boneCount || parent == i) {
            sound = 0;
        }
    }
    for (int i = 0; i < boneCount && sound; ++i) {
        int bone = i;
        // If bones 1 and 2 name each other as parent, the walk from 1 marks both, comes back to 1
        // and finds it still marked 1.
        while (bone >= 0 && marks[bone] == 0) {
            marks[bone] = 1;
            bone = bones[bone].parent;
        }
        if (bone >= 0 && marks[bone] == 1) {
            sound = 0; // the walk came back to itself
        }
        // Goes up the same path again and stops at a root or at a bone an earlier walk has
        // settled.
        for (bone = i; bone >= 0 && marks[bone] == 1; bone = bones[bone].parent) {
            marks[bone] = 2;
        }
    }
    sys_free(marks);
    return sound;
}

// Each bone in file order brings the chain that starts at it (its children
// already hang behind it): a root's chain goes in front of the whole order,
// another's right behind its parent. So every bone follows its parent, and
// later roots come first.
void Skeleton::buildOrder() {
    for (int i = 0; i < boneCount; ++i) {
        bones[i].next = -1;
    }
    first = -1;
    for (int i = 0; i < boneCount; ++i) {
        int end = i;
        // Bone i is not linked to its parent yet, so the chain from it holds just its descendants
        // and can be moved as one piece.
        while (bones[end].next >= 0) {
            end = bones[end].next;
        }
        int parent = bones[i].parent;
        // Parents -1, 0, 0, -1 give the order 3, 0, 2, 1: bone 2 slips in between 0 and 1, and
        // root 3 goes to the front.
        if (parent < 0) {
            bones[end].next = first;
            first = i;
        } else {
            bones[end].next = bones[parent].next;
            bones[parent].next = i;
        }
    }
}

void Skeleton::buildRestMatrices() {
    // Following the order rather than the array means a parent's inverse is ready before its
    // children use it.
    for (int i = first; i >= 0; i = bones[i].next) {
        SkeletonBone& bone = bones[i];
        Matrix4 inverse;
        inverse.setInverse(bone.file);
        if (bone.parent < 0) {
            bone.inverseRest = inverse;
        } else {
            // Inverting a product reverses its factors, so the parent's inverse stands on the
            // left.
            bone.inverseRest.setProduct(bones[bone.parent].inverseRest, inverse);
        }
        // Inverting once more gives the bone's rest placement, and resetting the last row leaves
        // its turn without the translation.
        bone.restRotation.setInverse(bone.inverseRest);
        bone.restRotation.m[3][0] = 0.0f;
        bone.restRotation.m[3][1] = 0.0f;
        bone.restRotation.m[3][2] = 0.0f;
        bone.restRotation.m[3][3] = 1.0f;
    }
}

// Also the way back for a failed parse. Chains are left alone here; release frees those.
void Skeleton::freeBones() {
    for (int i = 0; i < boneCount; ++i) {
        sys_free(bones[i].name);
    }
    sys_free(bones);
    bones = nullptr;
    boneCount = 0;
    first = -1;
}

void Skeleton::release() {
    // Unbinding comes first, while the bones and chains still exist.
    rnd_unbind_skeleton(this);
    freeBones();
    for (int i = 0; i < chainCount; ++i) {
        sys_free(chains[i].name);
    }
    sys_free(chains);
    chains = nullptr;
    chainCount = 0;
    delete built;
    built = nullptr;
}

// The pose belongs to the caller. It holds each bone relative to its parent, as the file gives it.
Pose* Skeleton::createRestPose() const {
    auto* pose = new Pose;
    if (pose == nullptr) {
        return nullptr;
    }
    if (!pose->allocate(boneCount)) {
        delete pose;
        return nullptr;
    }
    for (int i = 0; i < boneCount; ++i) {
        const Matrix4& file = bones[i].file;
        Matrix4 turned = file;
        turned.transpose();
        PoseBone& bone = pose->bones[i];
        bone.rotation.setFromMatrix(turned);
        // Taken from the untouched matrix, since transposing the copy moved its translation out of
        // row 3.
        file.getRow(3, bone.position);
    }
    return pose;
}

int Skeleton::findBone(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (int i = 0; i < boneCount; ++i) {
        if (sys_strcmp_case(bones[i].name, name, false) == 0) {
            return i;
        }
    }
    return -1;
}

// A name that is already defined returns its existing index, and the other arguments are then
// ignored. Returns -1 when memory runs out.
int Skeleton::addIkChain(const char* name, const char* endBoneName, int length,
                         const Vector3& endOffset) {
    for (int i = 0; i < chainCount; ++i) {
        if (sys_strcmp_case(chains[i].name, name != nullptr ? name : "", false) == 0) {
            return i;
        }
    }
    // The solver object was made from the old set of chains, so it is dropped and buildIkChains
    // makes another when asked.
    delete built;
    built = nullptr;
    auto* grown = static_cast<IkChainDefinition*>(
        sys_realloc(chains, (chainCount + 1) * static_cast<int>(sizeof(IkChainDefinition))));
    if (grown == nullptr) {
        return -1;
    }
    // Stored at once, because the old block may be gone after the reallocation. The count rises
    // only at the end, so a failed name copy leaves the extra element unused.
    chains = grown;
    IkChainDefinition& chain = chains[chainCount];
    chain.name = copy_text(name != nullptr ? name : "");
    if (chain.name == nullptr) {
        return -1;
    }
    chain.endBone = findBone(endBoneName);
    chain.startBone = chain.endBone;
    for (int up = 0; up < length && chain.startBone >= 0; ++up) {
        int parent = bones[chain.startBone].parent;
        if (parent < 0) {
            break;
        }
        chain.startBone = parent;
    }
    chain.endOffset = endOffset;
    return chainCount++;
}

// Built on first use and kept. The pointer is good until a new chain is added or the skeleton is
// released, and the caller must not delete it.
IkChains* Skeleton::buildIkChains() {
    if (built == nullptr) {
        built = IkChains::build(*this);
    }
    return built;
}
