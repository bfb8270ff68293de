/*
 * Marks variables with kind 2, by which concatenate keeps their declared type.
 */
#include "script/runtime/Variable.h"

int Variable::kind() const {
    return 2;
}
