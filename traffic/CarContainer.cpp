#include "traffic/CarContainer.h"

#include "platform/sys_memory.h"

namespace {

CarContainer* current_container = nullptr;

} // namespace

CarContainer::CarContainer() {
    makeCurrent();
}

CarContainer::~CarContainer() {
    resetNetwork();
    if (current_container == this) {
        current_container = nullptr;
    }
}

CarContainer* CarContainer::current() {
    return current_container;
}

void CarContainer::makeCurrent() {
    current_container = this;
}

void CarContainer::resetNetwork() {
    crossings.reset(1);
    lightCrossings.reset(1);
    roads.reset(1);
    tracks.reset(1);
    sys_free(flagBytes);
    flagBytes = nullptr;
    flagByteCount = 0;
    networkId = 0;
}
