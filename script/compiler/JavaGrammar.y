/* The grammar of script sources: an LALR(1) grammar whose reductions build the
 * syntax tree (ATree) of one source file, rooted in a JT_UNIT node. Bison turns
 * it into the table parser yyparse at build time; the scanner (Scanner.cpp)
 * supplies the tokens. Constructs the machine cannot run are accepted here only
 * to end the program with their own message, the first one reduced winning. */

%require "3.0"
%define api.pure full
%define api.token.prefix {TOK_}
%define api.value.type {union ParserValue}
%expect 0

%code requires {
#include "script/compiler/ParserValue.h"
}

%code {
#include "platform/T_VmList.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/compiler/ATree.h"
#include "script/compiler/CompilerLog.h"
#include "script/compiler/Parser.h"
#include "script/compiler/ParserStack.h"
#include "script/compiler/ParserTree.h"
#include "script/compiler/Scanner.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/vm_fatal.h"

namespace {

ATree* parseRoot = nullptr;

int yylex(ParserValue* value) {
    return vm_scan_token(&value->value);
}

void yyerror(const char* message) {
    vm_compiler_log_at_line(message, vm_scanner_line());
}

ATree* literal(ATree* node) {
    return vm_tree_add(vm_tree(JT_OP, JT_OP_LITERAL), node);
}

ATree* binary(int op, ATree* left, ATree* right) {
    return vm_tree_add(vm_tree_add(vm_tree(JT_OP, op), left), right);
}

ATree* unary(int op, ATree* operand) {
    return vm_tree_add(vm_tree(JT_OP, op), operand);
}

// A call: JT_OP 27[JT_ARGS, the target parts].
ATree* call(ATree* args, ATree* first, ATree* second) {
    return vm_tree_add(vm_tree_add(vm_tree_add(vm_tree(JT_OP, JT_OP_CALL), args), first), second);
}

// this(args); or super(args); as a statement, and the implicit super() call.
ATree* constructor_call(ATree* args, std::uint32_t target) {
    return vm_tree_add(vm_tree(JT_IF), call(args, vm_tree(target), nullptr));
}

ATree* implicit_super_call() {
    return constructor_call(vm_tree(JT_ARGS), JT_SUPER_CALL);
}

// JT_THEN[yes, JT_ELSE, no]; no may be absent (then no JT_ELSE either).
ATree* then_part(ATree* yes, ATree* no) {
    ATree* then = vm_tree_add(vm_tree(JT_THEN), yes);
    if (no != nullptr) {
        vm_tree_add(vm_tree_add(then, vm_tree(JT_ELSE)), no);
    }
    return then;
}

// The JT_UTF8 index of a fixed text in the compile-time pool.
int pool_text(const char* text) {
    ConstantPool* pool = vm_scanner_pool();
    return pool != nullptr ? pool->addUtf8(text) : -1;
}

// The resource literal a.b:12r: the name's components joined with "\" and
// ".rpk" name the package file; the literal is a CPN_RESREF of that text and
// the number. The name node is deleted.
ATree* resource_literal(ATree* name, int number) {
    ConstantPool* pool = vm_scanner_pool();
    int length = 5;
    for (ATree* part = name != nullptr ? name->firstChild() : nullptr; part != nullptr;
         part = part->nextSibling()) {
        const char* text = pool != nullptr ? pool->getUtf8(part->getPayload()) : nullptr;
        length += (text != nullptr ? sys_strlen(text) : 0) + 1;
    }
    int index = -1;
    auto* path = static_cast<char*>(sys_alloc(length));
    if (path != nullptr && pool != nullptr) {
        path[0] = 0;
        for (ATree* part = name != nullptr ? name->firstChild() : nullptr; part != nullptr;
             part = part->nextSibling()) {
            const char* text = pool->getUtf8(part->getPayload());
            if (part != name->firstChild()) {
                sys_strcat(path, "\\");
            }
            sys_strcat(path, text != nullptr ? text : "");
        }
        sys_strcat(path, ".rpk");
        index = pool->addResRef(pool->addUtf8(path), number);
    }
    sys_free(path);
    vm_tree_delete(name);
    return vm_tree(JT_RESOURCE, index);
}

// new T[s1][s2][]...: JT_OP 32[sizes..., [JT_EXTRA_DIMS n], JT_OP 31[T with
// the total number of dimensions]].
ATree* new_array(int code, ATree* name, T_VmList* sizes, int extra) {
    int count = 0;
    if (sizes != nullptr) {
        for (T_ListNode* node = sizes->first(); node != nullptr; node = node->next()) {
            ++count;
        }
    }
    ATree* array = vm_tree_adopt(vm_tree(JT_OP, JT_OP_NEW_ARRAY), sizes);
    if (extra > 0) {
        vm_tree_add(array, vm_tree(JT_EXTRA_DIMS, extra));
    }
    ATree* element = vm_tree_type(code, name, count + extra);
    return vm_tree_add(array, unary(JT_OP_ARRAY_ELEMENT_TYPE, element));
}

ATree* loop_with(ATree* loop, ATree* a, ATree* b, ATree* c, ATree* d) {
    return vm_tree_add(vm_tree_add(vm_tree_add(vm_tree_add(loop, a), b), c), d);
}

} // namespace

// The stacks live in ParserStack; the parser starts on a one-entry array and
// moves onto them at its first push.
#define YYINITDEPTH 1
#define yyoverflow(message, states, statesBytes, values, valuesBytes, depth)                     \
    vm_parser_grow_stacks((void**)(states), (int)sizeof(**(states)), (void**)(values),           \
                          (int)sizeof(**(values)), (long)((statesBytes) / sizeof(**(states))),   \
                          depth)
}

