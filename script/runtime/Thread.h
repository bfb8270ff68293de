#pragma once

#include "platform/T_Container.h"
#include "platform/T_VmList.h"
#include "script/runtime/Class.h"

#include <cstdint>

class ATree;
class CallFrame;
struct CallSite;
struct CodeStep;
struct PureNode;
struct VmOperand;
class TreeCode;
class Instance;
class JavaMachine;
class T_List;
class Value;
class ValueOperators;
class Variable;

// Thread flags.
enum {
    VM_THREAD_TEMPORARY = 0x01,   // run to completion by its creator
    VM_THREAD_NOT_STARTED = 0x02, // a script Thread object not started yet
    VM_THREAD_RUNNING = 0x04,     // inside Thread::run
    VM_THREAD_SLEEPING = 0x08,
    VM_THREAD_WAITING = 0x10, // waiting on a monitor
    VM_THREAD_FINISHED = 0x20,
    VM_THREAD_STOPPED = 0x40,
};

// A script thread: not an operating-system thread but a record of the machine
// with its own stack of call frames, run by the interpreter either to
// completion by whoever needs a result now (temporary threads, flag 0x01) or
// in slices by the scheduler. Every thread is in the machine's thread list
// from construction until it is deleted, which only a stopped or not-started
// thread may be. Game thread only.
//
// Calling convention: the caller pushes the arguments first to last, then an
// "I" value holding their number; a result, when the method has a return
// type, is pushed on the caller's stack when the call completes.
class Thread : public T_VmListNode {
public:
    // A thread with one base frame (no class, tree, instance or locals),
    // appended to the machine's thread list.
    Thread(JavaMachine* machine, int priority, std::uint32_t flags, const char* name);
    // Fatal "Thread::~Thread: thread still alive" unless stopped or not
    // started; zeroes the native pointer of its script Thread object.
    ~Thread() override;

    // Marks the thread waiting on monitor; fatal "Thread::wait: already
    // waiting" when it waits already.
    void wait(Instance* monitor);
    // Clears the waiting mark; fatal "Thread::notify: not waiting" without it.
    void notify();
    // Takes a waiting thread off its monitor, then marks it stopped.
    void stop();
    // Sleeping ends at sys_time_ms() + milliseconds. A temporary thread runs
    // to completion inside one call and does not sleep: it returns at once.
    void sleep(float milliseconds);
    bool isAlive() const { return (flags & (VM_THREAD_NOT_STARTED | VM_THREAD_STOPPED)) == 0; }
    Class* currentClass() const;

    void loadPc();
    void savePc();

    // The top frame's value stack. pushValue hands value to the stack.
    void pushValue(Value* value);
    // The top value, the caller's to delete; a Variable there stays with its
    // holder and a copy comes back. An empty stack is "T_Container: underflow".
    Value* popValue();
    // The top value, which must be a Variable: otherwise the fatal error
    // "stack access: value on top (instead of variable)" with the location.
    Variable* popVariable();
    // Pushes a copy of each value of arguments (null: none) in list order,
    // then an "I" value holding their count. Result: the count.
    int pushArguments(const T_List* arguments);
    int stackCount() const;
    Value* stackAt(int position) const;

    // Finds name on clazz from the arguments on the stack and calls it.
    // Result: 0 when a script frame was pushed (run the thread to complete
    // the call), 1 when the call completed, -1 after an error.
    int callMethod(Class* clazz, Instance* instance, const char* name);
    // Calls a found method; lookup is the class the search started from.
    int callmethod(const MethodRef& method, Class* lookup, Instance* instance);
    // The method callMethod calls: found on clazz from the argument types on
    // the stack (the count on top, which goes). Fatal as callMethod when
    // there is none (none then).
    MethodRef findMethod(Class* clazz, const char* name);
    // The interpreter: runs until the run root completes, the time budget in
    // milliseconds (0: none) is used, or the thread sleeps, waits or stops.
    // Result: the time left (0 without a budget). A run nested 256 deep in
    // other runs is the fatal error "Thread::run: nesting too deep".
    float run(float budget);
    // The variable a JT_NAME's components name, from the component *cursor is
    // on. The receiver form (receiver true) never consumes the last component,
    // the method name, and stops early at a component that names no variable;
    // *cursor is then left on the first component not consumed. The value form
    // evaluates all of them. Null when no variable is found.
    Variable* evalName(ATree** cursor, bool receiver);

    // Frames: the base frame at the bottom, the current one on top.
    CallFrame* currentFrame() const { return current; }
    int frameCount() const { return frames.count(); }
    CallFrame* frameAt(int position) const;
    // Puts frame on top and makes it current.
    void pushFrame(CallFrame* frame);
    // A frame of this thread (not pushed yet), spare or new, set up as the
    // CallFrame constructor does.
    CallFrame* newFrame(Class* clazz, ATree* tree, Instance* instance, int locals,
                        const char* methodName);
    // Empties frame, takes it off the stack and keeps it for later calls
    // (deleting a frame does the same and frees it).
    void endFrame(CallFrame* frame);
    // Runs a field initialiser on this temporary thread: pushes frame (made
    // for initializer), runs it to its end and assigns its value to target.
    // The frame stays the caller's.
    void runInitializer(CallFrame* frame, ATree* initializer, Variable* target);
    // Called by a frame's destructor: takes it off the stack; the top of what
    // remains becomes current.
    void frameGone(CallFrame* frame);

