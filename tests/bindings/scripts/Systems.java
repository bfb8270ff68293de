// Steps of the System, Thread and Math natives not stepped in Natives.
public class Systems {
    static Idler worker;

    static int buildNumber() {
        return System.buildNumber();
    }

    static float currentTime() {
        return System.currentTime();
    }

    static float simTime() {
        return System.simTime();
    }

    static int compileAll(String folder) {
        return System.compileAll(folder);
    }

    static int openLib(String name) {
        return System.openLib(name);
    }

    static void setVideoOptions(int textureSize, float textureDetail, int shadowSize,
                                float shadowDetail, int shadows) {
        System.setVideoOptions(textureSize, textureDetail, shadowSize, shadowDetail, shadows);
    }

    static int numDisplayModes() {
        return System.numDisplayModes();
    }

    static int currDisplayMode() {
        return System.currDisplayMode();
    }

    static String displayModeName(int mode) {
        return System.displayModeName(mode);
    }

    static void forceRendering() {
        System.forceRendering();
    }

    static void printScreen(String name) {
        System.printScreen(name);
    }

    // Every form of analyze, which only takes its argument.
    static void analyze() {
        System.analyze(new Vector3());
        System.analyze(3);
        System.analyze(2.5f);
    }

    static int isActive() {
        worker = new Idler();
        return worker.isActive();
    }

    // Sets the worker's priority, then answers what getPriority reads.
    static int priority(int value) {
        worker.setPriority(value);
        return worker.getPriority();
    }

    static void stopWorker() {
        worker.stop();
    }

    static float random() {
        return Math.random();
    }

    static float sqrt(float value) {
        return Math.sqrt(value);
    }

    static void randomize() {
        Math.randomize();
    }
}

// A thread that is made and never started.
class Idler extends Thread {
    Idler() {}
}
