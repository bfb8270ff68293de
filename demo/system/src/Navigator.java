// The navigator map: its camera and viewport, the map's scroll and the
// markers it shows.
public class Navigator extends Object {
    RenderRef cam;
    Viewport vp;
    float offsetX;
    float offsetZ;
    Vector dynamarker;
    Vector marker;

    Navigator() {
        dynamarker = new Vector();
        marker = new Vector();
    }

    native void updateNavigator(GameRef followed);
}
