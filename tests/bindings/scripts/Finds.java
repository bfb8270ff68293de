// Steps of the FindFile natives on the listing the steps keep in a static.
public class Finds {
    static FindFile find;

    static String first(String pattern, int flags) {
        find = new FindFile();
        return find.first(pattern, flags);
    }

    // first again on the same object.
    static String again(String pattern, int flags) {
        return find.first(pattern, flags);
    }

    static String next() {
        return find.next();
    }

    static void close() {
        find.close();
    }

    static int handle() {
        return find.handle;
    }

    static void setHandle(int value) {
        find.handle = value;
    }
}
