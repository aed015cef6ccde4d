#pragma once
// Sizes as the windows tell them: whole MB below a GB, then GB and TB with one decimal,
// each unit 1024 of the one below (the tool's MB is 1024 * 1024 bytes), in the user's
// number format.
#include <QString>
#include <QtGlobal>

class QLocale;

namespace Sizes {

inline constexpr qint64 MiB = qint64(1024) * 1024;
inline constexpr qint64 GiB = 1024 * MiB;

enum class Unit { MB, GB, TB };

// The names of the units in the user's language ("MB", "GB", "TB" in English).
struct TUnitNames {
    QString MB = QStringLiteral("MB");
    QString GB = QStringLiteral("GB");
    QString TB = QStringLiteral("TB");
    const QString &Of(Unit unit) const;
};
// The unit names of the language in use (COMMON keys S_MB, S_GB and S_TB).
TUnitNames LanguageUnits();

// The unit a size is told in: MB while it shows as less than 1.0 GB, TB from 1024.0 GB.
Unit UnitOf(qint64 bytes);
// The size in that unit without the unit's name: "812", "23.4".
QString Number(qint64 bytes, Unit unit, const QLocale &locale);
// "812 MB", "23.4 GB", "1.2 TB".
QString Text(qint64 bytes, const QLocale &locale, const TUnitNames &names = TUnitNames());
// "14.2 of 31.0 GB": done in the unit that total is told in; pattern is the language's
// "%s of %s", whose second value carries the unit.
QString Part(qint64 done, qint64 total, const QString &pattern, const QLocale &locale,
             const TUnitNames &names = TUnitNames());
// "212.4 GB used, 1.2 TB free", pattern being the language's "%s used, %s free".
QString UsedFree(qint64 used, qint64 free, const QString &pattern, const QLocale &locale,
                 const TUnitNames &names = TUnitNames());
// A size the listing gives in GB (MB / 1024), back in bytes.
qint64 FromGb(double gigabytes);
// The size as the tool takes room for it: whole MB, rounded up.
qint64 WholeMb(qint64 bytes);

} // namespace Sizes
