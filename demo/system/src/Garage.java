// The garage's paint and decal tools: static natives that pick the car part
// under a cursor object.
public class Garage {
    static native void paintPart(GameRef cursor, int colour);
    static native void doPaint(GameRef cursor, int a, int decal, int b, float s1, float s2,
                               int c);
    static native void xPaint(GameRef object);
}
