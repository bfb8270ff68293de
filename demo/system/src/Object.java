// The root of every script class. It declares no fields at all: each class
// copies its ancestors' statics, and Native's "ptr" must stay at position 0.
public class Object {
    Object() {}

    // Called once on every object the collector frees.
    void finalize() {}

    native void wait();
    native void notify();
    native void notifyAll();
    native void disableGC();
    native void enableGC();
    native String toString();
}
