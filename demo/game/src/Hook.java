// The game type of an inventory item's hook: it only holds the item it
// carries.
public class Hook extends GameType {
    Hook(int id) {
        super(id);
    }
}
