// Steps of System.arraycopy. The arrays hold 1 to 5 (ints), 1.5, -2.25 and
// 1e-3 (floats) or three Boxes; a step answers the target.
public class Copies {
    static Object[] boxes;

    static int[] numbers() {
        int[] a = new int[5];
        for (int i = 0; i < 5; i++) {
            a[i] = i + 1;
        }
        return a;
    }

    static float[] fractions() {
        float[] a = new float[3];
        a[0] = 1.5f;
        a[1] = -2.25f;
        a[2] = 0.001f;
        return a;
    }

    static Object[] filled() {
        Object[] a = new Object[3];
        for (int i = 0; i < 3; i++) {
            a[i] = new Box();
        }
        return a;
    }

    // Within one int array.
    static int[] within(int from, int to, int count) {
        int[] a = numbers();
        System.arraycopy(a, from, a, to, count);
        return a;
    }

    // From a new int array into another of length 5.
    static int[] between(int from, int to, int count) {
        int[] target = new int[5];
        System.arraycopy(numbers(), from, target, to, count);
        return target;
    }

    static float[] floatsToFloats() {
        float[] target = new float[3];
        System.arraycopy(fractions(), 0, target, 0, 3);
        return target;
    }

    static float[] intsToFloats() {
        float[] target = new float[5];
        System.arraycopy(numbers(), 0, target, 0, 5);
        return target;
    }

    static Object[] boxesToObjects() {
        boxes = filled();
        Object[] target = new Object[3];
        System.arraycopy(boxes, 0, target, 0, 3);
        return target;
    }

    // The demo's Vector grows through arraycopy: 20 Boxes in order. Result:
    // its size, or -1 when an element is not the one added.
    static int grownVector() {
        Vector v = new Vector();
        Object[] added = new Object[20];
        for (int i = 0; i < 20; i++) {
            added[i] = new Box();
            v.addElement(added[i]);
        }
        for (int i = 0; i < 20; i++) {
            if (v.elementAt(i) != added[i]) {
                return -1;
            }
        }
        return v.size();
    }

    // The refused pairs: 0 ints into objects, 1 floats into objects, 2
    // objects into ints, 3 a non-array with a "length" as the source, 4 as
    // the target, 5 a null source.
    static void refused(int pair) {
        if (pair == 0) {
            System.arraycopy(numbers(), 0, new Object[5], 0, 1);
        } else if (pair == 1) {
            System.arraycopy(fractions(), 0, new Object[5], 0, 1);
        } else if (pair == 2) {
            System.arraycopy(filled(), 0, new int[5], 0, 1);
        } else if (pair == 3) {
            System.arraycopy(new Lengthy(), 0, new int[5], 0, 1);
        } else if (pair == 4) {
            System.arraycopy(numbers(), 0, new Lengthy(), 0, 1);
        } else {
            System.arraycopy(null, 0, new int[5], 0, 0);
        }
    }
}

class Box {
    Box() {}
}

// Not an array: an int "length" and no elements.
class Lengthy {
    int length = 5;

    Lengthy() {}
}
