#pragma once

#include "resources/ResourceRef.h"

// to designates what from designates, and keeps from's id when that is not
// found now (a package record not read yet is looked up at first use).
inline void res_copy_handle(ResourceRef& to, const ResourceRef& from) {
    to.assign(from);
    if (to.id() == 0 && from.id() != 0) {
        to.setId(from.id());
    }
}
