// Input devices, axis bindings and hotkeys: all static natives.
public class Input {
    static native float getAxis(int device, int control);
    static native String getDeviceName(int device);
    static native void mapAxis(GameRef object, int axis, int device, int control, float inMin,
                               float inMax, float outMin, float outMax);
    static native void setAxisSmooth(GameRef object, int axis, float deadZone, float centreRate,
                                     float reverseRate, float followRate);
    static native int activeAxis(int device);
    static native String axisName(int device, int control);
    static native int lastKey();
    static native int createHotkey(int code, int flags, Hotkey hotkey, GameRef target, Osd osd);
    static native void deleteHotkey(int number);
    static native void checkHotkeys(GameRef object, Osd osd);
    static native void flushHotkeys();
}
