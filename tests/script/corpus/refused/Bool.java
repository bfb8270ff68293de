// expect: !JavaMachine::getTypeName: unknown type encountered 1
public class Bool {
    public static void main(String[] args) {
        boolean b = true;
        if (b) {
            Out.print("yes");
        }
    }
}
