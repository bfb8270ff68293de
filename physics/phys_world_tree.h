#pragma once

#include <cstdint>

class Resource;
class ResourceRef;
class RigidBody;
class T_List;

// Upkeep of the resource tree as the broad phase: the boxes of moving bodies'
// physics instances, the boxes of their objects, and the objects' places in
// the world tree. Only resources on the active-collision list are visited.
// Game thread only.

// The active-collision list: RefNodes of the resources whose bodies moved,
// each on it at most once (RIF_UPDATECOLLISION). The collision detection pass
// takes them off.
T_List& phys_active_collision_list();

// The box of the body's boundsNode becomes the body's sweep through the step
// (both states, widened by the shape's bounding radius), and the instance is
// updated at once.
void phys_update_body_bounds(RigidBody* body);
// Puts the resource the handle designates on the active-collision list
// unless it is on it already.
void phys_set_active_collision(ResourceRef& handle);
// The upkeep over the active-collision list: every listed resource's game
// instance children, then the resource itself, are refitted and relocated.
// Emptied handles leave the list, so do RIF_NOCOLLISION resources.
void phys_update_world_tree();
// The upkeep of one node after its game instance children; its flags.
uint32_t phys_update_subtree(Resource* record);
// The record's bound becomes the box around its physics instance children
// whose bounds are finite; without such children it stays.
void phys_refit_tree_bounds(Resource* record);
// One move of the record through the world tree: up to the first ancestor
// holding its bound (never above a RIF_WORLDTREEROOT or RIF_OBJECT node),
// then down into the first grouping sibling before it that holds it. A moved
// package record takes a run-time id. 1 when it moved, else 0; a "#INF"
// record never moves.
int phys_relocate_in_tree(Resource* record);
// A count that moves whenever physics writes the bound of a tree instance
// (a body's box, a refit, a sphere bound): indexes of a node's children
// compare it to see that the boxes they hold are still the children's.
uint32_t phys_bounds_epoch();
void phys_bounds_changed();
// Whether the collision pass must test the record: it collides, its bound
// is not huge, and one of its physics instances holds a body that is awake
// and no effect.
bool phys_subtree_needs_collision(Resource* record);
