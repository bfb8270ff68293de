// A symbol on the navigator's map: it follows a mover (a dynamic marker) or
// stands at a fixed position.
public class Marker extends Object {
    RenderRef symbol;
    GameRef mover;
    Vector3 pos;

    Marker() {}
}
