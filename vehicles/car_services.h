#pragma once

// Puts the vehicle types' factories into the world's native type table (the
// "part" row; the car joins it later) and takes them out again. The programs
// that run the world install them at start, beside the bindings; tests do
// the same. Installing also empties the vehicles' bot-type handle; removing
// releases it, so removal belongs before the resource engine's last
// deinitialisation or after it, never in a static destructor.
void car_install_services();
void car_remove_services();