    JavaMachine* getMachine() const { return machine; }
    ValueOperators* getOperators() const { return operators; }
    const char* getName() const { return name; }
    // The thread's token (TOKEN_THREAD), the one way a thread is named by
    // token: only a thread that handed one out drops it when it is deleted.
    int token();

    Instance* scriptInstance = nullptr;
    bool tokenTaken = false;
    ATree* currentNode = nullptr;
    ATree* runRoot = nullptr;
    int priority;
    std::uint32_t flags;
    // Milliseconds of sys_time_ms.
    double wakeTime = 0.0;
    Instance* monitor = nullptr;

    // The variable a pure expression node of compiled code names in frame (a
    // local, a field, or a field of a local's object), or null when a case
    // the pure steps do not serve comes up (nothing has changed then).
    Variable* pureVariable(PureNode* pure, CallFrame* frame);

    // A run's share of its time budget: the clock is read once every few
    // steps. Between steps, stop() says whether the run ends there (the
    // thread stopped, slept, waited or finished, or the deadline passed).
    struct RunClock {
        bool timed = false;
        double deadline = 0.0;
        int steps = 0;
        bool started = false;
    };

private:
    // How compiled code handed the run back (runCode).
    enum CodeLeave {
        LEAVE_ENTER,  // the walk enters *node
        LEAVE_FINISH, // the walk finishes *node (without its exit action)
        LEAVE_STOP,   // the run stops before entering *node
        LEAVE_END,    // no next node: the thread has finished
        LEAVE_HALT,   // a fatal error was reported; *node is where the run stays
    };
    // Runs compiled steps from step in the current frame until the run stops
    // or has to go on in the walk.
    CodeLeave runCode(const CodeStep* step, ATree** node, RunClock* clock);
    // A compiled call step: the walk's call of node, with the receiver and
    // the method found directly where the site knows how. Result as callNode.
    // arguments: their number when it is not on the stack, else -1.
    int callSite(CallSite* site, ATree* node, int arguments);
    // The method of the site's call from lookup with the arguments on the
    // stack (the count on top, which goes): kept from the site's last call
    // when the lookup class, the argument types and the class generation
    // agree, else findMethod's.
    MethodRef siteMethod(CallSite* site, Class* lookup, int arguments);
    // The member a PURE_MEMBER node names: kept by class, else found by name
    // (pureMemberFound, which keeps it for the object's class).
    Variable* pureMember(PureNode* pure, CallFrame* frame);
    Variable* pureMemberFound(PureNode* pure, Instance* object);
    Variable* pureTarget(PureNode* pure, CallFrame* frame);
    // The compiled code of frame's tree, or null (looked up once a frame).
    TreeCode* codeOf(CallFrame* frame);
    // Called before each step: whether the run stops there (never before the
    // run's first step).
    bool stopBeforeStep(RunClock* clock) {
        if (!clock->started) {
            clock->started = true;
            return false;
        }
        constexpr std::uint32_t kStopFlags = VM_THREAD_SLEEPING | VM_THREAD_WAITING |
                                             VM_THREAD_FINISHED | VM_THREAD_NOT_STARTED |
                                             VM_THREAD_STOPPED;
        if ((flags & kStopFlags) != 0) {
            return true;
        }
        if (clock->timed && clock->steps >= kStepsPerClockRead) {
            clock->steps = 0;
            return deadlinePassed(clock->deadline);
        }
        return false;
    }
    // Reads the clock.
    static bool deadlinePassed(double deadline);
    // Interpreter steps between two readings of the clock under a budget: the
    // clock costs more than most steps; the budget still ends within
    // microseconds of its time.
    static constexpr int kStepsPerClockRead = 32;

    // A native method: the bridge matches a registration and calls it.
    int callNative(const MethodRef& method, Class* lookup, Instance* instance);

    // Interpreter steps. enterNode performs node's enter action and may
    // replace node (a jump target, or a node finished instead of it); its
    // result says which. exitNode runs the exit action; a return replaces
    // node with the caller's node.
    int enterNode(ATree*& node);
    int exitNode(ATree*& node);
    // The node after node once it is finished (complete: its own exit action
    // first), or null when the thread has no next node.
    ATree* finishNode(ATree* node, bool complete);
    int callNode(ATree* node);
    int operatorExit(ATree* node);
    int pushVariableNode(ATree* node, Variable* variable, const char* kindName);
    Variable* localSlot(int slot);
    // The variable of a JT_FIELD_REF: a static of statics' class (the current
    // class when null) or the variable of object at the slot.
    Variable* fieldRefVariable(ATree* node, Instance* object, Class* statics);
    // A fatal error with the location suffix after the formatted message.
    void fatalAt(const char* format, ...) __attribute__((format(printf, 2, 3)));

    static constexpr int kFrameRoom = 4;

    bool halted = false;

    JavaMachine* machine;
    ValueOperators* operators;
    const char* name;
    T_Container frames;
    CallFrame* current = nullptr;
};
