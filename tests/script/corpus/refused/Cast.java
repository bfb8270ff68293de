// expect: !cast expressions not supported yet
public class Cast {
    public static void main(String[] args) {
        float f = 2.5f;
        int i = (int) f;
        Out.print(i);
    }
}
