#pragma once

// The renderer's entries of the resource engine's upward calls
// (res_services): its vertex and texture-byte counts, the registration of a
// loading viewport resource, the deletion of a viewport resource's objects,
// the system fog, the viewports and camera views that screen picking walks,
// and the mesh and texture objects of the mesh and texture resources.
// RenderSystem::startup fills them, shutdown empties them again
// (the other entries are left as they are).
void rnd_install_resource_services();
// The mesh and texture entries alone (meshes and textures need no device to
// be made: the fuzz targets read files without one).
void rnd_install_object_services();
void rnd_remove_resource_services();
// The skeleton, pose, skeleton-instance, clip, IK, emitter and pose-cache
// entries alone (part of the object entries above).
void rnd_install_animation_services();
void rnd_remove_animation_services();

// The animation binding cache's two entries (create and free), which must be
// in place before ResourceEngine::init, so before the render system starts:
// the game main fills them with the world's early entries and empties them
// after ResourceEngine::deinit.
void rnd_install_binding_cache_services();
void rnd_remove_binding_cache_services();
