#include "script/compiler/Scanner.h"

#include "platform/ErrorLog.h"
#include "platform/sys_file.h"
#include "platform/sys_float_text.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/compiler/CompilerLog.h"
#include "script/compiler/JavaGrammar.h"
#include "script/runtime/ConstantPool.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int FIRST_BUFFER_SIZE = 16384;
constexpr int READ_LIMIT = 8192;

// The input buffer holds the bytes from the start of the current token up to
// the last byte read; offsets of the token being matched are relative to its
// start, so moving the kept bytes to the front never invalidates them.
struct ScannerState {
    char* buffer = nullptr;
    int size = 0;  // room for data; two end bytes follow
    int start = 0; // first byte of the current token
    int end = 0;   // bytes held
    bool inputDone = false;
    // Set by a fatal error: the scan gives the end of input from then on,
    // as the code after a fatal report does not rely on it not returning.
    bool failed = false;
    int input = 0;
    int line = 1;
    ConstantPool* pool = nullptr;
};

ScannerState scanner;

void reset_buffer() {
    scanner.start = 0;
    scanner.end = 0;
    scanner.inputDone = false;
}

// Both report and then leave the scanner failed; their callers return at
// once with 0 (no token, no escape) and the scan ends.
void scan_internal_failure(const char* what) {
    char text[160];
    sys_snprintf(text, static_cast<int>(sizeof(text)), "Fatal flex error: %s", what);
    vm_compiler_log_machine(text);
    ErrorLog::report(2, nullptr);
    reset_buffer();
    scanner.failed = true;
    scanner.inputDone = true;
}

void scan_fatal(const char* message) {
    char text[256];
    sys_snprintf(text, static_cast<int>(sizeof(text)), "!%s", message);
    ErrorLog::report(-1, text);
    reset_buffer();
    scanner.failed = true;
    scanner.inputDone = true;
}

// Makes room for more input: the partial token moves to the front, and a
// buffer already full of one token doubles.
void make_room() {
    if (scanner.buffer == nullptr) {
        scanner.buffer = static_cast<char*>(sys_alloc(FIRST_BUFFER_SIZE + 2));
        if (scanner.buffer == nullptr) {
            scan_internal_failure("out of dynamic memory in yy_create_buffer()");
            return;
        }
        scanner.size = FIRST_BUFFER_SIZE;
    }
    if (scanner.start > 0) {
        std::memmove(scanner.buffer, scanner.buffer + scanner.start,
                     static_cast<size_t>(scanner.end - scanner.start));
        scanner.end -= scanner.start;
        scanner.start = 0;
    }
    if (scanner.end == scanner.size) {
        int grown = scanner.size > 0 ? scanner.size * 2 : scanner.size + scanner.size / 8;
        if (grown <= scanner.size) {
            scan_internal_failure("fatal error - scanner input buffer overflow");
            return;
        }
        auto* larger = static_cast<char*>(sys_realloc(scanner.buffer, grown + 2));
        if (larger == nullptr) {
            scan_internal_failure("out of dynamic memory in yy_create_buffer()");
            return;
        }
        scanner.buffer = larger;
        scanner.size = grown;
    }
}

// The byte at offset of the current token (0-255), or -1 past the end of the
// input. Reads more when the buffer holds no byte there yet.
int at(int offset) {
    while (scanner.start + offset >= scanner.end) {
        if (scanner.inputDone) {
            return -1;
        }
        make_room();
        if (scanner.failed) {
            return -1;
        }
        int room = scanner.size - scanner.end;
        int wanted = room < READ_LIMIT ? room : READ_LIMIT;
        int got = sys_file_read(scanner.input, scanner.buffer + scanner.end, wanted);
        if (got <= 0) {
            scanner.inputDone = true;
        } else {
            scanner.end += got;
        }
    }
    return static_cast<unsigned char>(scanner.buffer[scanner.start + offset]);
}

const char* token_text() {
    return scanner.buffer + scanner.start;
}

void consume(int length) {
    scanner.start += length;
}

