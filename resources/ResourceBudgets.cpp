/*
 * Defines the one shared budget object, which starts with the default limits.
 */
#include "resources/ResourceBudgets.h"

ResourceBudgets res_budgets;
