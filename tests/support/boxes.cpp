/*
 * Copies the text of each recorded box into a list, and can empty the recorder once that is done.
 */
#include "boxes.h"

namespace TestEnv {

QStringList BoxTexts(const Dialogs::Recorder &recorder)
{
    QStringList texts;
    for (const Dialogs::Record &record : recorder.Records())
        texts << record.text;
    return texts;
}

QStringList TakeBoxTexts(Dialogs::Recorder &recorder)
{
    const QStringList texts = BoxTexts(recorder);
    recorder.Clear();
    return texts;
}

} // namespace TestEnv
