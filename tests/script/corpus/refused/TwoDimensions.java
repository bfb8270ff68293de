// expect: !Thread::run: multi-dimensional arrays not supported! at file "LTwoDimensions;" at line 4
public class TwoDimensions {
    public static void main(String[] args) {
        int[][] a = new int[2][2];
        Out.print("made");
    }
}
