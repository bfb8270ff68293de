// A moving car's frame, retiring and the car's identifier.
#include "traffic/CarContainer.h"
#include "traffic/MessageReceiver.h"
#include "traffic/TrafficCar.h"
#include "traffic/traffic_messages.h"
#include "traffic/traffic_statistics.h"

#include "platform/sys_token.h"

// Answers whether the car was moving at the start of the frame; a standing car drives its object
// but renews no claims.
bool TrafficCar::step() {
    if (moving == 0) {
        driveObject();
        return false;
    }
    if (next.element != nullptr) {
        int index = next.index;
        // Stopping takes v * v / (2a): speed 10 and acceleration 4 need 12.5. With a front extent
        // of 2, a car more than 14.5 from the end can still be refused.
        float braking = acceleration > 0.0f ? speed * speed / (2.0f * acceleration) : 0.0f;
        if (distance > braking + frontExtent) {
            // A non-zero answer means the path is blocked, so the car gives it up and must get
            // another.
            if (next.element->message(TRAFFIC_MSG_REQUEST_PATH, &index) != 0) {
                next = TrafficPathPosition();
            }
        } else {
            // Too close to stop, the car claims its path whether or not it is blocked.
            next.element->message(TRAFFIC_MSG_CLAIM_PATH, &index);
        }
    }
    if (current.element != nullptr) {
        // Claims on a crossing run out within a few steps, so the element under the car is claimed
        // anew each frame.
        int index = current.index;
        current.element->message(TRAFFIC_MSG_CLAIM_PATH, &index);
    }
    driveObject();
    return true;
}

void TrafficCar::retire() {
    CarContainer* container = CarContainer::current();
    if (list == nullptr) {
        return;
    }
    // The follower's leader pointers must skip this car while ahead and behind still hold its
    // neighbours, before the list lets go of it.
    if (behind != nullptr) {
        if (behind->leader == this) {
            behind->leader = ahead;
        }
        if (behind->previousLeader == this) {
            behind->previousLeader = ahead;
        }
    }
    list->remove(this);
    if (current.element != nullptr) {
        TrafficCarArgument left{this, current.index};
        current.element->message(TRAFFIC_MSG_LEFT, &left);
    }
    next = TrafficPathPosition();
    current = TrafficPathPosition();
    previous = TrafficPathPosition();
    leader = nullptr;
    previousLeader = nullptr;
    if (moving != 0) {
        moving = 0;
        if (traffic_moving_cars() > 0) {
            --traffic_moving_cars();
        }
    }
    object.release();
    carType.release();
    // Handing the car back comes last, as the steps above still use its fields.
    if (container != nullptr) {
        container->freeCar(this);
    }
}

int TrafficCar::identifier() {
    return pooled != 0 ? 0 : sys_token_of(this, TOKEN_TRAFFIC_CAR);
}

TrafficCar* TrafficCar::fromIdentifier(int identifier) {
    return static_cast<TrafficCar*>(sys_token_get(identifier, TOKEN_TRAFFIC_CAR));
}
