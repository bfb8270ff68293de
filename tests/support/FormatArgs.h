#pragma once

// The arguments of one formatting row, passed with the types a format's
// conversions take: the row's format is data, so a table can hold every row
// and hand the same arguments to each engine it compares.
struct FormatArgs {
    enum Kind { NONE, INT, UNSIGNED, DOUBLE, STRING, TWO_INTS };
    Kind kind = NONE;
    int first = 0;
    int second = 0;
    unsigned bits = 0;
    double real = 0.0;
    const char* text = nullptr;

    // Calls print(args...) with the row's arguments.
    template <class Print>
    auto apply(Print print) const {
        switch (kind) {
        case INT:
            return print(first);
        case UNSIGNED:
            return print(bits);
        case DOUBLE:
            return print(real);
        case STRING:
            return print(text);
        case TWO_INTS:
            return print(first, second);
        default:
            return print();
        }
    }
};

inline FormatArgs no_args() {
    return {};
}
inline FormatArgs int_arg(int value) {
    return {FormatArgs::INT, value};
}
inline FormatArgs int_args(int a, int b) {
    return {FormatArgs::TWO_INTS, a, b};
}
inline FormatArgs unsigned_arg(unsigned value) {
    return {FormatArgs::UNSIGNED, 0, 0, value};
}
inline FormatArgs double_arg(double value) {
    return {FormatArgs::DOUBLE, 0, 0, 0, value};
}
inline FormatArgs string_arg(const char* value) {
    return {FormatArgs::STRING, 0, 0, 0, 0.0, value};
}
