#pragma once

#include "platform/T_VmList.h"

class ATree;
class CompileUnit;
class Compilation;
class CompilerHost;
class ConstantPool;
struct FieldFacts;

// The back end and driver of the script compiler: static types, compile-time
// field lookup, code generation into ".class" files and the decision when a
// source is compiled. The script machine owns one and answers its host
// questions (class loading, imports, resource references).
//
// Code is not translated into instructions: a method's code is its syntax
// tree, rewritten so that the interpreter runs it without name analysis
// (types as descriptors, locals as slots, fields resolved when they can be,
// bookkeeping nodes that end the life of locals and mark method exits).
//
// One compilation parses at a time on the game thread, but a running one can
// start another through the host (a field lookup that loads a class whose
// source is compiled first); the classes of every running compilation stay
// visible to field lookups until their compilation ends. Every failure is a
// fatal error ("!" + message, code -1): the program ends.
class ScriptCompiler {
public:
    explicit ScriptCompiler(CompilerHost* host);
    ~ScriptCompiler();
    ScriptCompiler(const ScriptCompiler&) = delete;
    ScriptCompiler& operator=(const ScriptCompiler&) = delete;

    // The descriptor of a JT_TYPE node, names read from pool: one "[" per
    // dimension, then "I" (code 2), "F" (3), "V" (7) or "L" + the dotted name
    // + ";" (4 to 6). Another code (1, boolean, among them) is the fatal error
    // "JavaMachine::getTypeName: unknown type encountered " + the code. A new
    // text (sys_free it); null after a failure.
    char* getTypeName(ConstantPool* pool, const ATree* type);
    // "(" + the descriptor of each parameter's type + ")" + the return
    // descriptor, nothing after ")" without a return type (constructors).
    // params and returnType may be null. A new text, null after a failure.
    char* methodSignature(ConstantPool* pool, const ATree* params, const ATree* returnType);

    // Field lookup for the class named by pool's CPN_CLASS classIndex: the
    // classes of the running compilations first (each class's fields from the
    // last declared to the first, then its superclass), then the loaded
    // classes through the host. Flags 0, descriptor null and slot -1 answer a
    // field that does not exist. Slots count static and instance fields apart,
    // each from the root class down.
    int fieldFlags(ConstantPool* pool, int classIndex, const char* name);
    const char* fieldDescriptor(ConstantPool* pool, int classIndex, const char* name);
    int fieldSlot(ConstantPool* pool, int classIndex, const char* name);

    // Compiles the syntax tree root of one source file, whose names are texts
    // of compilePool (both taken over and deleted), into the file
    // directoryPrefix + name of the first declared class + ".class" with one
    // group of chunks per declared class. A file that cannot be written is not
    // reported here (the caller finds it missing).
    void compileHook(ATree* root, ConstantPool* compilePool, const char* directoryPrefix);

    // Makes the class file of path ready: a base path ("Data\Scripts\Car")
    // or a source path ending in ".java" ("X\src\Car.java", rewritten in place
    // into the base path "X\Car"). Compiles the source "X\src\Car.java" when
    // it exists; trusts an existing class file with the right header when it
    // does not. Returns 1; every failure is fatal.
    int compileSource(char* path);
    // Compiles every ".java" file lying directly in a folder named "src" (any
    // case) below folder (which loses a trailing "\"); files elsewhere are
    // skipped. Returns how many were compiled.
    int compileAll(char* folder);

    // The lookup behind the three field operations: 1 with facts, 0 for none.
    int findField(ConstantPool* pool, int classIndex, const char* name, FieldFacts* facts);

    CompilerHost* getHost() const { return host; }
    // Running compilations, the newest first (for tests).
    int runningCount() const;

private:
    // The unit of a running compilation whose class is named descriptor.
    CompileUnit* unitNamed(const char* descriptor);
    // The compilation's first pass over one class declaration.
    bool declareClass(Compilation* compilation, ATree* declaration, ATree* imports,
                      ConstantPool* compilePool);
    // Between the passes: a unit whose chain of superclasses among the running
    // compilations comes back to a class of that chain is the fatal error
    // "JavaMachine::compileHook: cyclic inheritance involving "D"" with the
    // descriptor of a class on the cycle ("class Car extends Car", or two
    // classes extending each other). False then.
    bool checkAncestry(CompileUnit* unit);
    // The second pass over one unit: types, the root constructor, the walks.
    bool generateCode(CompileUnit* unit);
    // Writes every unit of compilation into one class file.
    void writeUnits(Compilation* compilation, const char* directoryPrefix);
    // Takes compilation out of the running list and deletes it with its units.
    void endCompilation(Compilation* compilation);

    CompilerHost* host;
    T_VmList running;
};
