#pragma once

#include <cstdint>

class Class;
class Instance;
class Resource;
class ResourceRef;
class TrackedTarget;

// Creation of resources at run time. Every record made here takes a run-time
// id (null when none is left, or when the record cannot be made; the id then
// goes back) and, except the type resources, carries RIF_UNREPRODUCABLE: it
// cannot be read again from a package. A resolving parent handle puts the
// record under its target; otherwise the record is placed by the handle's
// id. A null alias takes the default named at each function. Game thread
// only.

// A game object ("_gameinst", RIF_INSTANCE | RIF_OBJECT) under parent,
// loaded, bound to the game type type designates, with its native instance
// made from params and its script object made by its constructor, registered
// with the world and moved into place in the world tree. A type handle with
// an id that does not designate a TGAME, and a type that gives neither half,
// are fatal errors; an empty parent handle gives null.
Resource* res_create_game_instance(ResourceRef& parent, ResourceRef& type, const char* params,
                                   const char* alias);
// As res_create_game_instance, but object is the script object and no
// constructor runs.
Resource* res_create_game_instance_for_script(ResourceRef& parent, ResourceRef& type,
                                              Instance* object, const char* params,
                                              const char* alias);
// A mesh ("_mesh") under parent, not loaded, whose description is
// "sourcefile NAME" (NUL included); a null name gives no description, so
// the mesh loads empty at detail 1.0 without reading anything.
Resource* res_create_mesh(ResourceRef& parent, const char* sourceFile);
// A texture ("_texture") under parent, not loaded, described by the length
// bytes at description, which the record takes over (sys_alloc'd; freed here
// when no record is made).
Resource* res_create_texture(ResourceRef& parent, void* description, uint32_t length);
// A viewport ("_viewport") placed under the record of parentId (the root
// when none has it), loaded with the five values and registered with the
// render system.
Resource* res_create_viewport(uint32_t parentId, int priority, float left, float top, float width,
                              float height);
// A camera type ("_rendertype_camera", RIF_PARENTCOMPATIBLE), loaded: aspect
// 1 / ratio, aov in degrees, near and far planes given in metres (stored in
// render units, ten to the metre), the level-of-detail factors and the
// occlusion switch; the fog keeps the system fog of its creation.
Resource* res_create_camera_type(ResourceRef& parent, float ratio, float aov, float nearPlane,
                                 float farPlane, float lodBias, float lodAmp, int occlusion);
// A game type ("_gametype", RIF_PARENTCOMPATIBLE), loaded, whose data holds
// scriptClass and no native type.
Resource* res_create_game_type(ResourceRef& parent, Class* scriptClass, const char* alias);
// The physics instance ("_physinst", RIF_INSTANCE) of body (a RigidBody),
// loaded and counted, linked to the body; when the body has a shape its bound
// is a sphere at the body's position with the shape's bounding radius.
// unused is not read.
Resource* res_create_physics_instance(ResourceRef& parent, int unused, TrackedTarget* body,
                                      const char* alias);
// A render instance ("_renderinst", RIF_INSTANCE) of the render type type
// designates, loaded and counted, with boneCount bones "bone00", "bone01", ...
// each attached to its id of boneIds at an identity matrix. Its bound is a
// sphere at the first bone's attachment (its radius from that record's
// bound), and a physics instance there lists it as dependent. An object type
// gives it its level-of-detail factors.
Resource* res_create_render_instance(ResourceRef& parent, ResourceRef& type, const char* alias,
                                     int boneCount, const std::uint32_t* boneIds);
