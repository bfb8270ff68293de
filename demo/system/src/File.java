// A save file of 4-byte values, strings and resource ids; "ptr" holds the
// open file's state, "name" the file's name.
public class File extends Native {
    String name;

    File() {}

    File(String fileName) {
        name = fileName;
    }

    native int open(int mode);
    native void close();
    static native int delete(String name);
    static native int copy(String source, String target);
    static native int move(String source, String target);
    static native int exists(String name);
    native int write(int value);
    native int write(float value);
    native int write(ResourceRef resource);
    native int write(String text);
    native int readInt();
    native float readFloat();
    native int readResID();
    native String readString();
}
