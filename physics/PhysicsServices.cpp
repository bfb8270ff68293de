/*
 * Holds the one callback table, whose empty initialiser makes every entry null.
 */
#include "physics/PhysicsServices.h"

PhysicsServices phys_services = {};
