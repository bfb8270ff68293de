#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Up to three scan targets of the kinds a row names, one letter each:
// 'i' int, 'u' unsigned, 'f' float, 'c' char, 's' char[64]. Each starts at a
// value no scan of the tables produces, shown as "~" by text(), so a row can
// tell a stored value from an untouched target.
struct ScanTargets {
    static constexpr int kCount = 3;
    static constexpr int kUnsetInt = -555555;
    static constexpr unsigned kUnsetUnsigned = 555555u;
    static constexpr float kUnsetFloat = -5555.5f;
    static constexpr char kUnsetChar = '~';

    struct Slot {
        int i = kUnsetInt;
        unsigned u = kUnsetUnsigned;
        float f = kUnsetFloat;
        char c = kUnsetChar;
        char s[64] = "~";
    };

    explicit ScanTargets(const char* kinds) {
        std::strncpy(this->kinds, kinds, kCount);
        this->kinds[kCount] = 0;
    }

    // Calls scan(p0, p1, p2) with pointers of the right type for each kind
    // (a kind beyond the row's gets an unused int*), and gives its result.
    template <class Scan>
    int run(Scan scan) {
        return with(0, [&](auto p0) {
            return with(
                1, [&](auto p1) { return with(2, [&](auto p2) { return scan(p0, p1, p2); }); });
        });
    }

    // "12|3.5|~": each target of the row's kinds, joined with '|'; floats with
    // nine significant digits, enough to tell any two floats apart.
    std::string text() const {
        std::string all;
        for (int n = 0; n < kCount && kinds[n] != 0; ++n) {
            const Slot& slot = slots[n];
            char piece[80];
            switch (kinds[n]) {
            case 'i':
                std::snprintf(piece, sizeof piece, "%d", slot.i);
                if (slot.i == kUnsetInt) {
                    std::strcpy(piece, "~");
                }
                break;
            case 'u':
                std::snprintf(piece, sizeof piece, "%u", slot.u);
                if (slot.u == kUnsetUnsigned) {
                    std::strcpy(piece, "~");
                }
                break;
            case 'f':
                std::snprintf(piece, sizeof piece, "%.9g", static_cast<double>(slot.f));
                if (slot.f == kUnsetFloat) {
                    std::strcpy(piece, "~");
                }
                break;
            case 'c':
                piece[0] = slot.c;
                piece[1] = 0;
                break;
            default:
                std::snprintf(piece, sizeof piece, "%s", slot.s);
                break;
            }
            if (n > 0) {
                all += '|';
            }
            all += piece;
        }
        return all;
    }

    // Whether the targets hold expected, written as text() writes it except
    // that a float is any decimal text of it ("-3.2" is the float nearest -3.2).
    bool matches(const std::string& expected) const {
        std::string rest = expected;
        std::string shown = text();
        std::string want;
        for (int n = 0; n < kCount && kinds[n] != 0; ++n) {
            std::size_t bar = rest.find('|');
            std::string piece = rest.substr(0, bar);
            rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
            if (kinds[n] == 'f' && piece != "~") {
                char exact[40];
                float nearest = std::strtof(piece.c_str(), nullptr);
                std::snprintf(exact, sizeof exact, "%.9g", static_cast<double>(nearest));
                piece = exact;
            }
            want += (n > 0 ? "|" : "") + piece;
        }
        return want == shown;
    }

    char kinds[kCount + 1];
    Slot slots[kCount];

private:
    template <class Next>
    int with(int n, Next next) {
        Slot& slot = slots[n];
        switch (kinds[n]) {
        case 'u':
            return next(&slot.u);
        case 'f':
            return next(&slot.f);
        case 'c':
            return next(&slot.c);
        case 's':
            return next(slot.s);
        default:
            return next(&slot.i);
        }
    }
};
