// A directory listing: "handle" is the listing, "flags" bit 0 skips folders.
public class FindFile extends Object {
    int handle;
    int flags;

    FindFile() {}

    native String first(String pattern, int flags);
    native String next();
    native void close();
}
