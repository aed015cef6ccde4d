// The command operations of the tool object: argument strings, jobs started at once and
// jobs added to the pending list.
#include "u_functions.h"

QByteArray QuoteArgument(const QByteArray &text)
{
    // The splitting on the other side reads 2n backslashes before a quote as n and the
    // quote as a delimiter, 2n+1 as n and a literal quote; other backslashes are literal.
    QByteArray quoted;
    quoted.reserve(text.size() + 2);
    quoted.append('"');
    qsizetype backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(QByteArray(backslashes * 2 + 1, '\\'));
        } else {
            quoted.append(QByteArray(backslashes, '\\'));
        }
        backslashes = 0;
        quoted.append(c);
    }
    quoted.append(QByteArray(backslashes * 2, '\\'));  // before the closing quote
    quoted.append('"');
    return quoted;
}

QString FillPlaceholders(const QString &text, const QStringList &values)
{
    QString filled;
    filled.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('s')) {
            if (next < values.size())
                filled += values[next++];
            ++i;
            continue;
        }
        filled += text[i];
    }
    return filled;
}
