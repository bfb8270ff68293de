// Steps of the RenderRef, Camera, Viewport and Text natives on the objects
// the steps keep in statics.
public class Renders {
    static RenderRef render;
    static RenderRef shown;
    static Camera camera;
    static Viewport viewport;
    static Viewport other;
    static Text text;

    static Viewport viewport(int order, float width, float height) {
        viewport = new Viewport();
        viewport.create(order, 0.0f, 0.0f, width, height);
        return viewport;
    }

    static Viewport otherViewport(int order) {
        other = new Viewport();
        other.create(order, 0.0f, 0.0f, 1.0f, 1.0f);
        return other;
    }

    static void activate(int order) {
        viewport.activate(order);
    }

    static void deactivate() {
        viewport.deactivate();
    }

    static float aspect() {
        return viewport.getAspect();
    }

    static float width() {
        return viewport.getWidth();
    }

    static float height() {
        return viewport.getHeight();
    }

    static Vector3 unproject(float x, float y, float z) {
        return viewport.unproject(new Vector3(x, y, z));
    }

    // A camera on a new render instance of the type under the parent.
    static Camera camera(int parent, int type, int order) {
        RenderRef target = create(parent, type);
        camera = new Camera();
        camera.create(target, viewport, order, 60.0f, 0.5f, 200.0f, 0.0f, 1.0f, 0);
        return camera;
    }

    static float loadDetail() {
        return camera.getLoadDetail();
    }

    static RenderRef create(int parent, int type) {
        ResourceRef under = new ResourceRef();
        under.set(parent);
        render = new RenderRef();
        render.create(under, type, "thing");
        return render;
    }

    // shown, a render instance of the type under the parent at (0, 0, z),
    // kept apart from render.
    static RenderRef shown(int parent, int type, float z) {
        ResourceRef under = new ResourceRef();
        under.set(parent);
        shown = new RenderRef();
        shown.create(under, type, "shown");
        shown.setMatrix(new Vector3(0.0f, 0.0f, z), null);
        return shown;
    }

    static int bone(String name) {
        return render.getBoneId(name);
    }

    static void place(float x, float y, float z) {
        render.setMatrix(new Vector3(x, y, z), null);
    }

    static void placeBone(int bone, float yaw) {
        render.setMatrix(bone, null, null, new Ypr(yaw, 0.0f, 0.0f));
    }

    static void colour(int argb) {
        render.setColor(argb);
    }

    static int animate() {
        return render.addAnimation(null, 1.0f, 1.0f);
    }

    static void makeTexture(int parent, String name) {
        ResourceRef under = new ResourceRef();
        under.set(parent);
        render.makeTexture(under, name);
    }

    // A text on a new render instance of the type under the parent.
    static Text text(int parent, ResourceRef type) {
        text = new Text();
        text.renderinst = new RenderRef();
        text.create(parent, type, 0.25f, 0.5f);
        return text;
    }

    static void show(String shown) {
        text.text = shown;
        text.update();
    }

    static void look(int colour, int align) {
        text.changeColor(colour);
        text.changeAlign(align);
    }

    static float textWidth(String shown, ResourceRef type) {
        return Text.getWidthPixels(shown, type);
    }

    static ResourceRef ref(int id) {
        ResourceRef ref = new ResourceRef();
        ref.set(id);
        return ref;
    }

    // render, a new RenderRef, made a duplicate of the record of the id.
    static RenderRef duplicate(int id) {
        RenderRef source = new RenderRef();
        source.set(id);
        render = new RenderRef();
        render.duplicate(source);
        return render;
    }
}
