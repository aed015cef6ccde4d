#pragma once
// One run of the tool, kept synchronous for its caller while the GUI thread goes on
// taking up events: exec_cli runs on a worker thread, its chunks are handed back in order
// and delivered on the calling thread, which waits in a local event loop meanwhile.
#include <QByteArray>
#include <cstdint>

namespace ToolRun {

// Receives each chunk on the calling thread, in the order the tool wrote them.
using Output = int (*)(const char *bytes, int32_t length);

// Runs the tool and returns its exit status (-1 when it could not be started) once it
// has ended and every chunk has been handed to output. Meanwhile the calling thread
// takes up events (repaints, timers, posted messages), the user's input only when
// userInput is set. Must not be called while a run is in progress (see InProgress).
// stopped, when given, tells whether Stop reached this run. An application that tells its
// loops to leave during the run stops the tool the same way.
int Execute(const QByteArray &program, const QByteArray &arguments, const QByteArray &folder,
            Output output, bool userInput, bool *stopped = nullptr);

// A run is in progress on this process's GUI thread.
bool InProgress();
// The tool of the run in progress has ended; its last output may still be on its way.
bool ToolEnded();

// Asks the tool of the run in progress to end, with everything it started (on POSIX
// SIGTERM to its process group, then SIGKILL after a grace; on Windows its job object is
// ended); Execute returns once it has ended and its last output has been handed over.
// False when no run is in progress.
bool Stop();

} // namespace ToolRun
