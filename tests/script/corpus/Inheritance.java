// Inheritance: overriding, super calls, constructor chains, field
// initialisers run before the constructor body, and calls through a base
// reference.
public class Inheritance {
    public static void main(String[] args) {
        Shape[] shapes = new Shape[3];
        int i = 0;
        shapes[i] = new Square(3);
        i = 1;
        shapes[i] = new Rect(2, 5);
        i = 2;
        shapes[i] = new Shape("plain");
        for (int k = 0; k < shapes.length; k++) {
            Shape s = shapes[k];
            Out.print(s.describe());
            Out.print(s.area());
        }
        Leaf leaf = new Leaf();
        Out.print(leaf.trace);
        Out.print(leaf.depth());
        Root asRoot = leaf;
        Out.print(asRoot.depth());
        Out.print(asRoot.name());
    }
}

class Shape {
    String name;

    Shape(String name) {
        this.name = name;
    }

    int area() {
        return 0;
    }

    String describe() {
        return name + " of area " + area();
    }
}

class Rect extends Shape {
    int w;
    int h;

    Rect(int w, int h) {
        super("rect");
        this.w = w;
        this.h = h;
    }

    int area() {
        return w * h;
    }
}

class Square extends Rect {
    Square(int side) {
        super(side, side);
        name = "square";
    }

    String describe() {
        return "a " + super.describe();
    }
}

class Root {
    String trace = "root";
    int level = 1;

    Root() {
        trace = trace + " ctor-root";
    }

    int depth() {
        return level;
    }

    String name() {
        return "root";
    }
}

class Middle extends Root {
    String mark = "middle";

    Middle() {
        super();
        trace = trace + " ctor-" + mark;
    }

    int depth() {
        return super.depth() + 1;
    }
}

class Leaf extends Middle {
    int extra = 40;

    Leaf() {
        trace = trace + " ctor-leaf " + extra;
    }

    int depth() {
        return super.depth() + 1;
    }

    String name() {
        return "leaf of " + super.name();
    }
}
