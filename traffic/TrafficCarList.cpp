/*
 * Keeps the order of cars by rewriting links inside the cars, with first and last standing in
 * where a neighbour is null.
 */
#include "traffic/TrafficCar.h"

// The car must be off every list, since its old links are overwritten without being undone.
void TrafficCarList::append(TrafficCar* car) {
    car->ahead = last;
    car->behind = nullptr;
    if (last != nullptr) {
        last->behind = car;
    } else {
        first = car;
    }
    last = car;
    car->list = this;
}

void TrafficCarList::insertAhead(TrafficCar* car, TrafficCar* behind) {
    car->behind = behind;
    car->ahead = behind->ahead;
    // The old neighbour is relinked before behind->ahead is overwritten.
    if (behind->ahead != nullptr) {
        behind->ahead->behind = car;
    } else {
        first = car;
    }
    behind->ahead = car;
    car->list = this;
}

void TrafficCarList::remove(TrafficCar* car) {
    if (car->ahead != nullptr) {
        car->ahead->behind = car->behind;
    } else {
        first = car->behind;
    }
    if (car->behind != nullptr) {
        car->behind->ahead = car->ahead;
    } else {
        last = car->ahead;
    }
    car->ahead = nullptr;
    car->behind = nullptr;
    car->list = nullptr;
}
