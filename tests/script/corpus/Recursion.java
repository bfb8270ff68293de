// Recursive and mutually recursive static methods.
public class Recursion {
    static int fib(int n) {
        if (n < 2) {
            return n;
        }
        return fib(n - 1) + fib(n - 2);
    }

    static int gcd(int a, int b) {
        if (b == 0) {
            return a;
        }
        return gcd(b, a % b);
    }

    static int ack(int m, int n) {
        if (m == 0) {
            return n + 1;
        }
        if (n == 0) {
            return ack(m - 1, 1);
        }
        return ack(m - 1, ack(m, n - 1));
    }

    static int isEven(int n) {
        if (n == 0) {
            return 1;
        }
        return isOdd(n - 1);
    }

    static int isOdd(int n) {
        if (n == 0) {
            return 0;
        }
        return isEven(n - 1);
    }

    static int power(int base, int exponent) {
        if (exponent == 0) {
            return 1;
        }
        int h = power(base, exponent / 2);
        if (exponent % 2 == 0) {
            return h * h;
        }
        return h * h * base;
    }

    public static void main(String[] args) {
        Out.print(fib(20));
        Out.print(gcd(1071, 462));
        Out.print(ack(2, 3));
        Out.print(isEven(17));
        Out.print(isOdd(17));
        Out.print(power(3, 13));
        Out.print(power(2, 31));
    }
}
