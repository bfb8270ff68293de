// The corpus programs' output on the machine: each call writes one line to
// the "Script log" channel (vmrun registers the natives).
public class Out {
    static native void print(String text);
    static native void print(int value);
    static native void printBits(float value);
    static native int millis();
}
