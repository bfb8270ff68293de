// Music sets and volume channels: static natives. Sets: 0 Garage_Shop,
// 1 Roam_Ride, 2 Race_Chase, 3 Main_Menu; channels: 0 effects, 1 music,
// 2 car sounds.
public class Sound {
    static native void changeMusicSet(int set);
    static native void nextTrack();
    static native void prevTrack();
    static native void setVolume(int channel, float volume);
    static native float getVolume(int channel);
}
