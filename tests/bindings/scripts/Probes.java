// Steps of the conventions every native shares, through natives of ProbeRef
// that the tests register themselves.
public class Probes {
    static ProbeRef made;

    static void make() {
        made = new ProbeRef();
    }

    // The id of made's handle, through a native that needs the handle.
    static int need() {
        return made.need();
    }

    static int textLength(String text) {
        return ProbeRef.textLength(text);
    }

    static Vector3 vector(float x, float y, float z) {
        return ProbeRef.vector(x, y, z);
    }

    static Ypr orientation(float yaw, float pitch, float roll) {
        return ProbeRef.orientation(yaw, pitch, roll);
    }

    static ResourceRef handle(int kind, int id) {
        return ProbeRef.handle(kind, id);
    }
}

class ProbeRef extends ResourceRef {
    ProbeRef() {}

    native int need();
    static native int textLength(String text);
    static native Vector3 vector(float x, float y, float z);
    static native Ypr orientation(float yaw, float pitch, float roll);
    // kind 0 a ResourceRef, 1 a GameRef, designating the resource of the id.
    static native ResourceRef handle(int kind, int id);
}