bool is_letter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
bool is_hex(int c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_octal(int c) {
    return c >= '0' && c <= '7';
}

int hex_value(int c) {
    if (is_digit(c)) {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

// The escape table: the character after a backslash and the byte it stands
// for; -1 for a character that is no table escape.
int escape_code(int c) {
    switch (c) {
    case 'b':
        return 8;
    case 't':
        return 9;
    case 'n':
        return 10;
    case 'f':
        return 12;
    case 'r':
        return 13;
    case '0':
        return 0;
    case '"':
        return 34;
    case '\'':
        return 39;
    case '\\':
        return 92;
    default:
        return -1;
    }
}

struct Keyword {
    const char* text;
    int token;
};

const Keyword keywords[] = {
    {"abstract", TOK_ABSTRACT},
    {"boolean", TOK_BOOLEAN},
    {"break", TOK_BREAK},
    {"byte", TOK_BYTE},
    {"case", TOK_CASE},
    {"catch", TOK_CATCH},
    {"char", TOK_CHAR},
    {"class", TOK_CLASS},
    {"continue", TOK_CONTINUE},
    {"default", TOK_DEFAULT},
    {"do", TOK_DO},
    {"double", TOK_DOUBLE},
    {"else", TOK_ELSE},
    {"extends", TOK_EXTENDS},
    {"final", TOK_FINAL},
    {"finally", TOK_FINALLY},
    {"float", TOK_FLOAT},
    {"for", TOK_FOR},
    {"if", TOK_IF},
    {"implements", TOK_IMPLEMENTS},
    {"import", TOK_IMPORT},
    {"instanceof", TOK_INSTANCEOF},
    {"int", TOK_INT},
    {"interface", TOK_INTERFACE},
    {"long", TOK_LONG},
    {"native", TOK_NATIVE},
    {"new", TOK_NEW},
    {"package", TOK_PACKAGE},
    {"private", TOK_PRIVATE},
    {"protected", TOK_PROTECTED},
    {"public", TOK_PUBLIC},
    {"return", TOK_RETURN},
    {"short", TOK_SHORT},
    {"static", TOK_STATIC},
    {"super", TOK_SUPER},
    {"switch", TOK_SWITCH},
    {"synchronized", TOK_SYNCHRONIZED},
    {"this", TOK_THIS},
    {"throw", TOK_THROW},
    {"throws", TOK_THROWS},
    {"transient", TOK_TRANSIENT},
    {"try", TOK_TRY},
    {"void", TOK_VOID},
    {"volatile", TOK_VOLATILE},
    {"while", TOK_WHILE},
    {"null", TOK_NULL},
};

int scan_word(int* value) {
    int length = 1;
    for (int c = at(length); is_letter(c) || is_digit(c) || c == '_' || c == '$'; c = at(length)) {
        ++length;
    }
    const char* text = token_text();
    int token = TOK_IDENT;
    if (length == 4 && std::memcmp(text, "true", 4) == 0) {
        token = TOK_BOOLLIT;
        *value = 1;
    } else if (length == 5 && std::memcmp(text, "false", 5) == 0) {
        token = TOK_BOOLLIT;
        *value = 0;
    } else {
        for (const Keyword& keyword : keywords) {
            if (sys_strlen(keyword.text) == length &&
                std::memcmp(keyword.text, text, length) == 0) {
                token = keyword.token;
                *value = 0;
                break;
            }
        }
    }
    if (token == TOK_IDENT) {
        *value = scanner.pool->addUtf8(text, length);
    }
    consume(length);
    return token;
}

// A float literal of length characters, of which the first digits are the
// number (a suffix letter follows them when length is larger). The number's
// own text is copied and read, never the buffer, which may go on with more
// digits or an exponent-like word ("1.5e3" is 1.5, then e3).
int scan_float(int digits, int length, int* value) {
    char local[64];
    char* copy = local;
    if (digits + 1 > static_cast<int>(sizeof(local))) {
        copy = static_cast<char*>(sys_alloc(digits + 1));
        if (copy == nullptr) {
            scan_internal_failure("out of dynamic memory in yy_create_buffer()");
            return 0;
        }
    }
    std::memcpy(copy, token_text(), static_cast<size_t>(digits));
    copy[digits] = 0;
    float number = sys_text_to_float(copy);
    if (copy != local) {
        sys_free(copy);
    }
    std::memcpy(value, &number, sizeof(number));
    consume(length);
    return TOK_FLOATLIT;
}

// An integer whose text is the first length characters; a suffix "l"/"L"
// makes it longer, "r"/"R" makes it a resource number.
int finish_integer(int length, uint32_t number, int* value) {
    int token = TOK_INTLIT;
    int next = at(length);
    if (next == 'r' || next == 'R') {
        token = TOK_RESNUM;
        ++length;
    } else if (next == 'l' || next == 'L') {
        ++length;
    }
    *value = static_cast<int>(number);
    consume(length);
    return token;
}

int is_float_suffix(int c) {
    return c == 'f' || c == 'F' || c == 'd' || c == 'D';
}

int scan_number(int* value) {
    int first = at(0);
    if (first == '.') {
        int length = 1;
        while (is_digit(at(length))) {
            ++length;
        }
        return scan_float(length, is_float_suffix(at(length)) ? length + 1 : length, value);
    }
    if (first == '0' && (at(1) == 'x' || at(1) == 'X')) {
        int length = 2;
        uint32_t number = 0;
        while (is_hex(at(length))) {
            number = number * 16 + static_cast<uint32_t>(hex_value(at(length)));
            ++length;
        }
        if (length == 2) {
            scan_fatal("NUMERIC CONSTANT BODY INVALID");
            return 0;
        }
        return finish_integer(length, number, value);
    }
    int digits = 0;
    while (is_digit(at(digits))) {
        ++digits;
    }
    int after = at(digits);
    if (after == '.') {
        int length = digits + 1;
        while (is_digit(at(length))) {
            ++length;
        }
        return scan_float(length, is_float_suffix(at(length)) ? length + 1 : length, value);
    }
    if (is_float_suffix(after)) {
        return scan_float(digits, digits + 1, value);
    }
    if (first == '0') {
        // "0" alone is decimal; "0" and octal digits are refused; "08" is the
        // number 0 and then the number 8.
        if (is_octal(at(1))) {
            scan_fatal("lexer: octal values not supported");
            return 0;
        }
        return finish_integer(1, 0, value);
    }
    // Decimal values wrap modulo 2^32, so 2147483648 reads as INT_MIN.
    uint32_t number = 0;
    for (int i = 0; i < digits; ++i) {
        number = number * 10 + static_cast<uint32_t>(at(i) - '0');
    }
    return finish_integer(digits, number, value);
}

// Checks the escape that starts at offset (on its backslash) and returns its
// length, 0 when the input ends inside it or the escape is bad (fatal). The
// decoded byte goes to *code.
int check_escape(int offset, int* code) {
    int kind = at(offset + 1);
    if (kind < 0) {
        return 0;
    }
    int table = escape_code(kind);
    if (table >= 0) {
        *code = table;
        return 2;
    }
    if (kind == 'x') {
        int high = at(offset + 2);
        int low = high >= 0 && is_hex(high) ? at(offset + 3) : -1;
        if (!is_hex(high) || low < 0 || !is_hex(low)) {
            scan_fatal("ESCAPE VALUE OUT OF RANGE");
            return 0;
        }
        *code = hex_value(high) * 16 + hex_value(low);
        return 4;
    }
    scan_fatal("INVALID ESCAPE");
    return 0;
}

int scan_string(int* value) {
    // The whole literal stays in the buffer until its closing quote, then is
    // decoded in place (the decoded text is never longer).
    int length = 1;
    for (;;) {
        int c = at(length);
        if (c < 0) {
            return 0;
        }
        if (c == '"') {
            break;
        }
        if (c == '\n') {
            scan_fatal("UNTERMINATED STRING");
            return 0;
        }
        if (c == '\\') {
            int code = 0;
            int escape = check_escape(length, &code);
            if (escape == 0) {
                return 0;
            }
            length += escape;
        } else {
            ++length;
        }
    }
    char* text = scanner.buffer + scanner.start;
    int decoded = 0;
    for (int i = 1; i < length;) {
        if (text[i] == '\\') {
            int code = 0;
            i += check_escape(i, &code);
            text[decoded++] = static_cast<char>(code);
        } else {
            text[decoded++] = text[i++];
        }
    }
    *value = scanner.pool->addUtf8(text, decoded);
    consume(length + 1);
    return TOK_STRINGLIT;
}

int scan_char(int* value) {
    int c = at(1);
    if (c < 0) {
        return 0;
    }
    if (c == '\'') {
        scan_fatal("EMPTY CHARATER");
        return 0;
    }
    if (c == '\n') {
        scan_fatal("UNTERMINATED CHARACTER");
        return 0;
    }
    int code = c;
    int length = 1;
    if (c == '\\') {
        length = check_escape(1, &code);
        if (length == 0) {
            return 0;
        }
    }
    int close = at(1 + length);
    if (close < 0) {
        return 0;
    }
    if (close != '\'') {
        scan_fatal("UNTERMINATED CHARACTER");
        return 0;
    }
    // The code is a signed byte whatever the signedness of char.
    *value = scanner.pool->addInteger(static_cast<int8_t>(static_cast<uint8_t>(code)));
    consume(length + 2);
    return TOK_CHARLIT;
}

struct Operator {
    const char* text;
    int token;
};

// Longest first, so the first match is the longest one.
const Operator operators[] = {
    {">>>=", TOK_USHR_ASSIGN},
    {">>>", TOK_USHR},
    {"<<=", TOK_SHL_ASSIGN},
    {">>=", TOK_SHR_ASSIGN},
    {"==", TOK_EQ},
    {"!=", TOK_NE},
    {"<=", TOK_LE},
    {">=", TOK_GE},
    {"&&", TOK_ANDAND},
    {"||", TOK_OROR},
    {"++", TOK_INC},
    {"--", TOK_DEC},
    {"<<", TOK_SHL},
    {">>", TOK_SHR},
    {"+=", TOK_ADD_ASSIGN},
    {"-=", TOK_SUB_ASSIGN},
    {"*=", TOK_MUL_ASSIGN},
    {"/=", TOK_DIV_ASSIGN},
    {"%=", TOK_MOD_ASSIGN},
    {"&=", TOK_AND_ASSIGN},
    {"|=", TOK_OR_ASSIGN},
    {"^=", TOK_XOR_ASSIGN},
};

bool is_single(int c) {
    return c != 0 && std::strchr("=<>|&^!%*+-/:?~(),.;[]{}", c) != nullptr;
}

// A ":" directly followed (after blanks) by a resource number is the colon of
// a resource literal, name ":" RESNUM; telling it apart here keeps "a ? b : c"
// and a label free of the resource literal's grammar.
int scan_colon() {
    int offset = 1;
    while (at(offset) == ' ' || at(offset) == '\t') {
        ++offset;
    }
    int c = at(offset);
    int digits = offset;
    if (c == '0' && (at(offset + 1) == 'x' || at(offset + 1) == 'X')) {
        digits = offset + 2;
        while (is_hex(at(digits))) {
            ++digits;
        }
        if (digits == offset + 2) {
            digits = offset;
        }
    } else {
        while (is_digit(at(digits))) {
            ++digits;
        }
    }
    int suffix = at(digits);
    consume(1);
    return digits > offset && (suffix == 'r' || suffix == 'R') ? static_cast<int>(TOK_RESCOLON)
                                                               : ':';
}

int scan_operator(int c) {
    for (const Operator& op : operators) {
        int length = sys_strlen(op.text);
        int i = 0;
        while (i < length && at(i) == static_cast<unsigned char>(op.text[i])) {
            ++i;
        }
        if (i == length) {
            consume(length);
            return op.token;
        }
    }
    if (c == ':') {
        return scan_colon();
    }
    consume(1);
    return c;
}

void end_of_input() {
    reset_buffer();
}

} // namespace

void vm_scanner_set_input(int handle) {
    scanner.input = handle;
    scanner.failed = false;
    reset_buffer();
}

void vm_scanner_set_line(int line) {
    scanner.line = line;
}

int vm_scanner_line() {
    return scanner.line;
}

void vm_scanner_set_pool(ConstantPool* pool) {
    scanner.pool = pool;
}

ConstantPool* vm_scanner_pool() {
    return scanner.pool;
}

int vm_scanner_buffer_size() {
    return scanner.size;
}

void vm_scanner_release() {
    sys_free(scanner.buffer);
    scanner.buffer = nullptr;
    scanner.size = 0;
    reset_buffer();
}

int vm_scan_token(int* value) {
    *value = 0;
    for (;;) {
        if (scanner.failed) {
            end_of_input();
            return 0;
        }
        int c = at(0);
        if (c < 0) {
            end_of_input();
            return 0;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            consume(1);
            continue;
        }
        if (c == '\n') {
            ++scanner.line;
            consume(1);
            continue;
        }
        if (c == '/' && at(1) == '/') {
            consume(2);
            for (int d = at(0); d >= 0 && d != '\n'; d = at(0)) {
                consume(1);
            }
            continue;
        }
        if (c == '/' && at(1) == '*') {
            // An unterminated comment simply ends the input.
            consume(2);
            for (;;) {
                int d = at(0);
                if (d < 0) {
                    break;
                }
                if (d == '*' && at(1) == '/') {
                    consume(2);
                    break;
                }
                if (d == '\n') {
                    ++scanner.line;
                }
                consume(1);
            }
            continue;
        }
        if (is_letter(c)) {
            return scan_word(value);
        }
        if (is_digit(c) || (c == '.' && is_digit(at(1)))) {
            return scan_number(value);
        }
        if (c == '"') {
            int token = scan_string(value);
            if (token == 0) {
                end_of_input();
            }
            return token;
        }
        if (c == '\'') {
            int token = scan_char(value);
            if (token == 0) {
                end_of_input();
            }
            return token;
        }
        if (c == '_' || c == '$') {
            char text[96];
            sys_snprintf(text, static_cast<int>(sizeof(text)),
                         "Unrecognized character: %c (%d) @ line %d", c, c, scanner.line);
            scan_fatal(text);
        }
        if (is_single(c)) {
            return scan_operator(c);
        }
        scan_fatal("INVALID CHARACTER");
    }
}
