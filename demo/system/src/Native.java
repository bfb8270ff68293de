// Objects that carry a native object: its token sits in "ptr", the first
// variable of every instance.
public class Native extends Object {
    int ptr;
}
