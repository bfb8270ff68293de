#pragma once

#include <cstdint>

class ATree;
class T_VmList;

// The tree-building steps of the parser's reductions. Every node records the
// scanner's line at the moment it is made. A node or list the heap cannot hold
// is null, every step accepts null arguments and the failure is remembered, so
// a reduction never touches a missing node and the parser can refuse the
// source cleanly at its end (vm_tree_failed).

// Forgets an earlier allocation failure; called when a parse starts.
void vm_tree_reset();
// Whether a node or list could not be allocated since the last reset.
bool vm_tree_failed();

ATree* vm_tree(std::uint32_t type);
ATree* vm_tree(std::uint32_t type, std::int32_t payload);
// Appends child to node (either may be null); the result is node.
ATree* vm_tree_add(ATree* node, ATree* child);
// Makes list node's child list (node must have no children yet); a null node
// deletes the list with its members. The result is node.
ATree* vm_tree_adopt(ATree* node, T_VmList* list);
// Deletes a node and its subtree; null is ignored.
void vm_tree_delete(ATree* node);

// A bare list of nodes, collected before the node that owns them exists.
T_VmList* vm_list();
// Appends node to list (a null node is skipped; a null list deletes node).
T_VmList* vm_list_add(T_VmList* list, ATree* node);
// Deletes a list and every node in it; null is ignored.
void vm_list_delete(T_VmList* list);

// A JT_TYPE node of code with a JT_NAME child when name is given (codes 4 to
// 6) and a JT_DIMS child when dims is above 0.
ATree* vm_tree_type(int code, ATree* name, int dims);
// Adds one dimension to a JT_TYPE node (creating its JT_DIMS child).
ATree* vm_tree_add_dimension(ATree* type);
// A JT_NAME node of one JT_IDENT component.
ATree* vm_tree_name(int identUtf8);
// Retypes node (JT_NAME into JT_PACKAGE_NAME or JT_CLASS_NAME).
ATree* vm_tree_retype(ATree* node, std::uint32_t type);
