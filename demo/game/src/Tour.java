// "Drive" until the cars arrive: a free camera that flies round the city's
// outer streets at 12 m/s and 3 m above them, and tells the script log each
// corner crossing it passes.
public class Tour {
    static float SPEED = 12.0f;
    static float HEIGHT = 3.0f;
    static float SIDE = 100.0f;

    int corners = 0;

    // Places the eye where the tour is after the seconds.
    void move(RenderRef eye, float seconds) {
        // passed: the corners behind; part: the way along the side after
        // the last of them.
        float part = seconds * SPEED;
        int passed = 0;
        while (part >= SIDE) {
            part = part - SIDE;
            passed++;
        }
        int side = passed % 4;
        if (passed > corners) {
            corners = passed;
            System.log("GameInit: passed crossing " + corners);
        }
        // The square's corners (0, 0), (100, 0), (100, -100), (0, -100).
        float x = 0.0f;
        float z = 0.0f;
        float dx = 0.0f;
        float dz = 0.0f;
        if (side == 0) {
            x = part;
            dx = 1.0f;
        } else if (side == 1) {
            x = SIDE;
            z = -part;
            dz = -1.0f;
        } else if (side == 2) {
            x = SIDE - part;
            z = -SIDE;
            dx = -1.0f;
        } else {
            z = part - SIDE;
            dz = 1.0f;
        }
        eye.setMatrix(new Vector3(x, HEIGHT, z), new Ypr(new Vector3(dx, -0.1f, dz)));
    }
}
