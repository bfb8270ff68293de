#pragma once

// The playlist of one folder tree of music files: every file below the
// folder is a track, whatever it holds (the player skips what it cannot
// play). One set plays at a time through the music player (sys_music.h);
// its volume below 0.01 means off. Game thread only.
class MusicSet {
public:
    // Collects every file below the folder (no tracks when it is missing);
    // volume 1.0, current track 0.
    explicit MusicSet(const char* folder);
    // Stops the music and frees the track list.
    ~MusicSet();
    MusicSet(const MusicSet&) = delete;
    MusicSet& operator=(const MusicSet&) = delete;

    // Starts a random track. Result: its index; -1 without tracks or with
    // the volume off.
    int play();
    // Stop, step to the following (past the last: 0) or preceding (below 0:
    // the last) track and start it as play does, without the random choice.
    // Result: the new index. Without tracks nothing starts and the index
    // stays.
    int next();
    int prev();
    // Stops the music. Result: the current index.
    int stop();
    // Sets the volume: at 0.01 or more the music's volume follows, starting a
    // random track first when the set was off; below it the set is off and
    // the music stops. Result: the previous volume.
    float setVolume(float volume);

    // The path of track i (0 to count - 1), or null.
    const char* track(int i) const;

    float volume = 1.0f;
    int current = 0;
    int count = 0;
    char* tracks = nullptr; // the paths, each followed by a 0 byte; owned
    int bytes = 0;          // the size of the track list

private:
    int start();
};