%token ABSTRACT BOOLEAN BREAK BYTE CASE CATCH CHAR CLASS CONTINUE DEFAULT DO DOUBLE ELSE
%token EXTENDS FINAL FINALLY FLOAT FOR IF IMPLEMENTS IMPORT INSTANCEOF INT INTERFACE LONG
%token NATIVE NEW PACKAGE PRIVATE PROTECTED PUBLIC RETURN SHORT STATIC SUPER SWITCH
%token SYNCHRONIZED THIS THROW THROWS TRANSIENT TRY VOID VOLATILE WHILE NULL
%token <value> IDENT INTLIT FLOATLIT BOOLLIT CHARLIT STRINGLIT RESNUM
%token EQ NE LE GE ANDAND OROR INC DEC SHL SHR USHR
%token ADD_ASSIGN SUB_ASSIGN MUL_ASSIGN DIV_ASSIGN MOD_ASSIGN AND_ASSIGN OR_ASSIGN XOR_ASSIGN
%token SHL_ASSIGN SHR_ASSIGN USHR_ASSIGN
%token RESCOLON

%precedence NO_ELSE
%precedence ELSE

%type <node> package_opt import type_declarations_opt type_declaration class_declaration
%type <node> super_opt class_member field_declaration method_declaration method_header
%type <node> method_body constructor_declaration constructor_body explicit_call static_init
%type <node> interface_declaration name type reference_type array_type var_declarator
%type <node> var_initializer array_initializer param block block_statement local_declaration
%type <node> statement statement_expression for_init_opt for_update_opt expression_opt
%type <node> literal primary primary_no_new_array class_creation array_creation field_access
%type <node> method_call array_access args_opt postfix_expression unary_expression
%type <node> unary_not_plus_minus cast_expression multiplicative additive shift relational
%type <node> equality bit_and bit_xor bit_or logical_and logical_or conditional
%type <node> assignment_expression assignment left_hand_side expression
%type <list> imports_opt type_declarations class_members_opt var_declarators params_opt
%type <list> params block_statements statement_expressions arguments dim_exprs
%type <value> modifiers_opt modifiers modifier primitive_type var_declarator_id dims_opt dims
%type <value> assignment_operator

%destructor { vm_tree_delete($$); } <node>
%destructor { vm_list_delete($$); } <list>

%start goal

%initial-action {
    parseRoot = nullptr;
    vm_tree_reset();
}

%%

goal:
    package_opt imports_opt type_declarations_opt {
        ATree* unit = vm_tree(JT_UNIT);
        vm_tree_add(unit, $1);
        vm_tree_add(unit, vm_tree_adopt(vm_tree(JT_IMPORTS), $2));
        vm_tree_add(unit, $3);
        if (vm_tree_failed()) {
            vm_tree_delete(unit);
            vm_compiler_log_at_line("yyparse: memory exhausted", vm_scanner_line());
            YYABORT;
        }
        parseRoot = unit;
    }
    ;

