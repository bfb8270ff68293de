class Car extends Truck {
    int speed() {
        return gear;
    }
}

class Truck extends Car {
}
