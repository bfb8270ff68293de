/*
 * Defines the single call table, value-initialised to null function pointers.
 */
#include "vehicles/VehicleServices.h"

VehicleServices vehicle_services = {};
