#pragma once

#include "platform/Vector3.h"

class PlayerInstance;

// The debug statistics overlay of a local player: up to four lines of engine
// statistics on top of the display object of what it controls, chosen by
// the bytes of its display selectors (line 1 the lowest byte, 0 no line).
// Game thread only.

// What a selector does to its line.
enum PlayerLineResult {
    PLAYER_LINE_NONE = -1, // no statistic: the line's text object goes
    PLAYER_LINE_KEEP = 0,  // nothing to show now: the text stays as it is
    PLAYER_LINE_TEXT = 1,  // text holds the new line
};

// Size of each line's text buffer.
constexpr int PLAYER_LINE_SIZE = 512;

// The acceleration line's previous sample, shared by every player.
struct PlayerAcceleration {
    Vector3 velocity = {0.0f, 0.0f, 0.0f};
    float time = 0.0f;
};
extern PlayerAcceleration player_acceleration;

// Formats selector's statistic into text (size bytes). Counters that the
// line shows and resets (the occlusion, computer-driver and collision
// counters) are reset here.
int player_format_statistic(PlayerInstance* player, int selector, char* text, int size);
// Draws the player's lines under its display object, then sets the physics
// world's steps since the last frame back to 0.
void player_draw_overlay(PlayerInstance* player);
// Destroys every overlay text the player holds.
void player_clear_overlay(PlayerInstance* player);
