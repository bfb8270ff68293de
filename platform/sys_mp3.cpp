/*
 * Holds the library interface and its one stream between calls. Starting fills both in order,
 * library first, and returns at the first failure; volume and stop test each pointer, so they work
 * after a partial start.
 */
#include "platform/sys_mp3.h"

#include "host/mp3/Mp3Stream1.h"
#include "platform/sys_path.h"

namespace {

constinit Pelsnd1* audio = nullptr;
constinit Mp3Stream1* stream = nullptr;
// The stream keeps the name it was given.
constinit char stream_path[SYS_PATH_MAX + 1] = {};

} // namespace

void sys_mp3_play(const char* file, DirectSound8* object, DirectSoundBuffer8* primary) {
    audio = ps_get_interface(MP3_AUDIO_VERSION);
    if (audio == nullptr || audio->init(0) != 1) {
        return;
    }
    audio->primaryBuffer = primary;
    audio->directSound = object;
    stream = audio->getStreamInterface(MP3_STREAM_VERSION);
    // The path is written to static storage because the stream goes on using it after this call
    // returns.
    if (stream == nullptr || sys_path_resolve(file, stream_path) != 0) {
        return;
    }
    stream->channels = 2;
    stream->loop = 1;
    stream->fileName = stream_path;
    stream->timerRefill = 1;
    if (stream->initialize() != 0) {
        stream->play();
    }
}

void sys_mp3_set_volume(float volume) {
    if (stream != nullptr) {
        stream->setVolume(volume);
    }
}

void sys_mp3_stop() {
    if (stream != nullptr) {
        // The stream goes before the library that supplied it. Clearing both pointers makes a
        // second stop do nothing.
        stream->kill();
        stream = nullptr;
    }
    if (audio != nullptr) {
        audio->primaryBuffer = nullptr;
        audio->directSound = nullptr;
        audio->shutDown();
        audio = nullptr;
    }
}
