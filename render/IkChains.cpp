/*
 * Bends the bones of a pose so that chain ends reach for their targets. build flattens a
 * skeleton's chains into entries, one per chain and bone, with the entries of one bone side by
 * side and children ahead of parents; childSide and parentSide link them along a chain. Targets
 * are set first, then solve extracts angles, moves the targets into each chain's space, runs
 * iterate until the pose settles and writes the angles back as rotations. The entry order carries
 * the solver: backwards takes targets down the chains, forwards takes effectors up.
 */
#include "render/IkChains.h"

#include "platform/Matrix3.h"
#include "platform/Matrix4.h"
#include "platform/Quaternion.h"
#include "platform/sys_memory.h"
#include "render/Pose.h"
#include "render/Skeleton.h"
#include "render/SkeletonInstance.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr float kPiF = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPiF;
// An angle this far outside its limits means the Euler triple took the other
// of its two forms.
constexpr float kOtherFormBeyond = 0.1f;
constexpr int kMostIterations = 4;
// Compared with the radians turned by all angles together in one pass, not with a single joint.
constexpr float kSettledChange = 0.1f;
constexpr int kMostAncestors = 160;

// fmod leaves less than one full turn either way, so a single correction lands within -pi to pi:
// 4.0 becomes -2.283. Infinite and NaN angles pass through unchanged.
float wrap(float angle) {
    if (!std::isfinite(angle)) {
        return angle;
    }
    angle = std::fmod(angle, kTwoPi);
    if (angle > kPiF) {
        angle -= kTwoPi;
    } else if (angle < -kPiF) {
        angle += kTwoPi;
    }
    return angle;
}

// The rotation of a set of angles, M v on column vectors.
Matrix3 rotation_of(float x, float y, float z) {
    Quaternion q;
    q.setFromEuler(x, y, z);
    Matrix3 m;
    m.setFromQuaternion(q);
    return m;
}

Matrix3 inverse_rotation_of(const float* angles) {
    Quaternion q;
    q.setFromEuler(angles[0], angles[1], angles[2]);
    q.invert();
    Matrix3 m;
    m.setFromQuaternion(q);
    return m;
}

// The rotation of one angle alone about axis (0 x, 1 y, 2 z).
Matrix3 axis_rotation(int axis, float angle) {
    float a[3] = {0.0f, 0.0f, 0.0f};
    a[axis] = angle;
    return rotation_of(a[0], a[1], a[2]);
}

// (point - position) in the bone's own axes.
Vector3 into_bone(const Vector3& point, const PoseBone& bone) {
    Vector3 offset{point.x - bone.position.x, point.y - bone.position.y, point.z - bone.position.z};
    Vector3 out;
    out.setRotated(inverse_rotation_of(bone.angles), offset);
    return out;
}

// The point as a row vector times the inverse of an override matrix: the point
// in the overridden bone's space.
Vector3 into_override(const Vector3& point, const Matrix4& matrix) {
    Matrix4 inverse;
    inverse.setInverse(matrix);
    Vector3 out;
    inverse.transformPoint(point, out);
    return out;
}

// The cosine and sine terms of the turn from e to t in the plane of one axis.
void plane_terms(int axis, const Vector3& e, const Vector3& t, float* c, float* s) {
    switch (axis) {
    case 2:
        *c = e.x * t.x + e.y * t.y;
        *s = e.y * t.x - e.x * t.y;
        break;
    case 1:
        *c = e.x * t.x + e.z * t.z;
        *s = t.z * e.x - e.z * t.x;
        break;
    default:
        *c = e.z * t.z + e.y * t.y;
        *s = e.z * t.y - t.z * e.y;
        break;
    }
}

// The limits as an interval [low, high] with high >= low, a range through
// +-pi reaching past pi.
void interval(float minimum, float maximum, float* low, float* high) {
    *low = minimum;
    *high = minimum > maximum ? maximum + kTwoPi : maximum;
}

} // namespace

