// Events between two given objects.
public class Game {
    static native void queueEvent(ResourceRef target, ResourceRef sender, int code, String text);
}
