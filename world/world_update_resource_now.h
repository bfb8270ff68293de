#pragma once

class ResourceRef;

// Updates handle's target at detail 1.0 through the resource engine's update
// entry with no queuing asked for, so a game object is updated inside the
// call; the handle is resolved without a load request, and one that resolves
// to nothing does nothing. Game thread only.
void world_update_resource_now(ResourceRef& handle);
