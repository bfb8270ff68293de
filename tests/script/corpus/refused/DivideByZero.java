// expect: !division by zero (div)
public class DivideByZero {
    public static void main(String[] args) {
        int x = 5;
        int zero = 0;
        Out.print(x / zero);
    }
}
