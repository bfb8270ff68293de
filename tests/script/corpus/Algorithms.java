// Small algorithms over arrays and loops: a prime sieve, binary search,
// Collatz lengths, a stack of objects and the clock read twice.
public class Algorithms {
    static int primesBelow(int n) {
        int[] composite = new int[n];
        int count = 0;
        for (int i = 2; i < n; i++) {
            if (composite[i] == 0) {
                count++;
                for (int j = i * i; j < n; j += i) {
                    composite[j] = 1;
                }
            }
        }
        return count;
    }

    static int find(int[] sorted, int wanted) {
        int low = 0;
        int high = sorted.length - 1;
        int found = -1;
        while (low <= high && found < 0) {
            int mid = (low + high) / 2;
            if (sorted[mid] == wanted) {
                found = mid;
            } else if (sorted[mid] < wanted) {
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        return found;
    }

    static int collatz(int n) {
        int steps = 0;
        while (n != 1) {
            if (n % 2 == 0) {
                n = n / 2;
            } else {
                n = 3 * n + 1;
            }
            steps++;
        }
        return steps;
    }

    public static void main(String[] args) {
        int start = Out.millis();
        Out.print(primesBelow(1000));
        int[] odd = new int[50];
        for (int i = 0; i < odd.length; i++) {
            odd[i] = 2 * i + 1;
        }
        Out.print(find(odd, 37));
        Out.print(find(odd, 38));
        Out.print(find(odd, 99));
        int longest = 0;
        int at = 0;
        for (int i = 1; i < 300; i++) {
            int c = collatz(i);
            if (c > longest) {
                longest = c;
                at = i;
            }
        }
        Out.print(at + " takes " + longest);
        Stack stack = new Stack();
        for (int i = 0; i < 6; i++) {
            stack.push(i * 3);
        }
        String popped = "";
        while (stack.size > 0) {
            popped = popped + stack.pop() + " ";
        }
        Out.print(popped);
        if (Out.millis() - start >= 0) {
            Out.print("the clock goes forward");
        }
    }
}

class Entry {
    int value;
    Entry below;
}

class Stack {
    Entry top;
    int size;

    void push(int value) {
        Entry e = new Entry();
        e.value = value;
        e.below = top;
        top = e;
        size++;
    }

    int pop() {
        Entry e = top;
        top = e.below;
        size--;
        return e.value;
    }
}
