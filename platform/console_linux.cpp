#include "console.h"

namespace Console {

// A program started from a terminal writes to it already.
void UseParentConsole() {}

} // namespace Console
