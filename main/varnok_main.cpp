// varnok: the game. The platform library's start-up has run before main (it
// is linked into every program of ours); main stands for the Windows entry:
// it fills the world's upward table with the script bindings and the
// traffic, puts the vehicle types into the native type table and runs the
// game main in the working folder, the game's data folder. It reads no command line and
// answers 0 whatever the game did; fatal errors end the program themselves.

#include "bindings/bind_services.h"
#include "traffic/traffic_services.h"
#include "vehicles/car_services.h"
#include "world/world_main.h"

int main() {
    bind_install_services();
    traffic_install_services();
    car_install_services();
    world_main();
    car_remove_services();
    traffic_remove_services();
    bind_remove_services();
    return 0;
}
