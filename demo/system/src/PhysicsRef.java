// A handle to a physics instance: a body that scripts create.
public class PhysicsRef extends ResourceRef {
    native void create(int owner, int body, float x, float y, float z, String alias);
}
