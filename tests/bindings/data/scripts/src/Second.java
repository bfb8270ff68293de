// The other source System.compileAll finds below "scripts".
public class Second {
    static int two() {
        return 2;
    }
}
