// Console addresses as the user types them: one clean argument for the tool or a refusal.
#include "u_address.h"

#include "u_commands.h"
#include "u_visibleoutput.h"

#include <QStringList>

#include "platform/dialogs.h"

namespace {

bool IsAsciiLetterOrDigit(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool IsDottedIpv4(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        int value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255)
            return false;
    }
    return true;
}

// Labels of letters, digits and '-', joined by dots; no label is empty or starts with
// '-', so the tool can never take the address for an option.
bool IsHostName(const QString &address)
{
    for (const QString &label : address.split(QLatin1Char('.'))) {
        if (label.isEmpty() || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label)
            if (!IsAsciiLetterOrDigit(c) && c != QLatin1Char('-'))
                return false;
    }
    return true;
}

bool AllDigitsAndDots(const QString &address)
{
    for (const QChar c : address)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    return true;
}

// The field as its label shows it, without the accelerator mark and the colon.
QString FieldName(QString label)
{
    label.remove(QLatin1Char('&'));
    label = label.trimmed();
    while (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label.trimmed();
}

} // namespace

bool IsConsoleAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    // Numbers and dots only is meant as an IPv4 address, and must be a whole one.
    if (AllDigitsAndDots(address))
        return IsDottedIpv4(address);
    return IsHostName(address);
}

bool ConsoleAddress(const QString &typed, const QString &fieldLabel, QByteArray &address)
{
    const QString trimmed = typed.trimmed();
    if (IsConsoleAddress(trimmed)) {
        address = trimmed.toLatin1();
        return true;
    }
    const QString field = FieldName(fieldLabel);
    if (trimmed.isEmpty()) {
        Dialogs::Error(FillPlaceholders(
            CommonMessage(QStringLiteral("NOADDRESS"), QStringLiteral("Please enter the %s.")),
            {field}));
    } else {
        Dialogs::Error(FillPlaceholders(
            CommonMessage(QStringLiteral("BADADDRESS"),
                          QStringLiteral("%s: \"%s\" is not an address.\rEnter four numbers "
                                         "from 0 to 255 joined by dots, such as 192.168.0.10, "
                                         "or a host name of letters, digits, \"-\" and \".\".")),
            {field, trimmed}));
    }
    return false;
}
