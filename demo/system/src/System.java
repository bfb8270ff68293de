// The engine's services for scripts: all static natives.
public class System {
    static native void exit();
    static native void log(String text);
    static native int gc();
    static native int runFinalization();
    static native void analyze(Object value);
    static native void analyze(int value);
    static native void analyze(float value);
    static native void arraycopy(Object source, int from, Object target, int to, int count);
    static native float currentTime();
    static native float simTime();
    static native float timeWarp(float scale);
    static native int openLib(String name);
    static native void forceRendering();
    static native void printScreen(String name);
    static native int numDisplayModes();
    static native int currDisplayMode();
    static native String displayModeName(int mode);
    static native void setVideoOptions(int textureSize, float textureDetail, int shadowSize,
                                       float shadowDetail, int shadows);
    static native int compileAll(String folder);
    static native int buildNumber();
    static native void enableTurbo();
    static native void disableTurbo();
    static native int netHost();
    static native int netJoin();
    static native int netLeave();
}
