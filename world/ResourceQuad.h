#pragma once

#include "resources/ResourceRef.h"

// The four handles of a surface or an object type's collision material, in
// this order: the sound of a hit, a handle kept for the layout (no type uses
// it), the effect drawn at an impact (a splash render type) and the sound of
// a collision. Types use the ones their descriptors set. Game thread only.
struct ResourceQuad {
    ResourceRef hitSound;
    ResourceRef spare;
    ResourceRef impactEffect;
    ResourceRef collisionSound;
};
