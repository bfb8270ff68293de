#pragma once

#include "resources/ResourceRef.h"
#include "world/types/ObjectType.h"

// The native game type "building": a generic object (the object type's
// descriptor and keywords) whose look can wear a texture of its own.
class BuildingType : public ObjectType {
public:
    // The object's creation, then from "%*f,%*f,%*f,%*f,%*f,%*f,%d" a
    // package-relative texture id t: with a t that resolves, the object's
    // render instance gets a private copy of its render type in which t
    // takes the place of the replaced texture; the shared type stays as it
    // is. A t of 0 or one that does not resolve keeps the shared type.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;

    // The texture a building's own texture replaces; while it designates
    // nothing (no keyword sets it), the render type's first texture.
    ResourceRef texture;
};

// The "building" row's factory of the native type table (parameters as the
// object type's).
GameType* world_make_building_type(const char* parameters, Resource* gameType);
