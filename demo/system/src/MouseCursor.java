// The mouse cursor: the cursor game object it follows.
public class MouseCursor extends Object {
    GameRef cursor;

    MouseCursor() {}

    native Vector3 getPickedPos();
    native Vector3 getPos();
}
