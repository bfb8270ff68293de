// Loop forms, break and continue, nested loops and loops without a test.
public class Loops {
    public static void main(String[] args) {
        int s = 0;
        for (int i = 0; i < 10; i++) {
            if (i == 3) {
                continue;
            }
            if (i == 8) {
                break;
            }
            s += i;
        }
        Out.print(s);
        int n = 0;
        while (n < 100) {
            n = n * 2 + 1;
        }
        Out.print(n);
        int d = 0;
        do ++d; while (d < 7);
        Out.print(d);
        int e = 10;
        do {
            e--;
        } while (e > 20);
        Out.print(e);
        int count = 0;
        for (;;) {
            count++;
            if (count > 41) {
                break;
            }
        }
        Out.print(count);
        int t = 0;
        for (int i = 0; i < 5; i++) {
            for (int j = 0; j < 5; j++) {
                if (j > i) {
                    break;
                }
                t += j;
            }
        }
        Out.print(t);
        int k = 0;
        int m = 0;
        while (k < 20) {
            k++;
            if (k % 3 == 0) {
                continue;
            }
            m += k;
        }
        Out.print(m);
        for (int i = 10; i > 0; i -= 3) {
            Out.print(i);
        }
        int x = 0;
        for (int i = 0, j = 10; i < j; i++, j--) {
            x += j - i;
        }
        Out.print(x);
    }
}
