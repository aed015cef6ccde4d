#pragma once
// A polite request to end (SIGTERM, SIGINT, SIGHUP) ends the program as closing it would:
// the event loops return and everything is torn down in order, so that temporary files
// go too. Call once, after the application object exists.
namespace Termination {

void QuitOnRequest();

// The signal that ended a child program, told by the exit status a run reports for it
// (128 and the signal's number on POSIX, where they run to 64); 0 when no signal ended
// it, and always on Windows, which ends programs by no signal.
int EndingSignal(int exitStatus);

} // namespace Termination
