#pragma once

// Weak links that their target clears when it dies. A record that can be
// pointed at this way derives from TrackedTarget, which holds the head of its
// referrer list and the referrer count; every TrackedPtr aimed at it is in that
// singly linked list through its next field. The target's destruction clears
// every pointer still registered, so no TrackedPtr outlives its target's
// address. Not safe for concurrent use; target and pointers belong to one thread.

class TrackedPtr;

class TrackedTarget {
public:
    TrackedTarget() = default;
    // Clears every pointer still registered with this target.
    ~TrackedTarget();
    TrackedTarget(const TrackedTarget&) = delete;
    TrackedTarget& operator=(const TrackedTarget&) = delete;

    TrackedPtr* firstReferrer() const { return first; }
    int referrerCount() const { return count; }

private:
    friend class TrackedPtr;
    TrackedPtr* first = nullptr;
    int count = 0;
};

class TrackedPtr {
public:
    TrackedPtr() = default;
    // Releases the pointer.
    ~TrackedPtr();
    TrackedPtr(const TrackedPtr&) = delete;
    TrackedPtr& operator=(const TrackedPtr&) = delete;

    // Takes the pointer off its current target (when it has one) and, with a
    // target, registers it at the front of that target's list; with null it
    // stays clear. Result: the new target.
    TrackedTarget* moveTo(TrackedTarget* target);
    // Takes the pointer off its target's list and clears it; a clear pointer
    // stays unchanged.
    void release();
    // Clears target and next of every pointer registered with target and
    // brings its count to 0.
    static void clearAll(TrackedTarget& target);

    TrackedTarget* target() const { return aim; }
    // The target as the derived record type it was registered as.
    template <class T>
    T* get() const {
        return static_cast<T*>(aim);
    }
    // The next pointer registered with the same target.
    TrackedPtr* next() const { return following; }

private:
    TrackedTarget* aim = nullptr;
    TrackedPtr* following = nullptr;
};
