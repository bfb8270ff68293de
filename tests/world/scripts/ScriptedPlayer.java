// A player's script half for the player tests: "device" and "setcontrol"
// reach it, and its methods call the Controller natives, reporting to the
// test what they were given and what the natives answered.
class ScriptedPlayer extends Controller {
    native void report(int value);

    ScriptedPlayer() {}

    void addDeviceMapping(int device) {
        report(device);
    }

    void setcontrol() {
        report(-100);
    }

    void add(int device) {
        report(user_Add(2, device, 200, 0.0f, 1.0f, 0.0f, 1.0f));
    }

    void smooth() {
        report(user_SetAxisSmooth(2, 0.5f, 0.25f, 0.75f, 0.125f));
    }

    void reset() {
        user_Reset();
    }
}
