// A handle to a viewport: a rectangle of the screen in fractions.
public class Viewport extends ResourceRef {
    native void create(int order, float left, float top, float width, float height);
    native void destroy();
    native void activate(int order);
    native void deactivate();
    native float getAspect();
    native float getWidth();
    native float getHeight();
    native Vector3 unproject(Vector3 point);
}
