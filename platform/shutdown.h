#pragma once
// Powering the PC off at the end of a run: an ordinary, not forced, request to the
// operating system. Tests install a recorder first, so no test can reach the real call.
#include <functional>

namespace Shutdown {

// Asks the system to power the PC off; with a recorder installed, only calls it.
// False when the system refused.
bool PowerOffPc();

// Replaces the real request for as long as the recorder lives. Only the newest recorder
// counts; an older one takes over again when the newer one is destroyed.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;
    int Calls() const { return calls_; }

private:
    friend bool PowerOffPc();
    int calls_ = 0;
    Recorder *previous_ = nullptr;
};

} // namespace Shutdown
