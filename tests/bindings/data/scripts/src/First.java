// One of the two sources System.compileAll finds below "scripts".
public class First {
    static int one() {
        return 1;
    }
}
