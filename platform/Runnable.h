#pragma once

// The base of every object that owns a worker thread (the job queue, the
// network's receive and send threads): the thread calls step again and again
// until it is asked to stop. The base step does nothing.
class Runnable {
public:
    virtual void step() {}
    virtual ~Runnable() = default;
};
