#pragma once

class ResourceRef;

// Text events posted from inside updates that must not run a handler (the
// animation update of a render instance), delivered later by
// world_deliver_posted_events in the order posted; the texts are copied.
// Game thread only.
void world_post_text_event(const ResourceRef& target, int code, const char* text);
// Delivers every posted event (sendTextEvent without a sender; a target
// that is gone gets nothing), the ones posted meanwhile included. Run by
// GameWorld::flushQueues before it drains the queues.
void world_deliver_posted_events();
// Forgets every posted event undelivered.
void world_drop_posted_events();
