// A pooled text; "ptr" holds it. No fields and no static initialiser: the
// class loads before any string exists.
public class String extends Native {
    // Gives the pooled text back when the collector frees the string.
    native void finalize();
    native int length();
    native int intValue();
    native float floatValue();
    native String token(int index, String separators);
    native String append(int value);
}
