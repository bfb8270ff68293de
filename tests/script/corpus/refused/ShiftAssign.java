// expect: !unsupported assignmenttype
public class ShiftAssign {
    public static void main(String[] args) {
        int i = 64;
        i >>= 2;
        Out.print(i);
    }
}
