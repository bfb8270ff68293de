// Calls through overrides in loops, arity overloads, a method changing its
// object's fields and locals in nested blocks.
public class Dispatch {
    static int combine(int a) {
        return a * 2;
    }

    static int combine(int a, int b) {
        return a * 10 + b;
    }

    static String combine(String a, String b, String c) {
        return a + b + c;
    }

    public static void main(String[] args) {
        Animal[] zoo = new Animal[4];
        for (int i = 0; i < zoo.length; i++) {
            if (i % 2 == 0) {
                zoo[i] = new Dog(i);
            } else {
                zoo[i] = new Cat(i);
            }
        }
        int legs = 0;
        for (int round = 0; round < 1000; round++) {
            for (int i = 0; i < zoo.length; i++) {
                Animal a = zoo[i];
                legs += a.legs();
                a.feed();
            }
        }
        Out.print(legs);
        for (int i = 0; i < zoo.length; i++) {
            Animal a = zoo[i];
            Out.print(a.sound() + " " + a.meals);
        }
        Out.print(combine(4));
        Out.print(combine(4, 5));
        Out.print(combine("a", "b", "c"));
        int total = 0;
        for (int i = 0; i < 3; i++) {
            int inner = i * 100;
            {
                int deeper = inner + 1;
                total += deeper;
            }
        }
        Out.print(total);
    }
}

class Animal {
    int id;
    int meals;

    Animal(int id) {
        this.id = id;
    }

    int legs() {
        return 0;
    }

    void feed() {
        meals++;
    }

    String sound() {
        return "...";
    }
}

class Dog extends Animal {
    Dog(int id) {
        super(id);
    }

    int legs() {
        return 4;
    }

    String sound() {
        return "woof " + id;
    }
}

class Cat extends Animal {
    Cat(int id) {
        super(id);
    }

    int legs() {
        return 4 - id % 2;
    }

    void feed() {
        meals += 2;
    }

    String sound() {
        return "meow " + id;
    }
}
