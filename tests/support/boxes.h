#pragma once
// What the message-box recorder saw, as the user would have read it.
#include <QStringList>

#include "platform/dialogs.h"

namespace TestEnv {

// The texts of the boxes and input prompts recorded, in order.
QStringList BoxTexts(const Dialogs::Recorder &recorder);
// The same, then forgets them, so the next look sees only what came after.
QStringList TakeBoxTexts(Dialogs::Recorder &recorder);

} // namespace TestEnv
