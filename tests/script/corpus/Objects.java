// Objects: constructors, fields, methods, this, references shared and
// compared, null tests and a linked list built and walked.
public class Objects {
    public static void main(String[] args) {
        Point p = new Point(3, 4);
        Point q = p;
        q.x = 10;
        Out.print(p.x);
        Out.print(p.lengthSquared());
        Point r = new Point(10, 4);
        if (p == q) {
            Out.print("same object");
        }
        if (p != r) {
            Out.print("other object");
        }
        Point moved = p.plus(r);
        Out.print(moved.describe());
        Node head = null;
        for (int i = 1; i <= 5; i++) {
            head = new Node(i * i, head);
        }
        int sum = 0;
        int length = 0;
        for (Node n = head; n != null; n = n.next) {
            sum += n.value;
            length++;
        }
        Out.print(sum);
        Out.print(length);
        Out.print(head.sumFrom());
        Node empty = null;
        if (empty == null) {
            Out.print("empty is null");
        }
        Counter c = new Counter();
        c.add(5).add(6).add(7);
        Out.print(c.total);
        Out.print(c.calls);
    }
}

class Point {
    int x;
    int y;

    Point(int x, int y) {
        this.x = x;
        this.y = y;
    }

    int lengthSquared() {
        return x * x + y * y;
    }

    Point plus(Point other) {
        return new Point(x + other.x, this.y + other.y);
    }

    String describe() {
        return "(" + x + ", " + y + ")";
    }
}

class Node {
    int value;
    Node next;

    Node(int value, Node next) {
        this.value = value;
        this.next = next;
    }

    int sumFrom() {
        if (next == null) {
            return value;
        }
        return value + next.sumFrom();
    }
}

class Counter {
    int total;
    int calls = 0;

    Counter add(int v) {
        total += v;
        calls++;
        return this;
    }
}
