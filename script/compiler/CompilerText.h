#pragma once

// A growing text on the heap: descriptors, signatures and paths the compiler
// builds. A text the heap cannot grow is marked failed and keeps what it had.
class CompilerText {
public:
    CompilerText() = default;
    ~CompilerText();
    CompilerText(const CompilerText&) = delete;
    CompilerText& operator=(const CompilerText&) = delete;

    void append(const char* text);
    void append(const char* text, int length);
    void appendChar(char character);
    // The text so far ("" when empty); stays owned.
    const char* text() const { return buffer != nullptr ? buffer : ""; }
    int length() const { return used; }
    bool failed() const { return broken; }
    // Hands the text over (sys_free it); null when the heap failed. The
    // builder is empty afterwards.
    char* take();

private:
    bool reserve(int more);

    char* buffer = nullptr;
    int used = 0;
    int room = 0;
    bool broken = false;
};