bool rnd_ik_inside_limits(float angle, float minimum, float maximum) {
    // The exact comparison is sound because an angle within the interval gets a literal 0, not a
    // computed difference.
    return rnd_ik_outside_by(angle, minimum, maximum) == 0.0f;
}

// Tries the angle as given and one turn either way, and keeps the smallest distance. With limits
// 3.0 and -3.0 the interval is 3.0 to 3.283; an angle of -3.1 falls outside, but shifted by a turn
// it is 3.183 and the result is 0. The starting -1 marks that no distance is known yet.
float rnd_ik_outside_by(float angle, float minimum, float maximum) {
    float low;
    float high;
    interval(minimum, maximum, &low, &high);
    float nearest = -1.0f;
    for (float shift : {0.0f, kTwoPi, -kTwoPi}) {
        float a = angle + shift;
        float distance = a < low ? low - a : (a > high ? a - high : 0.0f);
        if (nearest < 0.0f || distance < nearest) {
            nearest = distance;
        }
    }
    return nearest;
}

float rnd_ik_clamp_to_limits(float angle, float minimum, float maximum) {
    if (rnd_ik_inside_limits(angle, minimum, maximum)) {
        return angle;
    }
    // Distances are measured around the circle. With limits 1 and 2, an angle of -3 is 2.283 from
    // the minimum and 1.283 from the maximum, so it becomes 2; plain differences of 4 and 5 would
    // have picked 1. A tie goes to the maximum.
    float toMinimum = std::fabs(wrap(angle - minimum));
    float toMaximum = std::fabs(wrap(angle - maximum));
    return toMinimum < toMaximum ? minimum : maximum;
}

IkChains* IkChains::build(const Skeleton& skeleton) {
    auto* table = new IkChains;
    if (table == nullptr) {
        return nullptr;
    }
    // Only the address is kept, so the skeleton must outlive the table and its bones and chains
    // must not change under it.
    table->skeleton = &skeleton;
    int n = skeleton.boneCount;
    int chains = skeleton.chainCount;
    table->chainCount = chains;
    if (chains > 0) {
        table->targets = static_cast<IkChainTarget*>(
            sys_alloc(chains * static_cast<int>(sizeof(IkChainTarget))));
        if (table->targets == nullptr) {
            delete table;
            return nullptr;
        }
        std::memset(table->targets, 0, sizeof(IkChainTarget) * static_cast<std::size_t>(chains));
    }
    // A table without entries is a valid result; solve returns 0 for it.
    if (n == 0 || chains == 0) {
        return table;
    }
    // Per bone: its entries, its visits and the next entry of its block to
    // fill; per chain its length in bones.
    auto* counts = static_cast<std::int32_t*>(sys_alloc((3 * n + chains) * 4));
    if (counts == nullptr) {
        delete table;
        return nullptr;
    }
    std::memset(counts, 0, static_cast<std::size_t>(3 * n + chains) * 4);
    // One block holds four arrays, three of n numbers and one of a number per chain, so a single
    // free releases them all.
    std::int32_t* entriesOf = counts;
    std::int32_t* visits = counts + n;
    std::int32_t* fill = counts + 2 * n;
    std::int32_t* lengths = counts + 3 * n;
    const SkeletonBone* bones = skeleton.bones;
    const IkChainDefinition* definitions = skeleton.chains;

    for (int c = 0; c < chains; ++c) {
        int bone = definitions[c].endBone;
        if (bone < 0) {
            continue;
        }
        // Counts from the end bone up to the start bone, or up to the root when the start bone is
        // not among the ancestors.
        for (;;) {
            ++entriesOf[bone];
            ++visits[bone];
            ++lengths[c];
            if (bone == definitions[c].startBone || bones[bone].parent < 0) {
                break;
            }
            bone = bones[bone].parent;
        }
        // Goes on to the root, so that visits matches the full walk of the next loop, which counts
        // it down to 0.
        for (bone = bones[bone].parent; bone >= 0; bone = bones[bone].parent) {
            ++visits[bone];
        }
    }
    // A bone's block is placed at its last visit, so deeper bones come first.
    int total = 0;
    for (int c = 0; c < chains; ++c) {
        for (int bone = definitions[c].endBone; bone >= 0; bone = bones[bone].parent) {
            // Take bones 2 and 3, both children of 1, with the chains 2 to 1 and 3 to 1. Bone 2 is
            // placed at 0 and bone 3 at 1, and bone 1 gets 2 and 3, since its count reaches 0 only
            // in the second walk. Placing it at the first visit would put it ahead of bone 3 and
            // break the order iterate depends on.
            if (--visits[bone] == 0) {
                fill[bone] = total;
                total += entriesOf[bone];
            }
        }
    }
    if (total > 0) {
        table->entries =
            static_cast<IkEntry*>(sys_alloc(total * static_cast<int>(sizeof(IkEntry))));
        if (table->entries == nullptr) {
            sys_free(counts);
            delete table;
            return nullptr;
        }
        std::memset(table->entries, 0, sizeof(IkEntry) * static_cast<std::size_t>(total));
        table->entryCount = total;
    }
    for (int c = 0; c < chains; ++c) {
        int bone = definitions[c].endBone;
        if (bone < 0) {
            continue;
        }
        float length = static_cast<float>(lengths[c]);
        int previous = -1;
        for (int p = 0; p < lengths[c]; ++p, bone = bones[bone].parent) {
            // Takes the next free slot of the bone's block, so chains sharing a bone get
            // neighbouring entries in chain order.
            int index = fill[bone]++;
            IkEntry& entry = table->entries[index];
            entry.bone = bone;
            entry.parentSide = -1;
            entry.childSide = previous;
            entry.chain = c;
            // The pull fades towards the start of the chain: a chain of three bones gets weights
            // 1, 0.444 and 0.111 from its end upwards.
            float share = (length - static_cast<float>(p)) / length;
            entry.weight = share * share;
            previous = index;
        }
    }
    // The links towards the start are filled in afterwards because the parent's index is not yet
    // known when a child's entry is written.
    for (int i = 0; i < total; ++i) {
        if (table->entries[i].childSide >= 0) {
            table->entries[table->entries[i].childSide].parentSide = i;
        }
    }
    sys_free(counts);
    return table;
}

