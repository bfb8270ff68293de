// A game object's script half that keeps the hotkeys it is sent.
public class HotkeyTarget extends GameType {
    static int received;
    static Hotkey last;

    void handleEvent(Hotkey key) {
        received = received + 1;
        last = key;
    }
}