package_opt:
    %empty { $$ = nullptr; }
    | PACKAGE name ';' { $$ = $2; }
    ;

imports_opt:
    %empty { $$ = vm_list(); }
    | imports_opt import { $$ = vm_list_add($1, $2); }
    ;

import:
    IMPORT name ';' {
        $$ = vm_tree_add(vm_tree(JT_IMPORT), vm_tree_retype($2, JT_CLASS_NAME));
    }
    | IMPORT name '.' '*' ';' {
        $$ = vm_tree_add(vm_tree(JT_IMPORT_ALL), vm_tree_retype($2, JT_CLASS_NAME));
    }
    | IMPORT name ':' name ';' {
        $$ = vm_tree_add(vm_tree_add(vm_tree(JT_IMPORT), vm_tree_retype($2, JT_PACKAGE_NAME)),
                         vm_tree_retype($4, JT_CLASS_NAME));
    }
    | IMPORT name ':' name '.' '*' ';' {
        $$ = vm_tree_add(vm_tree_add(vm_tree(JT_IMPORT_ALL), vm_tree_retype($2, JT_PACKAGE_NAME)),
                         vm_tree_retype($4, JT_CLASS_NAME));
    }
    | IMPORT name ':' '*' ';' {
        $$ = vm_tree_add(vm_tree(JT_IMPORT_ALL), vm_tree_retype($2, JT_PACKAGE_NAME));
    }
    ;

type_declarations_opt:
    %empty { $$ = nullptr; }
    | type_declarations { $$ = vm_tree_adopt(vm_tree(JT_TYPES), $1); }
    ;

type_declarations:
    type_declaration { $$ = vm_list_add(vm_list(), $1); }
    | type_declarations type_declaration { $$ = vm_list_add($1, $2); }
    ;

type_declaration:
    class_declaration
    | interface_declaration
    | ';' { $$ = nullptr; }
    ;

/* Modifiers: the bits of JT_MODIFIERS. */
modifiers_opt:
    %empty { $$ = 0; }
    | modifiers
    ;

modifiers:
    modifier
    | modifiers modifier { $$ = $1 | $2; }
    ;

modifier:
    PUBLIC { $$ = 0x1; }
    | PROTECTED { $$ = 0x2; }
    | PRIVATE { $$ = 0x4; }
    | STATIC { $$ = 0x8; }
    | ABSTRACT { $$ = 0x10; }
    | FINAL { $$ = 0x20; }
    | NATIVE { $$ = 0x40; }
    | SYNCHRONIZED { $$ = 0x80; }
    | TRANSIENT { $$ = 0x100; }
    | VOLATILE { $$ = 0x200; }
    ;

/* Classes: members in source order, JT_MODIFIERS, then the superclass. */
class_declaration:
    modifiers_opt CLASS IDENT super_opt interfaces_opt '{' class_members_opt '}' {
        $$ = vm_tree_adopt(vm_tree(JT_CLASS, $3), $7);
        vm_tree_add($$, vm_tree(JT_MODIFIERS, $1));
        vm_tree_add($$, $4);
    }
    ;

super_opt:
    %empty { $$ = nullptr; }
    | EXTENDS name { $$ = vm_tree_type(5, $2, 0); }
    ;

/* The implements list is parsed and dropped. */
interfaces_opt:
    %empty
    | IMPLEMENTS class_type_list
    ;

class_type_list:
    name { vm_tree_delete($1); }
    | class_type_list ',' name { vm_tree_delete($3); }
    ;

class_members_opt:
    %empty { $$ = vm_list(); }
    | class_members_opt class_member { $$ = vm_list_add($1, $2); }
    ;

class_member:
    field_declaration
    | method_declaration
    | constructor_declaration
    | static_init
    ;

field_declaration:
    modifiers_opt type var_declarators ';' {
        $$ = vm_tree_adopt(vm_tree(JT_FIELDS), $3);
        vm_tree_add($$, vm_tree(JT_MODIFIERS, $1));
        vm_tree_add($$, $2);
    }
    ;

var_declarators:
    var_declarator { $$ = vm_list_add(vm_list(), $1); }
    | var_declarators ',' var_declarator { $$ = vm_list_add($1, $3); }
    ;

