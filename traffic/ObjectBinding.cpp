#include "traffic/ObjectBinding.h"

void ObjectBinding::refresh() {}

int ObjectBinding::kind() const {
    return TRAFFIC_KIND_NONE;
}
