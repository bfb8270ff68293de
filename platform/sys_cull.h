#pragma once

#include "platform/CullBatch.h"

// The cull test functions, kept in a table indexed by volume mode times 8 plus
// test kind. Each rewrites the entries of its batch whose code equals the
// test's match code; entries of an unknown kind keep their code. "Inside" is
// only answered for an entry that lies wholly inside the volume; "outside"
// only for one that shares no point with it.

// The function of the table cell for (mode, kind), or null for an empty cell
// and for a mode or kind outside the table.
CullTestFunction sys_cull_function(int mode, int kind);

void sys_cull_sphere_overlap(int test, CullBatch& batch);
void sys_cull_sphere_contain(int test, CullBatch& batch);
void sys_cull_everything_contain(int test, CullBatch& batch);
void sys_cull_planes_overlap(int test, CullBatch& batch);
void sys_cull_planes_contain(int test, CullBatch& batch);
