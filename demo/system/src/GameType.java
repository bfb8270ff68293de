// The script half of a game object. The world asks a game object's script
// getInfo(code) when it registers the object (8 joins the control pass, 9
// the drive pass, 28 the animate pass) and calls the passes and events by
// name; this base answers 0 and does nothing, so a type overrides only what
// it uses. A game object's script half is made with its constructor of one
// int, the object's resource id, which binds the handle to the object.
public class GameType extends ResourceRef {
    GameType() {}

    GameType(int id) {
        set(id);
    }

    int getInfo(int code) {
        return 0;
    }

    void control(float dt) {}

    void drive() {}

    void animate() {}

    void update() {}

    void reCreate() {}

    void handleEvent(GameRef sender, int code, String text) {}

    void handleEvent(GameRef sender, int code, int argument) {}

    native void remNotification(GameRef target, int code);
    native void addNotification(GameRef target, int code, int mask, String method);
    native void addNotification(GameRef target, int code, int mask, String method, String text);
    native void addTimer(float seconds, int code);
    native void removeAllTimers();
    native void setEventMask(int mask);
    native void clearEventMask(int mask);
    native void registerCallback(int kind);
    native void unregisterCallback(int kind);
    native void createNativeInstance(ResourceRef parent, int type, String params, String alias);
}
