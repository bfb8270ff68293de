// expect: !Instance::initialize: length 0 array
public class EmptyArray {
    public static void main(String[] args) {
        int[] a = new int[0];
        Out.print(a.length);
    }
}
