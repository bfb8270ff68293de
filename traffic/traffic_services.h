#pragma once

// Installs the traffic: fills the traffic entries of the world's upward table
// (world_bindings: the traffic manager a city ground makes) and of the
// vehicles' (vehicle_services: the traffic drivers of car objects). The
// programs that run the world install it beside the bindings; tests do the
// same.
void traffic_install_services();
// Empties the entries again.
void traffic_remove_services();
