/*
 * Passes each call the world makes on a face to the binding that owns it, so a binding changes the
 * answers by overriding its own virtuals. Without overrides, refresh does nothing and the kind is
 * TRAFFIC_KIND_NONE.
 */
#include "traffic/ObjectBinding.h"

void ObjectBinding::refresh() {}

int ObjectBinding::kind() const {
    return TRAFFIC_KIND_NONE;
}

void ObjectBindingFace::detach() {
    owner->detachObject();
}

void ObjectBindingFace::update() {
    owner->refresh();
}

int ObjectBindingFace::kind() const {
    return owner->kind();
}

int ObjectBindingFace::currentPhase() const {
    return owner->facePhase();
}

float ObjectBindingFace::allStopTime() const {
    return owner->faceAllStop();
}

int ObjectBindingFace::lampCount() const {
    return owner->faceLampCount();
}

bool ObjectBindingFace::lamp(int index, WorldTrafficLamp* out) const {
    return owner->faceLamp(index, out);
}
