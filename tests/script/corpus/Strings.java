// String concatenation with ints and other Strings, and += on Strings.
public class Strings {
    static String twice(String s) {
        return s + s;
    }

    static String label(String name, int value) {
        return name + "=" + value;
    }

    public static void main(String[] args) {
        String a = "abc";
        String b = a + "def";
        Out.print(b);
        Out.print(twice(a));
        Out.print(label("x", 42));
        Out.print(label("neg", -2147483647 - 1));
        Out.print("" + 0);
        Out.print(1 + 2 + "s" + 1 + 2);
        Out.print("n" + (1 + 2));
        String s = "";
        for (int i = 0; i < 5; i++) {
            s += i;
            s += ",";
        }
        Out.print(s);
        String t = "start";
        t = t + " " + t;
        Out.print(t);
        String[] words = new String[3];
        int w = 0;
        words[w] = "one";
        w = 1;
        words[w] = "two";
        w = 2;
        words[w] = "three";
        String joined = "";
        for (int i = 0; i < words.length; i++) {
            joined = joined + "[" + words[i] + "]";
        }
        Out.print(joined);
        Out.print("tab\there");
        Out.print("quote \" and backslash \\");
        Out.print("");
    }
}
