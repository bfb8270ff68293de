// Sleeps and waits where nothing could wake it: on the temporary threads of
// a script call, a constructor and a finalizer, each of which must run to
// its end before its caller goes on.
class Sleeper {
    int made;
    int finalized;

    Sleeper(int id) {
        Thread.sleep(20.0f);
        wait();
        made = id;
    }
    int nap(float milliseconds) {
        return inner(milliseconds) + 1;
    }
    int inner(float milliseconds) {
        Thread.sleep(milliseconds);
        wait();
        return 41;
    }
    void finalize() {
        Thread.sleep(20.0f);
        wait();
        finalized = 1;
    }
}
