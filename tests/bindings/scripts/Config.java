// The settings the natives read, for the tests that bind the world's Config
// object to one of these.
public class Config extends GameType {
    int ground_precache;

    Config(int id) {
        super(id);
    }
}
