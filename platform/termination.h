#pragma once
// A polite request to end (SIGTERM, SIGINT, SIGHUP) ends the program as closing it would:
// the event loops return and everything is torn down in order, so that temporary files
// go too. Call once, after the application object exists.
namespace Termination {

void QuitOnRequest();

} // namespace Termination
