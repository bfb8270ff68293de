// The script half of a player object: its natives edit the player's axis
// map. A "device" command reaches addDeviceMapping(device) and "setcontrol"
// reaches setcontrol(); this base does nothing in either.
public class Controller extends GameType {
    Controller() {}

    // Binds control of device to axis, mapping the input range onto the
    // output range. Result: the binding's number 1..128, 0 when the map is
    // full or the player is gone, -1 for a negative device or control.
    native int user_Add(int axis, int device, int control, float inMin, float inMax, float outMin,
                        float outMax);
    // The axis's dead zone and its centre, reverse and follow rates. Result 1.
    native int user_SetAxisSmooth(int axis, float deadZone, float centreRate, float reverseRate,
                                  float followRate);
    // Removes every binding and smoothing.
    native void user_Reset();

    void addDeviceMapping(int device) {}

    void setcontrol() {}
}
