// A text on the screen: its render instance and the text it shows.
public class Text extends Object {
    RenderRef renderinst;
    String text;

    Text() {}

    native void create(int parent, ResourceRef type, float x, float y);
    native void changeColor(int colour);
    native void changeAlign(int align);
    native void update();
    static native float getWidthPixels(String text, ResourceRef type);
}
