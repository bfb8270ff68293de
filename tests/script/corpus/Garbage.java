// Many short-lived objects and Strings beside a long-lived list: the
// collector runs during the program and the survivors keep their data.
public class Garbage {
    public static void main(String[] args) {
        Item keep = null;
        int made = 0;
        for (int i = 0; i < 3000; i++) {
            Item t = new Item(i, "item " + i);
            made++;
            if (i % 250 == 0) {
                t.next = keep;
                keep = t;
            }
        }
        Out.print(made);
        int count = 0;
        int sum = 0;
        String names = "";
        for (Item it = keep; it != null; it = it.next) {
            count++;
            sum += it.id;
            names = names + it.name + ";";
        }
        Out.print(count);
        Out.print(sum);
        Out.print(names);
        int[] arr = null;
        for (int i = 0; i < 500; i++) {
            arr = new int[8];
            int j = 7;
            arr[j] = i;
        }
        int last = 7;
        Out.print(arr[last]);
        Object held = new Item[4];
        for (int i = 0; i < 400; i++) {
            Item spare = new Item(i, "spare");
            if (spare.id < 0) {
                Out.print("never");
            }
        }
        Item[] box = new Item[4];
        int slot = 2;
        box[slot] = new Item(77, "boxed");
        for (int i = 0; i < 400; i++) {
            String s = "s" + i;
            if (s == null) {
                Out.print("never");
            }
        }
        Item got = box[slot];
        Out.print(got.name + " " + got.id);
        if (held != null) {
            Out.print("held");
        }
    }
}

class Item {
    int id;
    String name;
    Item next;

    Item(int id, String name) {
        this.id = id;
        this.name = name;
    }
}