IkChains::~IkChains() {
    sys_free(entries);
    sys_free(targets);
}

// Targets stay set from one solve to the next until this is called; the positions are left but no
// longer used.
void IkChains::clearTargets() {
    for (int c = 0; c < chainCount; ++c) {
        targets[c].set = 0;
    }
}

// A chain number out of range is ignored. The position is kept as given, and placeTargets works on
// a copy, so solving again starts from the same point.
void IkChains::setTarget(int chain, const Vector3& position) {
    if (chain < 0 || chain >= chainCount) {
        return;
    }
    targets[chain].set = 1;
    targets[chain].position = position;
}

// Every bone's angles from its rotation, in the form that keeps them near
// their limits.
void IkChains::prepareAngles(Pose& pose) const {
    int n = pose.count < skeleton->boneCount ? pose.count : skeleton->boneCount;
    for (int i = 0; i < n; ++i) {
        PoseBone& bone = pose.bones[i];
        const SkeletonBone& limits = skeleton->bones[i];
        float* a = bone.angles;
        bone.rotation.getEuler(a[0], a[1], a[2]);
        bool far = false;
        for (int axis = 0; axis < 3; ++axis) {
            // One angle too far out is enough to switch, because the second form replaces all
            // three angles together.
            if (rnd_ik_outside_by(a[axis], limits.limitMin[axis], limits.limitMax[axis]) >
                kOtherFormBeyond) {
                far = true;
            }
        }
        if (far) {
            // The same rotation written another way: (3.04, 0.2, 3.04) becomes about (-0.10, 2.94,
            // -0.10), which suits a joint with narrow x and z limits.
            a[0] = wrap(a[0] - kPiF);
            a[1] = wrap(kPiF - a[1]);
            a[2] = wrap(a[2] - kPiF);
        }
    }
}

