// Float arithmetic and conversions, printed as bits.
public class Floats {
    static float half(float x) {
        return x / 2.0f;
    }

    static float mix(int a, float b) {
        return a * b + 0.25f;
    }

    public static void main(String[] args) {
        float a = 1.5f;
        float b = 0.1f;
        Out.printBits(a);
        Out.printBits(b);
        Out.printBits(a + b);
        Out.printBits(a - b);
        Out.printBits(a * b);
        Out.printBits(a / b);
        Out.printBits(-a);
        Out.printBits(1.0f / 3.0f);
        float c = 7;
        Out.printBits(c);
        Out.printBits(c / 2);
        Out.printBits(half(5));
        Out.printBits(mix(3, 2.5f));
        float sum = 0.0f;
        for (int i = 0; i < 10; i++) {
            sum += 0.1f;
        }
        Out.printBits(sum);
        float big = 16777216.0f;
        Out.printBits(big + 1.0f);
        Out.printBits(2147483647 + 1.0f);
        if (a > b) {
            Out.print("a > b");
        }
        if (sum != 1.0f) {
            Out.print("sum is not one");
        }
        if (0.5f + 0.25f == 0.75f) {
            Out.print("exact");
        }
        float z = 0.0f;
        Out.printBits(z * -1.0f);
        Out.printBits(1.0f / z);
        Out.printBits(-1.0f / z);
        float p = 3.25f;
        p *= 2;
        p -= 0.5f;
        p /= 4;
        Out.printBits(p);
        float q = 100;
        q++;
        Out.printBits(q);
    }
}
