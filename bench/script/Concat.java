// String building: 5000 times s += "x".
public class Concat {
    public static void main(String[] args) {
        String s = "";
        for (int i = 0; i < 5000; i++) {
            s += "x";
        }
        Out.print(s);
    }
}
