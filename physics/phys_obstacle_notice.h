#pragma once

class Resource;
class ResourceRef;

// The obstacle notices of the collision pass to the traffic manager, for one
// listed object at a time. Game thread only.

// Starts the notices of object's walk. While traffic runs and object is a game
// instance answering getInfo 62 non-zero, the manager forgets its contacts;
// when it also tells its position (getInfo 2, and its velocity by getInfo 3 or
// zero), the nodes its walk meets are reported until phys_obstacle_end.
void phys_obstacle_begin(Resource* object);
// The walk met node, a loaded game instance overlapping the object's box; a
// handle to it is made only while notices are reported.
void phys_obstacle_meet(Resource* node);
// Ends the notices of the walk.
void phys_obstacle_end();
