// A handle to a car.
public class Vehicle extends GameRef {
    native float getSpeedSquare();
}
