#pragma once

// The three volume channels, factors from 0.0 up: effects scales every sound
// effect that game code requests (script effects and the object types' own
// sounds), music is the music volume, car scales the car's own sounds in its
// animate pass. 1.0 until a script sets them through the Sound natives, which
// also put them back to 1.0 when the bindings are installed. Game thread only.
enum WorldVolumeChannel {
    WORLD_VOLUME_EFFECTS = 0,
    WORLD_VOLUME_MUSIC = 1,
    WORLD_VOLUME_CAR = 2,
    WORLD_VOLUME_CHANNELS = 3,
};

extern float world_volume[WORLD_VOLUME_CHANNELS];
