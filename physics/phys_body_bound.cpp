/*
 * Replaces an instance resource's bound with a sphere after calling phys_bounds_changed; the
 * radius is stored in extent.x, where ChildIndex::build reads it.
 */
#include "physics/phys_body_bound.h"

#include "physics/phys_world_tree.h"
#include "resources/InstanceResource.h"
#include "resources/ResourceRef.h"

void phys_set_sphere_bound(ResourceRef& node, const Vector3& centre, float radius) {
    Resource* record = node.getResource();
    if (record == nullptr || record->isInstance() == 0) {
        return;
    }
    Bound& bound = static_cast<InstanceResource*>(record)->bound;
    phys_bounds_changed();
    bound.mode = BOUND_SPHERE;
    bound.center = centre;
    bound.extent.set(radius, 0.0f, 0.0f);
}
