/*
 * Runs the commit and then frees the job, so it must be created with new.
 */
#include "platform/SoundCommitJob.h"

#include "platform/sys_sound_device.h"

void SoundCommitJob::run() {
    sys_sound_commit(listenerId);
    delete this;
}
