// A handle to a sound resource that plays as an effect.
public class SfxRef extends ResourceRef {
    native void play();
    native int play(float pitch, float volume, int flags);
    native void stop(int key);
}
