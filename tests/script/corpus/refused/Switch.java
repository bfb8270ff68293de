// expect: !switch statements not supported yet!
public class Switch {
    public static void main(String[] args) {
        int i = 2;
        switch (i) {
            case 2:
                Out.print("two");
                break;
            default:
                Out.print("other");
        }
    }
}