/* "[]" after the name is ignored; an array initializer is dropped. */
var_declarator:
    var_declarator_id { $$ = vm_tree(JT_VAR, $1); }
    | var_declarator_id '=' var_initializer { $$ = vm_tree_add(vm_tree(JT_VAR, $1), $3); }
    ;

var_declarator_id:
    IDENT
    | var_declarator_id '[' ']' { $$ = $1; }
    ;

var_initializer:
    expression
    | array_initializer
    ;

array_initializer:
    '{' '}' { $$ = nullptr; }
    | '{' initializers '}' { $$ = nullptr; }
    | '{' initializers ',' '}' { $$ = nullptr; }
    ;

initializers:
    var_initializer { vm_tree_delete($1); }
    | initializers ',' var_initializer { vm_tree_delete($3); }
    ;

/* Methods: JT_METHOD[JT_PARAMS, JT_MODIFIERS, JT_TYPE, JT_BLOCK]. */
method_declaration:
    method_header method_body { $$ = vm_tree_add($1, $2); }
    ;

method_header:
    modifiers_opt type IDENT '(' params_opt ')' throws_opt {
        $$ = vm_tree_add(vm_tree(JT_METHOD, $3), vm_tree_adopt(vm_tree(JT_PARAMS), $5));
        vm_tree_add($$, vm_tree(JT_MODIFIERS, $1));
        vm_tree_add($$, $2);
    }
    | modifiers_opt VOID IDENT '(' params_opt ')' throws_opt {
        $$ = vm_tree_add(vm_tree(JT_METHOD, $3), vm_tree_adopt(vm_tree(JT_PARAMS), $5));
        vm_tree_add($$, vm_tree(JT_MODIFIERS, $1));
        vm_tree_add($$, vm_tree_type(7, nullptr, 0));
    }
    ;

throws_opt:
    %empty
    | THROWS class_type_list
    ;

method_body:
    block
    | ';' { $$ = vm_tree(JT_BLOCK); }
    ;

params_opt:
    %empty { $$ = vm_list(); }
    | params
    ;

params:
    param { $$ = vm_list_add(vm_list(), $1); }
    | params ',' param { $$ = vm_list_add($1, $3); }
    ;

param:
    type var_declarator_id { $$ = vm_tree_add(vm_tree(JT_VAR, $2), $1); }
    ;

/* Constructors: the block starts with the explicit or the implicit call. */
constructor_declaration:
    modifiers_opt IDENT '(' params_opt ')' throws_opt constructor_body {
        $$ = vm_tree_add(vm_tree(JT_CONSTRUCTOR, $2), vm_tree_adopt(vm_tree(JT_PARAMS), $4));
        vm_tree_add($$, vm_tree(JT_MODIFIERS, $1));
        vm_tree_add($$, $7);
    }
    ;

constructor_body:
    '{' explicit_call block_statements '}' {
        $$ = vm_tree_adopt(vm_tree(JT_BLOCK), vm_list_add(vm_list(), $2));
        for (T_ListNode* node = $3 != nullptr ? $3->first() : nullptr; node != nullptr;) {
            T_ListNode* next = node->next();
            vm_tree_add($$, static_cast<ATree*>(node->unlink()));
            node = next;
        }
        vm_list_delete($3);
    }
    | '{' explicit_call '}' { $$ = vm_tree_add(vm_tree(JT_BLOCK), $2); }
    | '{' block_statements '}' {
        $$ = vm_tree_adopt(vm_tree(JT_BLOCK), vm_list_add(vm_list(), implicit_super_call()));
        for (T_ListNode* node = $2 != nullptr ? $2->first() : nullptr; node != nullptr;) {
            T_ListNode* next = node->next();
            vm_tree_add($$, static_cast<ATree*>(node->unlink()));
            node = next;
        }
        vm_list_delete($2);
    }
    | '{' '}' { $$ = vm_tree_add(vm_tree(JT_BLOCK), implicit_super_call()); }
    | ';' { $$ = vm_tree_add(vm_tree(JT_BLOCK), implicit_super_call()); }
    ;

explicit_call:
    THIS '(' args_opt ')' ';' { $$ = constructor_call($3, JT_THIS_CALL); }
    | SUPER '(' args_opt ')' ';' { $$ = constructor_call($3, JT_SUPER_CALL); }
    ;

