// Runs the dyno of the system class DynoData as a garage script would.
public class Dyno extends Object {
    static DynoData made;

    // A new engine of the given bore and stroke (0 keeps the default) on the
    // dyno; calcDyno's answer.
    static float run(float bore, float stroke, float steps) {
        made = new DynoData();
        if (bore > 0.0f) {
            made.bore = bore;
        }
        if (stroke > 0.0f) {
            made.stroke = stroke;
        }
        return made.calcDyno(steps);
    }
}
