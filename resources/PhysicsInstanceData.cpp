/*
 * Carries a body's pose over to the resource side and passes the change on to the instances
 * attached to it. update first refreshes the pose, then queues the dependents on the caller's
 * list. Two record flags keep the lists free of duplicates: RIF_REGISTEREDUPDATE while a record is
 * a dependent, RIF_UPDATEWTN once it is queued.
 */
#include "resources/PhysicsInstanceData.h"

#include "platform/Matrix3.h"
#include "resources/InstanceResource.h"
#include "resources/RefNode.h"
#include "resources/ResourceServices.h"
#include "resources/res_types.h"

PhysicsInstanceData::PhysicsInstanceData() {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            pose.m[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
}

void PhysicsInstanceData::update(T_List* deferred) {
    TrackedTarget* target = body.target();
    Vector3 position;
    Matrix3 rotation;
    // When the body is gone or gives no pose, the last pose stays; the dependents are walked all
    // the same.
    if (target != nullptr && (mode == PHYS_POSE_FULL || mode == PHYS_POSE_POSITION) &&
        res_services.bodyPose != nullptr && res_services.bodyPose(target, &position, &rotation)) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (mode == PHYS_POSE_FULL) {
                    // Transposed, because the pose is for row vectors.
                    pose.m[r][c] = rotation.m[c][r];
                } else {
                    pose.m[r][c] = r == c ? 1.0f : 0.0f;
                }
            }
            pose.m[r][3] = 0.0f;
        }
        // Physics units to render units: a body at x = 1.5 gives 15.
        pose.m[3][0] = position.x * 10.0f;
        pose.m[3][1] = position.y * 10.0f;
        pose.m[3][2] = position.z * 10.0f;
        pose.m[3][3] = 1.0f;
    }
    T_ListNode* node = dependents.first();
    while (node != nullptr) {
        // Fetched before the node may be deleted below.
        T_ListNode* following = node->next();
        RefNode* listed = static_cast<RefNode*>(node);
        Resource* record = listed->ref.getResource();
        if (record == nullptr) {
            delete listed;
        } else if ((record->flags & RIF_UPDATEWTN) == 0 && deferred != nullptr) {
            record->flags |= RIF_UPDATEWTN;
            RefNode* queued = new RefNode(record);
            bool ikDriven =
                record->isInstance() && static_cast<InstanceResource*>(record)->isIkDriven();
            if (ikDriven) {
                // Prepending reverses the order of the others: dependents A, C, B with C driven by
                // IK give B, A, C on an empty list, so C comes after both.
                deferred->append(queued);
            } else {
                deferred->prepend(queued);
            }
        }
        node = following;
    }
}

int PhysicsInstanceData::addDependent(ResourceRef& handle) {
    Resource* record = handle.getResource();
    // The mark sits on the record, not on this list, so a record listed with one physics instance
    // is refused by every other until it is cleared there.
    if (record == nullptr || record->flags == 0 || (record->flags & RIF_REGISTEREDUPDATE) != 0) {
        return 0;
    }
    dependents.append(new RefNode(record));
    record->flags |= RIF_REGISTEREDUPDATE;
    return 1;
}

void PhysicsInstanceData::clearDependents() {
    while (T_ListNode* node = dependents.first()) {
        RefNode* listed = static_cast<RefNode*>(node);
        // Without clearing the mark, a surviving record could not be attached again.
        if (Resource* record = listed->ref.getResource()) {
            record->flags &= ~RIF_REGISTEREDUPDATE;
        }
        delete listed;
    }
}