static_init:
    STATIC '{' '}' { $$ = vm_tree(JT_STATIC_INIT); }
    | STATIC '{' block_statements '}' { $$ = vm_tree_adopt(vm_tree(JT_STATIC_INIT), $3); }
    ;

/* Interfaces leave only their modifiers; the members are parsed and dropped. */
interface_declaration:
    modifiers_opt INTERFACE IDENT interface_extends_opt '{' interface_members_opt '}' {
        $$ = vm_tree(JT_MODIFIERS, $1);
    }
    ;

interface_extends_opt:
    %empty
    | EXTENDS class_type_list
    ;

interface_members_opt:
    %empty
    | interface_members_opt interface_member
    ;

interface_member:
    field_declaration { vm_tree_delete($1); }
    | method_header ';' { vm_tree_delete($1); }
    ;

/* Types. */
primitive_type:
    BOOLEAN { $$ = 1; }
    | BYTE { $$ = 2; }
    | SHORT { $$ = 2; }
    | INT { $$ = 2; }
    | LONG { $$ = 2; }
    | CHAR { $$ = 2; }
    | FLOAT { $$ = 3; }
    | DOUBLE { $$ = 3; }
    ;

type:
    primitive_type { $$ = vm_tree_type($1, nullptr, 0); }
    | reference_type
    ;

reference_type:
    name { $$ = vm_tree_type(4, $1, 0); }
    | array_type
    ;

array_type:
    primitive_type '[' ']' { $$ = vm_tree_type($1, nullptr, 1); }
    | name '[' ']' { $$ = vm_tree_type(4, $1, 1); }
    | array_type '[' ']' { $$ = vm_tree_add_dimension($1); }
    ;

name:
    IDENT { $$ = vm_tree_name($1); }
    | name '.' IDENT { $$ = vm_tree_add($1, vm_tree(JT_IDENT, $3)); }
    ;

/* Blocks and statements. */
block:
    '{' '}' { $$ = vm_tree(JT_BLOCK); }
    | '{' block_statements '}' { $$ = vm_tree_adopt(vm_tree(JT_BLOCK), $2); }
    ;

block_statements:
    block_statement { $$ = vm_list_add(vm_list(), $1); }
    | block_statements block_statement { $$ = vm_list_add($1, $2); }
    ;

block_statement:
    local_declaration ';'
    | statement
    ;

local_declaration:
    type var_declarators {
        $$ = vm_tree_add(vm_tree_adopt(vm_tree(JT_LOCALS), $2), $1);
    }
    ;

statement:
    block
    | ';' { $$ = vm_tree(JT_EMPTY); }
    | IDENT ':' statement {
        vm_fatal("labeled statements not supported yet!");
        vm_tree_delete($3);
        $$ = nullptr;
    }
    | statement_expression ';'
    | IF '(' expression ')' statement %prec NO_ELSE {
        $$ = vm_tree_add(vm_tree_add(vm_tree(JT_IF), $3), then_part($5, nullptr));
    }
    | IF '(' expression ')' statement ELSE statement {
        $$ = vm_tree_add(vm_tree_add(vm_tree(JT_IF), $3), then_part($5, $7));
    }
    | WHILE '(' expression ')' statement {
        $$ = loop_with(vm_tree(JT_LOOP), $3, then_part($5, vm_tree(JT_BREAK)),
                       vm_tree(JT_LOOP_END), nullptr);
    }
    | DO statement WHILE '(' expression ')' ';' {
        $$ = loop_with(vm_tree(JT_LOOP), $2, vm_tree(JT_CONTINUE_AT), $5,
                       then_part(vm_tree(JT_LOOP_END), vm_tree(JT_BREAK)));
    }
    | FOR '(' for_init_opt ';' expression_opt ';' for_update_opt ')' statement {
        ATree* loop = vm_tree(JT_LOOP);
        if ($5 != nullptr) {
            loop_with(loop, $5, then_part($9, vm_tree(JT_BREAK)), nullptr, nullptr);
        } else {
            vm_tree_add(loop, $9);
        }
        if ($7 != nullptr) {
            loop_with(loop, vm_tree(JT_CONTINUE_AT), $7, nullptr, nullptr);
        }
        vm_tree_add(loop, vm_tree(JT_LOOP_END));
        $$ = vm_tree_add(vm_tree_add(vm_tree(JT_BLOCK), $3), loop);
    }
    | SWITCH '(' expression ')' switch_block {
        vm_fatal("switch statements not supported yet!");
        vm_tree_delete($3);
        $$ = nullptr;
    }
    | BREAK ';' { $$ = vm_tree(JT_BREAK); }
    | BREAK IDENT ';' { $$ = vm_tree(JT_BREAK); }
    | CONTINUE ';' { $$ = vm_tree(JT_CONTINUE); }
    | CONTINUE IDENT ';' { $$ = vm_tree(JT_CONTINUE); }
    | RETURN ';' { $$ = vm_tree(JT_RETURN); }
    | RETURN expression ';' { $$ = vm_tree_add(vm_tree(JT_RETURN_VALUE), $2); }
    | THROW expression ';' {
        vm_fatal("throw statements not supported yet!");
        vm_tree_delete($2);
        $$ = nullptr;
    }
    | SYNCHRONIZED '(' expression ')' block {
        vm_fatal("synchonized statements not supported yet!");
        vm_tree_delete($3);
        vm_tree_delete($5);
        $$ = nullptr;
    }
    | TRY block catches {
        vm_fatal("try statements not supported yet!");
        vm_tree_delete($2);
        $$ = nullptr;
    }
    | TRY block finally {
        vm_fatal("try statements not supported yet!");
        vm_tree_delete($2);
        $$ = nullptr;
    }
    | TRY block catches finally {
        vm_fatal("try statements not supported yet!");
        vm_tree_delete($2);
        $$ = nullptr;
    }
    ;

