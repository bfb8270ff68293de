// expect: !Thread::run: unhandled literal type at file "LCharLiteral;" at line 4
public class CharLiteral {
    public static void main(String[] args) {
        int c = 'a';
        Out.print(c);
    }
}
