// Steps of the ResourceRef natives on the handles the steps keep in statics.
public class Refs {
    static ResourceRef held;
    static ResourceRef other;

    // A new ResourceRef bound to the id (0: left empty).
    static ResourceRef make(int id) {
        held = new ResourceRef();
        if (id != 0) {
            held.set(id);
        }
        return held;
    }

    static void release() {
        held.deleteNative();
    }

    static int id() {
        return held.id();
    }

    static void setId(int id) {
        held.set(id);
    }

    // held.set(other), with other bound to the id (0: a null other).
    static void setFrom(int id) {
        if (id == 0) {
            held.set(null);
            return;
        }
        other = new ResourceRef();
        other.set(id);
        held.set(other);
    }

    static void makeOther() {
        other = new ResourceRef();
    }

    static void setFromOther() {
        held.set(other);
    }

    static ResourceRef nextOf(ResourceRef ref) {
        return ref.getNextChild();
    }

    static int parentId() {
        return held.getParentID();
    }

    static ResourceRef firstChild() {
        return held.getFirstChild();
    }

    static ResourceRef nextChild() {
        return held.getNextChild();
    }

    static void load() {
        held.load();
    }

    static void unload() {
        held.unload();
    }

    static void destroy() {
        held.destroy();
    }

    static void cache() {
        held.cache();
    }

    static void makeTexture(ResourceRef parent, String name) {
        held.makeTexture(parent, name);
    }

    static void collect() {
        System.gc();
        System.runFinalization();
    }

    // Makes and drops count handles to the id, for the collector.
    static void churn(int id, int count) {
        for (int i = 0; i < count; i++) {
            ResourceRef dropped = new ResourceRef();
            dropped.set(id);
        }
    }
}
