// Texts of ints: static natives.
public class Integer {
    static native String toString(int value);
    static native String toHexString(int value);
}
