#pragma once

#include <cstdint>

class ResourceRef;
struct Vector3;

// The game-side handle operations the player type asks of the objects it
// steers: camera commands, positions and sounds. Each does nothing (or
// answers 0) when its handle does not resolve. Game thread only.

// Sends camera, without sender and at once: "look 0x%x %f,%f,%f 0,0,0 %f"
// with a look-at point, "move 0x%x %f,%f,%f %f[ %f,%f,%f]" with a move-to
// point (and direction), "zoom %f" for a zoom above 0; the target's id is 0
// without one.
void player_command_camera(ResourceRef& camera, ResourceRef* target, const Vector3* lookAt,
                           const Vector3* moveTo, float moveTime, const Vector3* direction,
                           float zoom, float lookTime);
// The object's position: its getInfo 2 when that answers, else the centre of
// its bound (answer 1). 0 when it does not resolve.
int player_get_pos(ResourceRef& object, Vector3* out);
// Plays the sound once at the listener (volume, no position). Result: the
// voice key, or -1 without a sample.
int player_play_sound(ResourceRef& sound, float volume);
// Queues the object for destruction.
void player_destroy(ResourceRef& object);
// A text render instance under parent at position, with its own zeroed
// buffer of size characters, in the font (a text render type), colour and
// style; bound to text. Result: the buffer, or null.
char* player_create_text_buffer(ResourceRef& text, ResourceRef& parent, int size,
                                const Vector3& position, ResourceRef& font, uint32_t colour,
                                int style);
// Shows line in text's own buffer.
void player_print_text(ResourceRef& text, const char* line);
