// The steps of the sound tests: the Sound and SfxRef natives as the tests
// call them.
public class Sounds {
    static void changeMusicSet(int set) {
        Sound.changeMusicSet(set);
    }

    static void nextTrack() {
        Sound.nextTrack();
    }

    static void prevTrack() {
        Sound.prevTrack();
    }

    static void setVolume(int channel, float volume) {
        Sound.setVolume(channel, volume);
    }

    static float getVolume(int channel) {
        return Sound.getVolume(channel);
    }

    static void play(SfxRef sound) {
        sound.play();
    }

    static int playWith(SfxRef sound, float pitch, float volume, int flags) {
        return sound.play(pitch, volume, flags);
    }

    static void stop(SfxRef sound, int key) {
        sound.stop(key);
    }

    static SfxRef effect;

    // An effect of the sound with the id, looped at the volume, the effects
    // volume set first. Result: the voice key.
    static int loopEffect(int id, float effects, float volume) {
        effect = new SfxRef();
        effect.set(id);
        Sound.setVolume(0, effects);
        return effect.play(1.0f, volume, 1);
    }

    static void stopEffect() {
        effect.stop(0);
    }
}
