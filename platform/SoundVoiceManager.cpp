/*
 * Decides which requested sounds get a voice. Between updates, request and cancel edit a fixed
 * table of records; update then ranks them by distance, drops what does not fit, starts or
 * refreshes the rest and submits the commit job. The state of a record links these steps: a
 * renewed record falls back to playing, and one found still playing at the next update has lapsed
 * unless its flags make it persist.
 */
#include "platform/SoundVoiceManager.h"

#include "platform/SoundCommitJob.h"
#include "platform/sys_sound_device.h"
#include "platform/sys_sound_sample.h"

#include <algorithm>

constinit SoundVoiceManager sys_voice_manager;

namespace {

constexpr int STATE_FREE = 0;
constexpr int STATE_START = 1;
constexpr int STATE_PLAYING = 2;
constexpr int STATE_RENEWED = 3;

} // namespace

void SoundVoiceManager::freeRecord(SoundRequest& record) {
    record.state = STATE_FREE;
    record.slot = 0;
    // Four times the farthest accepted squared distance, so free records sort behind live ones.
    // Key and owner stay behind, which is why searches test the state first.
    record.distance = FREE_DISTANCE;
}

void SoundVoiceManager::init() {
    listenerIndex = sys_sound_take_listener();
    for (int i = 0; i < REQUESTS; ++i) {
        freeRecord(requests[i]);
        order[i] = i;
    }
}

int SoundVoiceManager::request(int slot, std::uint32_t key, const void* owner,
                               const VoiceParams& params) {
    // Squared, like the limit: offsets of 60, 80 and 0 units give 3600 + 6400 = 10000, which is
    // still accepted.
    float d = 0.0f;
    for (int i = 0; i < 3; ++i) {
        float delta = params.position[i] - listenerRecord.position[i];
        d += delta * delta;
    }
    // Not a number counts as too far, so that the sort sees none.
    if (!(d <= FARTHEST)) {
        return -1;
    }
    SoundRequest* chosen = nullptr;
    // Key 0 takes a new record on each call, so the same one-shot can overlap itself.
    if (key == 0) {
        for (SoundRequest& record : requests) {
            if (record.state == STATE_FREE) {
                chosen = &record;
                break;
            }
        }
        if (chosen == nullptr) {
            return -1;
        }
        *chosen = SoundRequest{STATE_START, slot, 0, owner, chosen->voice, d, params};
        return 0;
    }
    SoundRequest* freeRecord = nullptr;
    for (SoundRequest& record : requests) {
        if (record.state != STATE_FREE && record.owner == owner && record.key == key) {
            chosen = &record;
            break;
        }
        // Remembered while the search goes on, because a matching record may still follow.
        if (record.state == STATE_FREE) {
            freeRecord = &record;
        }
    }
    if (chosen != nullptr) {
        // A record waiting to start has no voice yet. Marking it renewed would make update pass on
        // a leftover handle instead of starting the sound.
        if (chosen->state != STATE_START) {
            chosen->state = STATE_RENEWED;
        }
    } else {
        if (freeRecord == nullptr) {
            return -1;
        }
        chosen = freeRecord;
        chosen->state = STATE_START;
        chosen->slot = slot;
        chosen->key = key;
        chosen->owner = owner;
    }
    chosen->distance = d;
    chosen->params = params;
    return 0;
}

int SoundVoiceManager::cancel(std::uint32_t key, const void* owner) {
    for (SoundRequest& record : requests) {
        if (record.state != STATE_FREE && record.owner == owner && record.key == key) {
            if (record.state != STATE_START) {
                sys_sound_stop(record.voice);
            }
            freeRecord(record);
            return 0;
        }
    }
    return -1;
}

// Later requests measure from this position; distances already stored are not recomputed.
void SoundVoiceManager::setListener(const float values[12]) {
    for (int i = 0; i < 3; ++i) {
        listenerRecord.position[i] = values[i];
        listenerRecord.velocity[i] = values[3 + i];
        listenerRecord.front[i] = values[6 + i];
        listenerRecord.top[i] = values[9 + i];
    }
    sys_sound_set_listener(listenerIndex, listenerRecord);
}

void SoundVoiceManager::update() {
    const int budget = sys_sound_voice_budget();
    // Indices are sorted rather than records, so each record keeps its place in the table.
    std::sort(order, order + REQUESTS,
              [this](int a, int b) { return requests[a].distance < requests[b].distance; });
    int granted[SYS_SOUND_SLOTS] = {};

    // The first pass grants voices from the nearest outwards: with a budget of 2 and live records
    // at 9, 25 and 100, the last is dropped. Its stops all come before the second pass asks for
    // new voices.
    int kept = 0;
    for (int index : order) {
        SoundRequest& record = requests[index];
        if (record.state == STATE_FREE) {
            continue;
        }
        // Guards the index into granted; a request for a slot outside the table is dropped.
        bool inTable = record.slot >= 0 && record.slot < SYS_SOUND_SLOTS;
        if (inTable && kept < budget && granted[record.slot] < sys_sound_voice_count(record.slot)) {
            ++granted[record.slot];
            ++kept;
            continue;
        }
        if (record.state != STATE_START) {
            sys_sound_stop(record.voice);
        }
        freeRecord(record);
    }

    for (int index : order) {
        SoundRequest& record = requests[index];
        if (record.state == STATE_START) {
            int handle = sys_sound_play(record.slot, record.params);
            if (handle >= 0) {
                record.voice = handle;
                // From here the owner must renew before the next update, or the record reaches the
                // lapse branch below.
                record.state = STATE_PLAYING;
            } else {
                // A failed start is not retried; the owner has to ask again.
                freeRecord(record);
            }
        } else if (record.state == STATE_RENEWED) {
            sys_sound_update(record.voice, record.params);
            record.state = STATE_PLAYING;
        } else if (record.state == STATE_PLAYING) {
            if ((record.params.flags & SYS_VOICE_PERSIST) != 0) {
                // Keeps its record and competes again in the next update with its last stored
                // distance.
                continue;
            }
            // A one-shot plays on to its end without a record.
            if ((record.params.flags & SYS_VOICE_LOOP) != 0) {
                sys_sound_stop(record.voice);
            }
            freeRecord(record);
        }
    }
    // Submitted after both passes, so the commit follows this frame's starts and updates.
    Job::submit(new SoundCommitJob(listenerIndex));
}
