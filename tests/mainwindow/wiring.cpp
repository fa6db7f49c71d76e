// Every main window a test makes has the program's features, as the program wires them.
#include "shell/app.h"

namespace {
const bool wired = (App::wireFeatures(), true);
}  // namespace
