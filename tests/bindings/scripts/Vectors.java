// Steps of the Vector3 and Ypr natives: each builds its vectors from floats
// and answers the native's result (the vector itself for those that change
// it).
public class Vectors {
    static Vector3 forward(float yaw, float pitch, float roll) {
        return new Vector3(new Ypr(yaw, pitch, roll));
    }

    static Ypr orientation(float x, float y, float z) {
        return new Ypr(new Vector3(x, y, z));
    }

    static Vector3 rotated(float x, float y, float z, float yaw, float pitch, float roll) {
        Vector3 v = new Vector3(x, y, z);
        v.rotate(new Ypr(yaw, pitch, roll));
        return v;
    }

    static Vector3 turned(float x, float y, float z, float ax, float ay, float az, float angle) {
        Vector3 v = new Vector3(x, y, z);
        v.rotate(new Vector3(ax, ay, az), angle);
        return v;
    }

    static float length(float x, float y, float z) {
        Vector3 v = new Vector3(x, y, z);
        return v.length();
    }

    static Vector3 normalized(float x, float y, float z) {
        Vector3 v = new Vector3(x, y, z);
        v.normalize();
        return v;
    }
}
