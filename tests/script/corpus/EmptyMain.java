// A program whose main has nothing to run.
public class EmptyMain {
    public static void main(String[] args) {
    }
}
