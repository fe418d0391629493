// kivo-image own NAME[:ARG] IN OUT: one of the editor's own pixel filters on a file, exactly as
// the editor computes it (the picture at 24 bits; the random sequence of the wind filter
// starting at seed 0 for each run).

#include <string>

#include "Commands.h"
#include "EffectArgs.h"
#include "KivoFilters.h"
#include "kivo/imaging/File.h"

int RunOwn(const Args& args) {
    if (args.size() != 3) return Fail("own", "expected NAME[:ARG] IN OUT");
    const std::string& spec = args[0];
    const size_t colon = spec.find(':');
    const std::string name = spec.substr(0, colon);
    int argument = 0;
    const bool hasArgument = colon != std::string::npos;
    if (hasArgument && !ParseInt(spec.substr(colon + 1), &argument))
        return Fail("own " + name, "the argument must be a whole number, not '" +
                                       spec.substr(colon + 1) + "'");
    BitmapHandle bitmap;
    int status = L_LoadBitmap(args[1], &bitmap);
    if (status != SUCCESS) return Fail(args[1], L_StatusText(status));
    uint32_t seed = 0;
    std::string reason;
    if (!ApplyOwnFilter(bitmap, name, argument, hasArgument, seed, &reason))
        return Fail("own " + name, reason);
    return SaveByExtension(bitmap, args[2]);
}
