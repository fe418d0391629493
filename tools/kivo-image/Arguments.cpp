// The helpers every subcommand shares: failure and usage messages, numbers from the command line.

#include <cstdio>
#include <cstdlib>

#include "Commands.h"

// Status 1 is for a failure at run time; usage errors return 2.
int Fail(const std::string& subject, const std::string& reason) {
    std::fprintf(stderr, "kivo-image: %s: %s\n", subject.c_str(), reason.c_str());
    return 1;
}

// The reason, then the whole usage text, on stderr.
int UsageError(const std::string& command, const std::string& reason, const char* usage) {
    std::fprintf(stderr, "kivo-image %s: %s\n%s", command.c_str(), reason.c_str(), usage);
    return 2;
}

bool WantsHelp(const Args& args, const char* usage) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return true;
        }
    return false;
}

// The whole string must be a decimal number ("12x" and "" fail); the ±2^30 bound keeps the value
// inside int.
bool ParseInt(const std::string& text, int* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < -(1L << 30) || v > (1L << 30)) return false;
    *value = int(v);
    return true;
}
