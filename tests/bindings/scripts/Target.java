// A game object's script half for the GameRef and GameType natives: it
// counts the events it gets and keeps what the last one brought.
public class Target extends GameType {
    static int events;
    static int lastCode;
    static int lastArgument;
    static int fromSender;
    static String lastText;
    static int constructed;
    int made;

    Target(int id) {
        super(id);
        made = id;
        constructed++;
    }

    void handleEvent(GameRef sender, int code, int argument) {
        events++;
        lastCode = code;
        lastArgument = argument;
        fromSender = sender != null ? 1 : 0;
    }

    void handleEvent(GameRef sender, int code, String text) {
        events++;
        lastCode = code;
        lastText = text;
        fromSender = sender != null ? 1 : 0;
    }
}

// A GameType no package type names: its objects are made around it.
class Loose extends GameType {
    Loose() {}
}
