// expect: !missing 'return (expr)'
public class ElseReturn {
    static int pick(int v) {
        if (v > 0) {
            return 1;
        } else {
            return 2;
        }
    }

    public static void main(String[] args) {
        Out.print(pick(3));
    }
}
