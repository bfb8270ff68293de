// The steps of the input tests: the Input natives as the tests call them,
// and Hotkey and Osd objects that only the hotkey table names.
public class Inputs {
    static float getAxis(int device, int control) {
        return Input.getAxis(device, control);
    }

    static String getDeviceName(int device) {
        return Input.getDeviceName(device);
    }

    static void mapAxis(GameRef object, int axis, int device, int control, float inMin,
                        float inMax, float outMin, float outMax) {
        Input.mapAxis(object, axis, device, control, inMin, inMax, outMin, outMax);
    }

    static void setAxisSmooth(GameRef object, int axis, float deadZone, float centreRate,
                              float reverseRate, float followRate) {
        Input.setAxisSmooth(object, axis, deadZone, centreRate, reverseRate, followRate);
    }

    static int activeAxis(int device) {
        return Input.activeAxis(device);
    }

    static String axisName(int device, int control) {
        return Input.axisName(device, control);
    }

    static int lastKey() {
        return Input.lastKey();
    }

    static int createHotkey(int code, int flags, Hotkey hotkey, GameRef target, Osd osd) {
        return Input.createHotkey(code, flags, hotkey, target, osd);
    }

    static void deleteHotkey(int number) {
        Input.deleteHotkey(number);
    }

    static void checkHotkeys(GameRef object, Osd osd) {
        Input.checkHotkeys(object, osd);
    }

    static void flushHotkeys() {
        Input.flushHotkeys();
    }

    // A hotkey whose Hotkey object nothing else holds.
    static int createLoose(int code, int flags, GameRef target) {
        return Input.createHotkey(code, flags, new Hotkey(), target, null);
    }

    // A hotkey of a display that nothing else holds.
    static int createOfLooseOsd(int code, int flags, Hotkey hotkey, GameRef target) {
        return Input.createHotkey(code, flags, hotkey, target, new Osd());
    }

    static void deleteNative(ResourceRef object) {
        object.deleteNative();
    }
}
