#pragma once

class CompilerHost;
class JavaMachine;

// The compiler's host backed by machine: imports resolve through the
// machine's package search, resource references through the resource
// engine, and the fields of classes that no running compilation declares
// through the machine's class loader (which loads the class, and may compile
// it, on first use). The caller owns the host; it must not outlive machine.
CompilerHost* vm_new_compiler_host(JavaMachine* machine);
