/*
 * Ties a GL name's life to the device that made it: freeing goes through the owner, and an
 * orphaned object skips it.
 */
#include "host/d3d8/GlObject8.h"

#include "host/d3d8/GlDevice8.h"

GlObject8::GlObject8(GlDevice8* owner, Kind kind, bool managed)
    : owner_(owner), kind_(kind), managed_(managed) {}

GlObject8::~GlObject8() {
    if (owner_ != nullptr) {
        owner_->freeObject(this);
        owner_->forgetObject(this);
    }
}

void GlObject8::freeName() {
    if (owner_ != nullptr && name != 0) {
        owner_->freeObject(this);
    }
    name = 0;
    filled = 0;
}
