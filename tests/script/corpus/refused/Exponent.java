// expect: !JavaMachine::compileSource: Syntax error in "lang\src\Exponent.java" at line 4
public class Exponent {
    public static void main(String[] args) {
        float f = 1e5f;
        Out.printBits(f);
    }
}
