/*
 * Turns byte counts into display text and converts listed sizes back to bytes. UnitOf and Number
 * both go through Rounded, so the unit is chosen from the digits that will be shown. Text, Part
 * and UsedFree combine these two, and no state is kept between calls.
 */
#include "u_sizes.h"

#include <QLocale>
#include <cmath>

#include "u_commands.h"
#include "u_visibleoutput.h"

namespace Sizes {

namespace {

// The size in a unit, rounded as it is shown.
double Rounded(qint64 bytes, Unit unit)
{
    switch (unit) {
    case Unit::MB: return std::round(double(bytes) / double(MiB));
    case Unit::GB: return std::round(double(bytes) / double(GiB) * 10) / 10;
    case Unit::TB: break;
    }
    // Divides before rounding: 1536 GB gives 1.5.
    return std::round(double(bytes) / double(GiB) / 1024 * 10) / 10;
}

} // namespace

const QString &TUnitNames::Of(Unit unit) const
{
    switch (unit) {
    case Unit::MB: return MB;
    case Unit::GB: return GB;
    case Unit::TB: break;
    }
    return TB;
}

TUnitNames LanguageUnits()
{
    TUnitNames names;
    names.MB = CommonMessage(QStringLiteral("S_MB"), names.MB);
    names.GB = CommonMessage(QStringLiteral("S_GB"), names.GB);
    names.TB = CommonMessage(QStringLiteral("S_TB"), names.TB);
    return names;
}

Unit UnitOf(qint64 bytes)
{
    // By the rounded value, so that 1023.96 GB shows as 1.0 TB, not as "1,024.0 GB".
    if (Rounded(bytes, Unit::GB) < 1.0)
        return Unit::MB;
    if (Rounded(bytes, Unit::GB) < 1024.0)
        return Unit::GB;
    return Unit::TB;
}

QString Number(qint64 bytes, Unit unit, const QLocale &locale)
{
    return locale.toString(Rounded(bytes, unit), 'f', unit == Unit::MB ? 0 : 1);
}

QString Text(qint64 bytes, const QLocale &locale, const TUnitNames &names)
{
    const Unit unit = UnitOf(bytes);
    return Number(bytes, unit, locale) + QLatin1Char(' ') + names.Of(unit);
}

QString Part(qint64 done, qint64 total, const QString &pattern, const QLocale &locale,
             const TUnitNames &names)
{
    // The total picks the unit for both values, so a small done can read as zero: 40 MB of 31 GB
    // shows 0.0.
    const Unit unit = UnitOf(total);
    return FillPlaceholders(pattern,
                            {Number(done, unit, locale),
                             Number(total, unit, locale) + QLatin1Char(' ') + names.Of(unit)});
}

QString UsedFree(qint64 used, qint64 free, const QString &pattern, const QLocale &locale,
                 const TUnitNames &names)
{
    // Unlike in Part, each amount picks its own unit.
    return FillPlaceholders(pattern, {Text(used, locale, names), Text(free, locale, names)});
}

qint64 FromGb(double gigabytes)
{
    // Rounds to whole MB before scaling, since the listed GB value is itself rounded: 4.883 * 1024
    // = 5000.192 becomes 5000 MB.
    return qint64(std::llround(gigabytes * 1024)) * MiB;
}

qint64 WholeMb(qint64 bytes)
{
    // Adding MiB - 1 makes the integer division round up: one byte takes 1 MB, while exact
    // multiples stay unchanged.
    return bytes <= 0 ? 0 : (bytes + MiB - 1) / MiB * MiB;
}

} // namespace Sizes
