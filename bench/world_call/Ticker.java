// The script call benchmark's object: its control adds the lag to a total.
class Ticker {
    float elapsed;

    void control(float dt) {
        elapsed = elapsed + dt;
    }
}
