// The corpus programs' output on a Java runtime: the same lines as the
// machine's twin, through System.out.
public class Out {
    static void print(String text) {
        System.out.println(text);
    }

    static void print(int value) {
        System.out.println(value);
    }

    static void printBits(float value) {
        System.out.println(String.format("0x%08x", Float.floatToRawIntBits(value)));
    }

    static int millis() {
        return (int) System.currentTimeMillis();
    }
}
