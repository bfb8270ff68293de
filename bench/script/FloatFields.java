// 1000000 updates of float fields.
public class FloatFields {
    public static void main(String[] args) {
        Particle p = new Particle();
        for (int i = 0; i < 500000; i++) {
            p.x += 0.25f;
            p.y -= 0.5f;
        }
        Out.printBits(p.x);
        Out.printBits(p.y);
    }
}

class Particle {
    float x;
    float y;
}
