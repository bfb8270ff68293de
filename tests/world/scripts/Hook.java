// The game type of an inventory item's hook: a plain holder of the item it
// carries, with nothing of its own to do.
class Hook extends GameType {
    Hook(int id) {
    }
}
