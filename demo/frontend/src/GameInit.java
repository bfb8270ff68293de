// The first game object of a run: the demo game (Demo.java) with its
// settings as they are.
public class GameInit extends Demo {
    GameInit(int id) {
        super(id);
    }
}
