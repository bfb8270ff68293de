/*
 * Keeps the container's timed track events in a binary heap stored in one array, where the
 * children of entry i are at 2i + 1 and 2i + 2. Scheduling adds an entry from the bottom, and the
 * run step takes entries from the top while they are due before the clock.
 */
#include "traffic/CarContainer.h"

#include "platform/sys_memory.h"

#include <climits>

int CarContainer::scheduleEvent(float delay, TrafficTrack* track) {
    if (eventCount == eventCapacity) {
        // The limit keeps the byte size of the grown table within an int. If growing fails, the
        // old table and count stay as they were.
        if (eventCapacity > INT_MAX / int(sizeof(TrafficEvent)) - kEventGrowth) {
            return -1;
        }
        int grown = eventCapacity + kEventGrowth;
        void* table = sys_realloc(events, grown * int(sizeof(TrafficEvent)));
        if (table == nullptr) {
            return -1;
        }
        events = static_cast<TrafficEvent*>(table);
        eventCapacity = grown;
    }
    TrafficEvent added{clock + delay, track};
    int at = eventCount++;
    while (at > 0) {
        int parent = (at - 1) / 2;
        if (!(added.due < events[parent].due)) {
            break;
        }
        events[at] = events[parent];
        at = parent;
    }
    events[at] = added;
    ++track->scheduledCount;
    return 0;
}

void CarContainer::popEvent() {
    // Needs at least one event. The last entry fills the gap at the top and sinks below earlier
    // children.
    TrafficEvent moved = events[--eventCount];
    int at = 0;
    for (;;) {
        int child = 2 * at + 1;
        if (child >= eventCount) {
            break;
        }
        if (child + 1 < eventCount && events[child + 1].due < events[child].due) {
            ++child;
        }
        if (!(events[child].due < moved.due)) {
            break;
        }
        events[at] = events[child];
        at = child;
    }
    if (eventCount > 0) {
        events[at] = moved;
    }
}

void CarContainer::runDueEvents() {
    // An event runs after it has left the heap, so what it schedules is
    // ordered among the rest.
    while (eventCount > 0 && events[0].due < clock) {
        TrafficTrack* track = events[0].track;
        popEvent();
        track->runEvent();
    }
}
