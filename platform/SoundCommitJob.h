#pragma once

#include "platform/Job.h"

// Commits the frame's deferred 3-D sound settings (sys_sound_commit) on the
// job worker, then deletes itself. Submitted once a frame by the voice
// manager's update.
class SoundCommitJob : public Job {
public:
    explicit SoundCommitJob(int listener) : listenerId(listener) {}
    void run() override;

private:
    int listenerId;
};