switch_block:
    '{' '}'
    | '{' switch_groups '}'
    | '{' switch_labels '}'
    | '{' switch_groups switch_labels '}'
    ;

switch_groups:
    switch_group
    | switch_groups switch_group
    ;

switch_group:
    switch_labels block_statements { vm_list_delete($2); }
    ;

switch_labels:
    switch_label
    | switch_labels switch_label
    ;

switch_label:
    CASE expression ':' { vm_tree_delete($2); }
    | DEFAULT ':'
    ;

catches:
    catch
    | catches catch
    ;

catch:
    CATCH '(' param ')' block {
        vm_fatal("catch statements not supported yet!");
        vm_tree_delete($3);
        vm_tree_delete($5);
    }
    ;

finally:
    FINALLY block {
        vm_fatal("finally statements not supported yet!");
        vm_tree_delete($2);
    }
    ;

/* Statement expressions stand bare: an assignment is JT_ASSIGN itself. */
statement_expression:
    assignment
    | INC unary_expression { $$ = unary(JT_OP_PRE_INCREMENT, $2); }
    | DEC unary_expression { $$ = unary(JT_OP_PRE_DECREMENT, $2); }
    | postfix_expression INC { $$ = unary(JT_OP_POST_INCREMENT, $1); }
    | postfix_expression DEC { $$ = unary(JT_OP_POST_DECREMENT, $1); }
    | method_call
    | class_creation
    ;

statement_expressions:
    statement_expression { $$ = vm_list_add(vm_list(), $1); }
    | statement_expressions ',' statement_expression { $$ = vm_list_add($1, $3); }
    ;

for_init_opt:
    %empty { $$ = nullptr; }
    | statement_expressions { $$ = vm_tree_adopt(vm_tree(JT_BLOCK), $1); }
    | local_declaration
    ;

for_update_opt:
    %empty { $$ = nullptr; }
    | statement_expressions { $$ = vm_tree_adopt(vm_tree(JT_BLOCK), $1); }
    ;

expression_opt:
    %empty { $$ = nullptr; }
    | expression
    ;

/* Expressions. */
literal:
    INTLIT { $$ = vm_tree(JT_INT, $1); }
    | FLOATLIT { $$ = vm_tree(JT_FLOAT, $1); }
    | BOOLLIT { $$ = vm_tree(JT_BOOL, $1); }
    | CHARLIT { $$ = vm_tree(JT_CHAR, $1); }
    | STRINGLIT { $$ = vm_tree(JT_STRING, $1); }
    | NULL { $$ = vm_tree(JT_NULL); }
    | name RESCOLON RESNUM { $$ = resource_literal($1, $3); }
    ;

