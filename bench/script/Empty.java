// Nothing: the start-up cost that is taken off the other programs' times.
public class Empty {
    public static void main(String[] args) {
    }
}
