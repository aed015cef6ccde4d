/*
 * Hands text and the shared-stream test on to the system layer unchanged.
 */
#include "output.h"

#include "system.h"

namespace garvo {

void PrintOut(const std::string &text) { WriteStdout(text); }
void PrintErr(const std::string &text) { WriteStderr(text); }

bool ErrorJoinsParsedOutput() { return StderrJoinsStdout(); }

} // namespace garvo
