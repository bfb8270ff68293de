#pragma once

class ResourceRef;
struct Vector3;

// When node resolves to an instance resource: its bound becomes the sphere of
// radius about centre. Any other handle is left alone.
void phys_set_sphere_bound(ResourceRef& node, const Vector3& centre, float radius);
