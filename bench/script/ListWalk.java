// A list of 100000 nodes built, then walked.
public class ListWalk {
    public static void main(String[] args) {
        ListNode head = null;
        for (int i = 0; i < 100000; i++) {
            ListNode n = new ListNode();
            n.value = i;
            n.next = head;
            head = n;
        }
        int sum = 0;
        int count = 0;
        for (ListNode n = head; n != null; n = n.next) {
            sum += n.value;
            count++;
        }
        Out.print(count);
        Out.print(sum);
    }
}

class ListNode {
    int value;
    ListNode next;
}
