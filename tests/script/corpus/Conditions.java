// Conditions: comparisons, !, && and || without side effects, else-if
// chains and the conditional operator, which evaluates only the chosen side.
public class Conditions {
    static int hits;

    static int hit(int v) {
        hits++;
        return v;
    }

    static String sign(int v) {
        String s = "zero";
        if (v > 0) {
            s = "positive";
        } else if (v < 0) {
            s = "negative";
        }
        return s;
    }

    static int clamp(int v, int low, int high) {
        return v < low ? low : v > high ? high : v;
    }

    public static void main(String[] args) {
        int a = 5;
        int b = 9;
        if (a < b && b < 10) {
            Out.print("both");
        }
        if (a > b || b == 9) {
            Out.print("either");
        }
        if (!(a == b)) {
            Out.print("not equal");
        }
        if (a >= 5 && a <= 5) {
            Out.print("five");
        }
        if (!(a > 1 && b > 1) || a != 5) {
            Out.print("wrong");
        } else {
            Out.print("right");
        }
        Out.print(sign(-3));
        Out.print(sign(0));
        Out.print(sign(12));
        Out.print(clamp(-5, 0, 10));
        Out.print(clamp(5, 0, 10));
        Out.print(clamp(50, 0, 10));
        int chosen = a > 0 ? hit(1) : hit(2);
        Out.print(chosen);
        Out.print(hits);
        int n = 0;
        for (int i = 0; i < 30; i++) {
            if (i % 2 == 0 && i % 3 == 0 || i == 7) {
                n += i;
            }
        }
        Out.print(n);
        float f = 2.5f;
        if (f > 2 && f < 3.0f) {
            Out.print("float between");
        }
        Object o = null;
        if (o == null) {
            Out.print("null object");
        }
    }
}
