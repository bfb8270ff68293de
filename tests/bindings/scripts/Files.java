// Steps of the File natives on the save file the steps keep in a static.
public class Files {
    static File file;
    static ResourceRef ref;

    // A new File of the name (null: no name), opened in the mode.
    static int open(String name, int mode) {
        file = new File(name);
        return file.open(mode);
    }

    // The same File opened again.
    static int reopen(int mode) {
        return file.open(mode);
    }

    static void close() {
        file.close();
    }

    static int ptr() {
        return file.ptr;
    }

    static void setPtr(int value) {
        file.ptr = value;
    }

    static int writeInt(int value) {
        return file.write(value);
    }

    static int writeFloat(float value) {
        return file.write(value);
    }

    static int writeText(String text) {
        return file.write(text);
    }

    // write(ResourceRef) of a handle bound to the id (0: left empty).
    static int writeId(int id) {
        ref = new ResourceRef();
        if (id != 0) {
            ref.set(id);
        }
        return file.write(ref);
    }

    // write(ResourceRef) of what ref holds now.
    static int writeRef() {
        return file.write(ref);
    }

    static int writeNullRef() {
        ResourceRef none = null;
        return file.write(none);
    }

    // A ResourceRef whose "ptr" is the number.
    static int writeForgedRef(int ptr) {
        ResourceRef forged = new ResourceRef();
        int own = forged.ptr;
        forged.ptr = ptr;
        int written = file.write(forged);
        forged.ptr = own;
        return written;
    }

    // makeTexture(parent, name) into ref.
    static int makeTexture(int parent, String name) {
        ResourceRef owner = new ResourceRef();
        owner.set(parent);
        ref = new ResourceRef();
        ref.makeTexture(owner, name);
        return ref.id();
    }

    static int readInt() {
        return file.readInt();
    }

    static float readFloat() {
        return file.readFloat();
    }

    static String readString() {
        return file.readString();
    }

    static int readResID() {
        return file.readResID();
    }

    static int copy(String source, String target) {
        return File.copy(source, target);
    }

    static int move(String source, String target) {
        return File.move(source, target);
    }

    static int delete(String name) {
        return File.delete(name);
    }

    static int exists(String name) {
        return File.exists(name);
    }
}