// Brings each set target into the space of its chain's start bone's parent,
// or of the bone whose override matrix stands nearest above the chain's
// active part. 0 when a chain hangs below more ancestors than are followed.
int IkChains::placeTargets(const Pose& pose, const SkeletonInstance& instance) {
    const SkeletonBone* bones = skeleton->bones;
    const IkChainDefinition* definitions = skeleton->chains;
    // Starts every entry from its chain's set flag, undoing what an earlier solve switched off for
    // overrides.
    for (int i = 0; i < entryCount; ++i) {
        entries[i].active = targets[entries[i].chain].set;
    }
    for (int c = 0; c < chainCount; ++c) {
        const IkChainDefinition& chain = definitions[c];
        if (!targets[c].set || chain.endBone < 0) {
            continue;
        }
        Vector3& target = targets[c].placed;
        target = targets[c].position;
        // The chain's entries from the end bone towards the start.
        int overridden = -1;
        int entry = -1;
        for (int i = 0; i < entryCount && entry < 0; ++i) {
            if (entries[i].chain == c && entries[i].childSide < 0) {
                entry = i;
            }
        }
        // Finds the overridden bone nearest the end of the chain; the bones below it can still be
        // turned.
        for (int i = entry; i >= 0; i = entries[i].parentSide) {
            if (instance.bones[entries[i].bone].overridden) {
                overridden = i;
                break;
            }
        }
        if (overridden >= 0) {
            target = into_override(target, instance.bones[entries[overridden].bone].override);
            // An overridden bone and those above it in the chain are left alone. The entries below
            // stay active, so the child of an active entry is active too, which iterate needs when
            // it reads the child's effector.
            for (int i = overridden; i >= 0; i = entries[i].parentSide) {
                entries[i].active = 0;
            }
            continue;
        }
        int ancestors[kMostAncestors];
        int collected = 0;
        int bone = bones[chain.startBone].parent;
        for (; bone >= 0 && !instance.bones[bone].overridden; bone = bones[bone].parent) {
            // The list has a fixed size on the stack, so a longer ancestry gives up here and solve
            // returns 0.
            if (collected == kMostAncestors) {
                return 0;
            }
            ancestors[collected++] = bone;
        }
        if (bone >= 0) {
            target = into_override(target, instance.bones[bone].override);
        }
        // Ancestors were collected from the bottom up and are applied from the top down, each step
        // taking the target one bone deeper. into_bone reads the pose's angles, so prepareAngles
        // has to run first.
        while (collected > 0) {
            target = into_bone(target, pose.bones[ancestors[--collected]]);
        }
    }
    return 1;
}

