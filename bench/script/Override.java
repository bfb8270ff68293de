// 1000000 calls through an overriding method.
public class Override {
    public static void main(String[] args) {
        Shape s = new Square();
        int total = 0;
        for (int i = 0; i < 1000000; i++) {
            total += s.size(i);
        }
        Out.print(total);
    }
}

class Shape {
    int size(int i) {
        return 0;
    }
}

class Square extends Shape {
    int size(int i) {
        return i & 7;
    }
}
