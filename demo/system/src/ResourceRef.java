// A handle to a resource; "ptr" holds the engine's handle, made with the
// object and freed when the collector finalizes it.
public class ResourceRef extends Native {
    ResourceRef() {
        newNative();
    }

    void finalize() {
        deleteNative();
    }

    native void deleteNative();
    native void newNative();
    native void set(int id);
    native void set(ResourceRef other);
    native void load();
    native void unload();
    native void destroy();
    native int id();
    native int getParentID();
    native ResourceRef getFirstChild();
    native ResourceRef getNextChild();
    native void makeTexture(ResourceRef parent, String name);
    native void cache();
}
