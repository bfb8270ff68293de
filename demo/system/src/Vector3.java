// A point or a direction in metres (y is up). Natives read and write the
// three fields by name.
public class Vector3 extends Object {
    float x;
    float y;
    float z;

    Vector3() {}

    Vector3(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
    }

    // The unit forward direction (the local -z axis) of an orientation.
    native Vector3(Ypr o);

    native void rotate(Ypr o);
    native float length();
    native void normalize();
    native void rotate(Vector3 axis, float angle);
}
