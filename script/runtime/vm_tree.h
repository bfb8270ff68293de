#pragma once

class ATree;

// Facts about code-tree nodes that the walk and the compiled code both
// decide by.

// Whether an expression's value is dropped: it stands as a statement of a
// block or of a tested part, or in a loop other than as the loop's test
// (the body of do-while and of a for without test sit right under the loop).
bool vm_tree_is_statement(const ATree* node);

// Whether entering node only moves on to its first child, or completes the
// node when it has none.
bool vm_tree_enters_first_child(const ATree* node);

// The nearest JT_LOOP above node, or null.
ATree* vm_tree_nearest_loop(const ATree* node);

// Whether node is a JT_OP of the conditional operator "?:".
bool vm_tree_is_conditional(const ATree* node);
