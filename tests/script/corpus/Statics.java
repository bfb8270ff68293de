// Static fields, their initialisers and static methods of classes without
// subclasses.
public class Statics {
    static int calls = 100;
    static int seed = 7;
    static String banner = "ready";

    static int next() {
        calls++;
        seed = seed * 1103515245 + 12345;
        return seed >>> 16;
    }

    public static void main(String[] args) {
        Out.print(banner);
        Out.print(calls);
        for (int i = 0; i < 4; i++) {
            Out.print(next());
        }
        Out.print(calls);
        Out.print(Registry.count);
        Registry.add(5);
        Registry.add(9);
        Out.print(Registry.count);
        Out.print(Registry.total);
        Registry a = new Registry();
        Registry b = new Registry();
        Out.print(a.serial);
        Out.print(b.serial);
        Out.print(Registry.made);
    }
}

class Registry {
    static int count;
    static int total = 1000;
    static int made;
    int serial;

    Registry() {
        made++;
        serial = made * 10;
    }

    static void add(int value) {
        count++;
        total += value;
    }
}
