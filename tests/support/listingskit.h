#pragma once
// What the listing tests read back: a table record as one line of text, and the texts of
// the message boxes shown.
#include <QLatin1Char>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include "tests/support/boxes.h"
#include "platform/dialogs.h"
#include "client/u_listings.h"

namespace ListingKit {

// "type|size|startup|name|modes", modes as the digits whose field holds "X" ('?' for any
// other text in a mode field).
inline QString Describe(const TTesk_Toc &record)
{
    QString modes;
    for (int d = 1; d <= 8; ++d) {
        if (record.Mode(d) == QLatin1String("X"))
            modes += QChar(u'0' + d);
        else if (!record.Mode(d).isEmpty())
            modes += QLatin1Char('?');
    }
    return QStringList{record.MediaType, record.SizeGb, record.StartupId, record.ImageName, modes}
        .join(QLatin1Char('|'));
}

using TestEnv::BoxTexts;

} // namespace ListingKit
