// One-dimensional arrays of ints, floats, Strings and objects: defaults,
// length, arrays passed and returned, and a sort.
public class Arrays {
    static int[] squares(int n) {
        int[] result = new int[n];
        for (int i = 0; i < n; i++) {
            result[i] = i * i;
        }
        return result;
    }

    static int sum(int[] values) {
        int s = 0;
        for (int i = 0; i < values.length; i++) {
            s += values[i];
        }
        return s;
    }

    static void sort(int[] v) {
        for (int i = 0; i < v.length; i++) {
            for (int j = 0; j < v.length - 1 - i; j++) {
                int k = j + 1;
                if (v[j] > v[k]) {
                    int t = v[j];
                    v[j] = v[k];
                    v[k] = t;
                }
            }
        }
    }

    public static void main(String[] args) {
        int[] sq = squares(8);
        Out.print(sq.length);
        Out.print(sum(sq));
        int[] zeros = new int[4];
        Out.print(sum(zeros));
        int[] data = new int[10];
        int seed = 12345;
        for (int i = 0; i < data.length; i++) {
            seed = seed * 1103515245 + 12345;
            data[i] = (seed >>> 8) % 1000;
        }
        sort(data);
        String line = "";
        for (int i = 0; i < data.length; i++) {
            line = line + data[i] + " ";
        }
        Out.print(line);
        float[] weights = new float[3];
        int w = 1;
        weights[w] = 0.5f;
        float total = 0.0f;
        for (int i = 0; i < weights.length; i++) {
            total += weights[i] * 3;
        }
        Out.printBits(total);
        Out.printBits(weights[w]);
        String[] names = new String[2];
        int at = 0;
        names[at] = "first";
        if (names[at] != null) {
            Out.print(names[at]);
        }
        at = 1;
        if (names[at] == null) {
            Out.print("second missing");
        }
        Cell[] cells = new Cell[5];
        for (int i = 0; i < cells.length; i++) {
            cells[i] = new Cell(i);
        }
        int product = 1;
        for (int i = 0; i < cells.length; i++) {
            Cell c = cells[i];
            product *= c.v + 1;
        }
        Out.print(product);
        int[] one = new int[1];
        int z = 0;
        one[z] += 41;
        one[z]++;
        Out.print(one[z]);
    }
}

class Cell {
    int v;

    Cell(int v) {
        this.v = v;
    }
}
