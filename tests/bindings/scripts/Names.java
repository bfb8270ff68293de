// Steps of Object.toString on two objects, one of which can be dropped.
public class Names {
    static Object first;
    static Object second;

    static void make() {
        first = new Named();
        second = new Named();
    }

    static String nameOf(int which) {
        if (which == 1) {
            return first.toString();
        }
        return second.toString();
    }

    static void drop() {
        first = null;
        System.gc();
        System.runFinalization();
    }
}

class Named {
    Named() {}
}
