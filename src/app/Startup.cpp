#include "app/Startup.h"

#include <cstdio>

namespace korva {

int RunWindows(int, char**) {
    std::fprintf(stderr, "korva: the windows are not built yet; use 'korva analyse FILE'\n");
    return 1;
}

} // namespace korva