// One pass of turning every bone group towards its targets, axis by axis;
// the summed change of the angles.
float IkChains::iterate(Pose& pose) {
    const IkChainDefinition* definitions = skeleton->chains;
    // Backwards means parents before children, so a parent's target is ready when the child takes
    // it. Below an inactive parent the placed target is used, which placeTargets has already put
    // into the overridden bone's space.
    for (int i = entryCount - 1; i >= 0; --i) {
        IkEntry& entry = entries[i];
        if (!entry.active) {
            continue;
        }
        const Vector3& source = entry.parentSide >= 0 && entries[entry.parentSide].active
                                    ? entries[entry.parentSide].target
                                    : targets[entry.chain].placed;
        entry.target = into_bone(source, pose.bones[entry.bone]);
    }
    float change = 0.0f;
    for (int group = 0; group < entryCount;) {
        int bone = entries[group].bone;
        int end = group;
        bool any = false;
        // Gathers all the entries of one bone, since a bone shared by several chains can take only
        // one set of angles.
        while (end < entryCount && entries[end].bone == bone) {
            any = any || entries[end].active;
            ++end;
        }
        if (!any) {
            group = end;
            continue;
        }
        PoseBone& pb = pose.bones[bone];
        const SkeletonBone& limits = skeleton->bones[bone];
        for (int axis = 2; axis >= 0; --axis) {
            float sum = 0.0f;
            float weights = 0.0f;
            for (int i = group; i < end; ++i) {
                IkEntry& entry = entries[i];
                if (!entry.active) {
                    continue;
                }
                // Loaded on the first axis only; the later axes go on with the effector as already
                // turned. A child's effector is finished by now because its group came earlier.
                if (axis == 2) {
                    entry.effector = entry.childSide >= 0 ? entries[entry.childSide].effector
                                                          : definitions[entry.chain].endOffset;
                }
                Vector3 e = entry.effector;
                e.normalize();
                float c;
                float s;
                plane_terms(axis, e, entry.target, &c, &s);
                // A target or effector lying almost on the axis gives no usable direction. It adds
                // no angle, but its weight still counts and holds the mean back.
                if (std::fabs(c) + std::fabs(s) > 0.0001f) {
                    float cosine = c / std::sqrt(c * c + s * s);
                    // Rounding can push the quotient just past 1, where acos would give NaN.
                    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
                    float angle = std::acos(cosine);
                    if (s >= 0.0f) {
                        angle = -angle;
                    }
                    sum += angle * entry.weight;
                }
                weights += entry.weight;
            }
            // Chains that share the bone are averaged: angles 0.4 with weight 1 and 0.1 with
            // weight 0.25 give 0.425 / 1.25 = 0.34.
            float mean = weights > 0.00001f ? sum / weights : 0.0f;
            float old = pb.angles[axis];
            float now = rnd_ik_clamp_to_limits(wrap(old - mean), limits.limitMin[axis],
                                               limits.limitMax[axis]);
            pb.angles[axis] = now;
            // The effector is turned by the new angle. The target was brought in through the
            // inverse of the old angles, so turning it by the old one takes off just this axis,
            // and both then stand in the same frame for the next axis.
            Matrix3 turnEffector = axis_rotation(axis, now);
            Matrix3 turnTarget = axis_rotation(axis, old);
            for (int i = group; i < end; ++i) {
                IkEntry& entry = entries[i];
                if (!entry.active) {
                    continue;
                }
                entry.effector.setRotated(turnEffector, entry.effector);
                if (axis > 0) {
                    entry.target.setRotated(turnTarget, entry.target);
                } else {
                    // After the last axis, adding the bone's position moves the effector into the
                    // parent's space, where the parent's group picks it up.
                    entry.effector.add(pb.position);
                }
            }
            change += std::fabs(wrap(now - old));
        }
        group = end;
    }
    return change;
}

// Returns the number of passes, 1 to 4, or 0 when nothing was solved. The early tests make every
// bone index valid for both the pose and the instance.
int IkChains::solve(Pose& pose, const SkeletonInstance& instance) {
    if (chainCount == 0 || entryCount == 0 || pose.count < skeleton->boneCount ||
        instance.boneCount() != skeleton->boneCount) {
        return 0;
    }
    bool any = false;
    for (int c = 0; c < chainCount; ++c) {
        // A target set on a chain without an end bone does not count, as such a chain has no
        // entries.
        any = any || (targets[c].set && skeleton->chains[c].endBone >= 0);
    }
    if (!any) {
        return 0;
    }
    prepareAngles(pose);
    // On this exit the pose's angles have been rewritten, but its rotations are still untouched.
    if (!placeTargets(pose, instance)) {
        return 0;
    }
    int rounds = 0;
    while (rounds < kMostIterations) {
        ++rounds;
        // Stops early once a pass turns all angles together by no more than 0.1 radians.
        if (iterate(pose) <= kSettledChange) {
            break;
        }
    }
    // Covers every bone of the skeleton, not just those in chains, as prepareAngles extracted
    // angles for all of them.
    for (int i = 0; i < skeleton->boneCount; ++i) {
        PoseBone& bone = pose.bones[i];
        bone.rotation.setFromEuler(bone.angles[0], bone.angles[1], bone.angles[2]);
    }
    return rounds;
}
