// The steps of the native tests: each static method is one step that a test
// calls; the statics keep what a later step needs.
public class Natives {
    static Object lock;
    static Thread worker;
    static Thread other;

    static void logTexts() {
        System.log("first line");
        String none = null;
        System.log(none);
        System.log("");
    }

    static float warp(float scale) {
        return System.timeWarp(scale);
    }

    static void turbo(int on) {
        if (on == 1) {
            System.enableTurbo();
        } else {
            System.disableTurbo();
        }
    }

    static void quit() {
        System.exit();
    }

    static int netHost() {
        return System.netHost();
    }

    static int netJoin() {
        return System.netJoin();
    }

    static int netLeave() {
        return System.netLeave();
    }

    static void makeWorker() {
        worker = new Worker("worker ran");
    }

    static void startWorker() {
        worker.start();
        System.log("started");
    }

    static void startNativeRunner() {
        worker = new NativeRunner();
        worker.start();
    }

    static void stopWorker() {
        worker.stop();
    }

    static void startSleeper(float milliseconds) {
        worker = new Sleeper(milliseconds);
        worker.start();
    }

    static void startWaiters() {
        lock = new Object();
        worker = new Waiter(lock, "first woke");
        other = new Waiter(lock, "second woke");
        worker.start();
        other.start();
    }

    static void notifyOne() {
        lock.notify();
    }

    static void notifyEvery() {
        lock.notifyAll();
    }

    // Drops the only reference to a new Keeper (pinned first when pin is 1,
    // unpinned again when unpin is 1), collects and runs the finalizers.
    // Result: the Keepers finalized so far.
    static int dropKeeper(int pin, int unpin) {
        Keeper kept = new Keeper();
        if (pin == 1) {
            kept.disableGC();
        }
        if (unpin == 1) {
            kept.enableGC();
        }
        kept = null;
        System.gc();
        System.runFinalization();
        return Keeper.finalized;
    }

    static void finalizeText() {
        String text = "shared";
        text.finalize();
    }

    static void logFinalized() {
        String text = "gone";
        text.finalize();
        System.log(text);
    }
}

class Worker extends Thread {
    String text;

    Worker(String line) {
        text = line;
    }

    void run() {
        System.log(text);
    }
}

// Its run is a native the test registers.
class NativeRunner extends Thread {
    native void run();
}

class Sleeper extends Thread {
    float milliseconds;

    Sleeper(float time) {
        milliseconds = time;
    }

    void run() {
        System.log("asleep");
        Thread.sleep(milliseconds);
        System.log("awake");
    }
}

class Waiter extends Thread {
    Object monitor;
    String text;

    Waiter(Object on, String line) {
        monitor = on;
        text = line;
    }

    void run() {
        monitor.wait();
        System.log(text);
    }
}

class Keeper {
    static int finalized;

    void finalize() {
        finalized = finalized + 1;
    }
}
