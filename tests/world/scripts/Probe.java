// A script game object that reports every call the world makes to it: the
// method's name, then each argument, through natives the tests register.
class Probe {
    native void enter(String method);
    native void argInt(int value);
    native void argFloat(float value);
    native void argObject(Object value);
    // The test's answer to getInfo(code).
    native int answer(int code);

    void update() {
        enter("update");
    }
    void reCreate() {
        enter("reCreate");
    }
    void control(float dt) {
        enter("control");
        argFloat(dt);
    }
    void drive() {
        enter("drive");
    }
    void animate() {
        enter("animate");
    }
    int getInfo(int code) {
        enter("getInfo");
        argInt(code);
        return answer(code);
    }
    void all(int number, float real, Object object, Object none) {
        enter("all");
        argInt(number);
        argFloat(real);
        argObject(object);
        argObject(none);
    }
    // Timers carry an int, every other event a text; the int form comes
    // first, since an int would pass for a String.
    void handleEvent(GameRef sender, int code, int argument) {
        timer("handleEvent", sender, code, argument);
    }
    void handleEvent(GameRef sender, int code, String text) {
        event("handleEvent", sender, code, text);
    }
    void handleEvent(Hotkey key) {
        enter("handleEvent");
        argObject(key);
    }
    void onCommand(GameRef sender, int code, String text) {
        event("onCommand", sender, code, text);
    }
    // A timer method whose name is as long as a timer keeps.
    void mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm(GameRef sender, int code, int argument) {
        timer("mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", sender, code, argument);
    }

    void timer(String method, GameRef sender, int code, int argument) {
        enter(method);
        argObject(sender);
        argInt(code);
        argInt(argument);
    }
    void event(String method, GameRef sender, int code, String text) {
        enter(method);
        argObject(sender);
        argInt(code);
        argObject(text);
    }
}
