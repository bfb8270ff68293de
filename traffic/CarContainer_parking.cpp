// The pool of parked car objects, one bucket chain per car type.
#include "traffic/CarContainer.h"
#include "traffic/traffic_car_object.h"

#include "world/GameWorld.h"

namespace {

// Keeps the low ten bits, so types 1 and 1025 share bucket 1 and each entry has to carry its full
// type id.
constexpr unsigned kBucketMask = 0x3ff;
// Parked objects wait here, out of every view.
constexpr float kParkedHeight = -10000.0f;

} // namespace

// The first object of a bucket lives in the bucket itself and later ones in linked entries behind
// it. An empty head slot therefore means an empty chain, which takeParkedObject and tellParked
// rely on.
void CarContainer::parkCarObject(std::uint32_t typeId, ResourceRef& object) {
    ResourceRef* slot = parkedSlots.take();
    if (slot == nullptr) {
        return;
    }
    slot->assign(object);
    traffic_tell_driver(*slot, idleDriver);
    traffic_recreate(*slot, Vector3{0.0f, kParkedHeight, 0.0f}, 0.0f, 0.0f, 0.0f);
    slot->setParent(instance);
    ParkedEntry& bucket = buckets[typeId & kBucketMask];
    if (bucket.slot == nullptr) {
        bucket.typeId = typeId;
        bucket.slot = slot;
        bucket.next = nullptr;
        return;
    }
    ParkedEntry* entry = parkedEntries.take();
    if (entry == nullptr) {
        // Without an entry to hold it the slot would be lost to the pool, so it is emptied and
        // given back.
        slot->release();
        parkedSlots.give(slot);
        return;
    }
    entry->typeId = typeId;
    entry->slot = slot;
    entry->next = bucket.next;
    bucket.next = entry;
}

// Loops until it finds a live object of the type or runs out: matching entries whose resource is
// gone are taken off and recycled on the way.
bool CarContainer::takeParkedObject(std::uint32_t typeId, ResourceRef& out) {
    ParkedEntry& bucket = buckets[typeId & kBucketMask];
    for (;;) {
        ResourceRef* slot = nullptr;
        if (bucket.slot != nullptr && bucket.typeId == typeId) {
            slot = bucket.slot;
            if (ParkedEntry* following = bucket.next) {
                // The next entry moves up into the bucket to keep the head filled, and is copied
                // before its record is given back.
                bucket = *following;
                parkedEntries.give(following);
            } else {
                bucket.slot = nullptr;
            }
        } else if (bucket.slot != nullptr) {
            for (ParkedEntry** at = &bucket.next; *at != nullptr; at = &(*at)->next) {
                if ((*at)->typeId == typeId) {
                    ParkedEntry* found = *at;
                    slot = found->slot;
                    *at = found->next;
                    parkedEntries.give(found);
                    break;
                }
            }
        }
        if (slot == nullptr) {
            return false;
        }
        bool alive = slot->getResource() != nullptr;
        if (alive) {
            out.assign(*slot);
        }
        slot->release();
        parkedSlots.give(slot);
        if (alive) {
            return true;
        }
    }
}

// Telling and releasing are separate passes, so every slot still holds its object while drivers
// are told and destruction is queued.
void CarContainer::tellParked(TrafficCar* driver, bool destroy) {
    auto tell = [&](ResourceRef* slot) {
        if (slot->getResource() == nullptr) {
            return;
        }
        traffic_tell_driver(*slot, driver);
        if (destroy) {
            world_game.queueDestroy(*slot);
        }
    };
    for (ParkedEntry& bucket : buckets) {
        if (bucket.slot == nullptr) {
            continue;
        }
        tell(bucket.slot);
        for (ParkedEntry* e = bucket.next; e != nullptr; e = e->next) {
            tell(e->slot);
        }
    }
    if (!destroy) {
        return;
    }
    for (ParkedEntry& bucket : buckets) {
        if (bucket.slot != nullptr) {
            bucket.slot->release();
        }
        for (ParkedEntry* e = bucket.next; e != nullptr; e = e->next) {
            e->slot->release();
        }
        bucket = ParkedEntry();
    }
    parkedSlots.empty();
    parkedEntries.empty();
}
