#include "app/App.h"

namespace tessaro::app {
int run(int, char**) { return 0; }
}  // namespace tessaro::app
