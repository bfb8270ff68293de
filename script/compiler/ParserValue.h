#pragma once

class ATree;
class T_VmList;

// The value the parser keeps with each stack entry: a token's integer (a
// number, float bits or pool index), a node, or a bare list of nodes not yet
// owned by a parent.
union ParserValue {
    int value;
    ATree* node;
    T_VmList* list;
};
