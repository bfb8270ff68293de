// A cooperative script thread; "ptr" holds the machine's thread.
public class Thread extends Native {
    // What the thread runs; subclasses override it.
    void run() {}

    native void start();
    native void stop();
    native int isActive();
    native int getPriority();
    native void setPriority(int priority);
    static native void sleep(float milliseconds);
}
