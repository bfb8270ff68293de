// An orientation: yaw, pitch and roll in radians. Natives read and write the
// three fields by name.
public class Ypr extends Object {
    float y;
    float p;
    float r;

    Ypr() {}

    Ypr(float ny, float np, float nr) {
        y = ny;
        p = np;
        r = nr;
    }

    // The orientation whose forward direction points along the vector, with
    // no roll.
    native Ypr(Vector3 direction);
}
