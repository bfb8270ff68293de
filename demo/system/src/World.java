// The type of the world root, the game object under which "Config",
// "GameInit" and every object made without another parent live.
public class World extends GameType {
    World(int id) {
        super(id);
    }
}
