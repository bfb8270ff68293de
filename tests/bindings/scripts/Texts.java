// Steps of the String and Integer natives: each hands its arguments to one
// native and answers its result.
public class Texts {
    static int length(String text) {
        return text.length();
    }

    static int intValue(String text) {
        return text.intValue();
    }

    static float floatValue(String text) {
        return text.floatValue();
    }

    static String token(String text, int index, String separators) {
        return text.token(index, separators);
    }

    static String append(String text, int character) {
        return text.append(character);
    }

    static String decimal(int value) {
        return Integer.toString(value);
    }

    static String hex(int value) {
        return Integer.toHexString(value);
    }
}
