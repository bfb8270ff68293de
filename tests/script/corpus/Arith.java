// Integer arithmetic: wrapping, signed division and remainder, bit and shift
// operators, compound assignment, increments and the conditional operator.
public class Arith {
    public static void main(String[] args) {
        int max = 2147483647;
        int min = -2147483647 - 1;
        Out.print(max + 1);
        Out.print(min - 1);
        Out.print(max * 3);
        Out.print(min / -1);
        Out.print(-7 / 2);
        Out.print(-7 % 2);
        Out.print(7 % -2);
        Out.print(17 / 5 * 5 + 17 % 5);
        Out.print(12 & 10);
        Out.print(12 | 10);
        Out.print(12 ^ 10);
        Out.print(~12);
        Out.print(1 << 31);
        Out.print(1 << 33);
        Out.print(-16 >> 2);
        Out.print(-16 >>> 28);
        Out.print(-1 >>> 33);
        Out.print(min >> 31);
        int s = 5;
        s += 7;
        s -= 2;
        s *= 3;
        s /= 4;
        s %= 5;
        Out.print(s);
        int b = 6;
        b &= 3;
        b |= 8;
        b ^= 15;
        Out.print(b);
        int i = 10;
        i++;
        ++i;
        i--;
        Out.print(i);
        int j = i++;
        Out.print(j);
        Out.print(i);
        int k = --i;
        Out.print(k);
        Out.print(-(-k));
        Out.print(i > 5 ? 100 : 200);
        Out.print(i < 5 ? 100 : 200);
        Out.print(2 + 3 * 4 - 6 / 2);
        Out.print((2 + 3) * (4 - 6) / 2);
        Out.print(1 + 2 + 3 << 2);
    }
}
