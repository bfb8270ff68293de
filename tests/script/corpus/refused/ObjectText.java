// expect: !unsupported class type (add)
public class ObjectText {
    public static void main(String[] args) {
        Thing t = new Thing();
        Out.print("x" + t);
    }
}

class Thing {
}