primary:
    primary_no_new_array
    | array_creation
    ;

primary_no_new_array:
    literal { $$ = literal($1); }
    | THIS { $$ = vm_tree_name(pool_text("this")); }
    | '(' expression ')' { $$ = $2; }
    | class_creation
    | field_access
    | method_call
    | array_access
    ;

class_creation:
    NEW name '(' args_opt ')' {
        ATree* type = vm_tree_type(5, $2, 0);
        ATree* init = vm_tree_add(vm_tree(JT_NEW_INIT), ATree::copy(type));
        $$ = vm_tree_add(vm_tree_add(vm_tree_add(vm_tree(JT_OP, JT_OP_NEW), type), $4), init);
    }
    ;

args_opt:
    %empty { $$ = vm_tree(JT_ARGS); }
    | arguments { $$ = vm_tree_adopt(vm_tree(JT_ARGS), $1); }
    ;

arguments:
    expression { $$ = vm_list_add(vm_list(), $1); }
    | arguments ',' expression { $$ = vm_list_add($1, $3); }
    ;

array_creation:
    NEW primitive_type dim_exprs dims_opt { $$ = new_array($2, nullptr, $3, $4); }
    | NEW name dim_exprs dims_opt { $$ = new_array(5, $2, $3, $4); }
    ;

dim_exprs:
    '[' expression ']' { $$ = vm_list_add(vm_list(), $2); }
    | dim_exprs '[' expression ']' { $$ = vm_list_add($1, $3); }
    ;

dims_opt:
    %empty { $$ = 0; }
    | dims
    ;

dims:
    '[' ']' { $$ = 1; }
    | dims '[' ']' { $$ = $1 + 1; }
    ;

field_access:
    primary '.' IDENT { $$ = vm_tree_add(vm_tree(JT_FIELD_ACCESS, $3), $1); }
    | SUPER '.' IDENT { $$ = vm_tree(JT_FIELD_ACCESS, $3); }
    ;

method_call:
    name '(' args_opt ')' { $$ = call($3, vm_tree_add(vm_tree(JT_CALL_NAME), $1), nullptr); }
    | primary '.' IDENT '(' args_opt ')' { $$ = call($5, $1, vm_tree(JT_METHOD_NAME, $3)); }
    | SUPER '.' IDENT '(' args_opt ')' {
        $$ = call($5, vm_tree(JT_SUPER_METHOD_NAME, $3), nullptr);
    }
    ;

/* Only a plain name can be indexed: an index on any other primary would be
 * lost, so it is refused. */
array_access:
    name '[' expression ']' {
        $$ = vm_tree_add(vm_tree_add(vm_tree(JT_INDEX), vm_tree_add(vm_tree(JT_IF), $3)), $1);
    }
    | primary_no_new_array '[' expression ']' {
        vm_fatal("array access on an expression not supported yet");
        vm_tree_delete($1);
        vm_tree_delete($3);
        $$ = nullptr;
    }
    ;

postfix_expression:
    primary
    | name
    | postfix_expression INC { $$ = unary(JT_OP_POST_INCREMENT, $1); }
    | postfix_expression DEC { $$ = unary(JT_OP_POST_DECREMENT, $1); }
    ;

/* Unary "+" makes no node. */
unary_expression:
    INC unary_expression { $$ = unary(JT_OP_PRE_INCREMENT, $2); }
    | DEC unary_expression { $$ = unary(JT_OP_PRE_DECREMENT, $2); }
    | '+' unary_expression { $$ = $2; }
    | '-' unary_expression { $$ = unary(JT_OP_NEGATE, $2); }
    | unary_not_plus_minus
    ;

unary_not_plus_minus:
    postfix_expression
    | '~' unary_expression { $$ = unary(JT_OP_COMPLEMENT, $2); }
    | '!' unary_expression { $$ = unary(JT_OP_NOT, $2); }
    | cast_expression
    ;

cast_expression:
    '(' primitive_type dims_opt ')' unary_expression {
        vm_fatal("cast expressions not supported yet");
        vm_tree_delete($5);
        $$ = nullptr;
    }
    | '(' expression ')' unary_not_plus_minus {
        vm_fatal("cast expressions not supported yet");
        vm_tree_delete($2);
        vm_tree_delete($4);
        $$ = nullptr;
    }
    | '(' name dims ')' unary_not_plus_minus {
        vm_fatal("cast expressions not supported yet");
        vm_tree_delete($2);
        vm_tree_delete($5);
        $$ = nullptr;
    }
    ;

