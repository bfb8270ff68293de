// Nested loops, 3000 x 3000 of s += i ^ j.
public class XorLoops {
    public static void main(String[] args) {
        int s = 0;
        for (int i = 0; i < 3000; i++) {
            for (int j = 0; j < 3000; j++) {
                s += i ^ j;
            }
        }
        Out.print(s);
    }
}
