// A handle to a render resource: an instance, a type, a texture or a mesh.
public class RenderRef extends ResourceRef {
    native void create(ResourceRef parent, int type, String alias);
    native int getBoneId(String name);
    native void setMatrix(int bone, ResourceRef attach, Vector3 position, Ypr orientation);
    native void setMatrix(Vector3 position, Ypr orientation);
    native void makeTexture(ResourceRef parent, String name);
    native void changeTexture(ResourceRef oldTexture, ResourceRef newTexture);
    native void duplicate(RenderRef source);
    native void setColor(int colour);
    native int addAnimation(ResourceRef animation, float speed, float weight);
}