multiplicative:
    unary_expression
    | multiplicative '*' unary_expression { $$ = binary(JT_OP_MULTIPLY, $1, $3); }
    | multiplicative '/' unary_expression { $$ = binary(JT_OP_DIVIDE, $1, $3); }
    | multiplicative '%' unary_expression { $$ = binary(JT_OP_REMAINDER, $1, $3); }
    ;

additive:
    multiplicative
    | additive '+' multiplicative { $$ = binary(JT_OP_ADD, $1, $3); }
    | additive '-' multiplicative { $$ = binary(JT_OP_SUBTRACT, $1, $3); }
    ;

shift:
    additive
    | shift SHL additive { $$ = binary(JT_OP_SHIFT_LEFT, $1, $3); }
    | shift SHR additive { $$ = binary(JT_OP_SHIFT_RIGHT, $1, $3); }
    | shift USHR additive { $$ = binary(JT_OP_SHIFT_RIGHT_UNSIGNED, $1, $3); }
    ;

relational:
    shift
    | relational '<' shift { $$ = binary(JT_OP_LESS, $1, $3); }
    | relational '>' shift { $$ = binary(JT_OP_GREATER, $1, $3); }
    | relational LE shift { $$ = binary(JT_OP_LESS_EQUAL, $1, $3); }
    | relational GE shift { $$ = binary(JT_OP_GREATER_EQUAL, $1, $3); }
    | relational INSTANCEOF reference_type { $$ = binary(JT_OP_INSTANCEOF, $1, $3); }
    ;

equality:
    relational
    | equality EQ relational { $$ = binary(JT_OP_EQUAL, $1, $3); }
    | equality NE relational { $$ = binary(JT_OP_NOT_EQUAL, $1, $3); }
    ;

bit_and:
    equality
    | bit_and '&' equality { $$ = binary(JT_OP_BIT_AND, $1, $3); }
    ;

bit_xor:
    bit_and
    | bit_xor '^' bit_and { $$ = binary(JT_OP_BIT_XOR, $1, $3); }
    ;

bit_or:
    bit_xor
    | bit_or '|' bit_xor { $$ = binary(JT_OP_BIT_OR, $1, $3); }
    ;

logical_and:
    bit_or
    | logical_and ANDAND bit_or { $$ = binary(JT_OP_AND, $1, $3); }
    ;

logical_or:
    logical_and
    | logical_or OROR logical_and { $$ = binary(JT_OP_OR, $1, $3); }
    ;

conditional:
    logical_or
    | logical_or '?' expression ':' conditional {
        $$ = binary(JT_OP_CONDITIONAL, $1, $3);
        vm_tree_add($$, $5);
    }
    ;

/* Inside an expression an assignment is wrapped in JT_OP 29. */
assignment_expression:
    conditional
    | assignment { $$ = unary(JT_OP_ASSIGN_VALUE, $1); }
    ;

assignment:
    left_hand_side assignment_operator assignment_expression {
        $$ = vm_tree_add(vm_tree_add(vm_tree(JT_ASSIGN, $2), $3), $1);
    }
    ;

left_hand_side:
    name
    | field_access
    | array_access
    ;

assignment_operator:
    '=' { $$ = 0; }
    | MUL_ASSIGN { $$ = 1; }
    | DIV_ASSIGN { $$ = 2; }
    | MOD_ASSIGN { $$ = 3; }
    | ADD_ASSIGN { $$ = 4; }
    | SUB_ASSIGN { $$ = 5; }
    | SHL_ASSIGN { $$ = 6; }
    | SHR_ASSIGN { $$ = 7; }
    | USHR_ASSIGN { $$ = 8; }
    | AND_ASSIGN { $$ = 9; }
    | XOR_ASSIGN { $$ = 10; }
    | OR_ASSIGN { $$ = 11; }
    ;

expression:
    assignment_expression
    ;

%%

ATree* vm_parser_root() {
    return parseRoot;
}

ATree* vm_parser_take_root() {
    ATree* root = parseRoot;
    parseRoot = nullptr;
    return root;
}
