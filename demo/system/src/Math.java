// Numbers for scripts: all static natives. random draws from the one
// standard generator, which randomize seeds from the clock.
public class Math {
    static native float random();
    static native float sqrt(float value);
    static native void randomize();
}
