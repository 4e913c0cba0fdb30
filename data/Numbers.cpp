#include "data/Numbers.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <optional>

int decimalPlaces = -1;

namespace {

// The decimal digits of a whole number, without separators; through an integer where one holds it
// exactly, which formats several times faster than a double.
QString digits(double w)
{
    if (w >= 0 && w < 9007199254740992.0)
        return QString::number(qint64(w));
    return QString::number(w, 'f', 0);
}

QString padded(long long value, int width)
{
    return QString::number(value).rightJustified(width, '0');
}

// A plain decimal ("-1234.50", as the program writes amounts) read without QString's locale-aware
// conversion, which reports summing their cells would otherwise spend most of their time in; both
// give the double nearest to the text. No value for any other text.
std::optional<double> plainDecimal(const QString& text)
{
    char ascii[40];
    const qsizetype length = text.size();
    if (length == 0 || length > qsizetype(sizeof ascii))
        return std::nullopt;
    bool digit = false, point = false;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && digit && !point)
            point = true, digit = false;
        else if (!(c == u'-' && i == 0))
            return std::nullopt;
        ascii[i] = char(c);
    }
    double value = 0;
    if (!digit || std::from_chars(ascii, ascii + length, value).ptr != ascii + length)
        return std::nullopt;
    return value;
}

double toReal(QString text)
{
    text = text.trimmed();
    if (const std::optional<double> plain = plainDecimal(text))
        return *plain;
    bool ok = false;
    double value = text.toDouble(&ok); // QString::toDouble reads the C locale: "." as decimal point
    // "nan", "inf" and numbers too large for a double are no amount.
    if (!ok || !std::isfinite(value))
        throw ConversionError(text);
    return value;
}

// Truncated decimals: `scale` is 10^N; no decimals when they are all zero.
QString truncated(double x, double w, double scale, int n, double bias)
{
    long long t = (long long)((x - w + bias) * scale);
    if (t < 1)
        return digits(w);
    if (t >= (long long)scale)
        return digits(w + 1);
    return digits(w) + "." + padded(t, n);
}

// Truncated decimals for any count: the decimals of the shortest text that reads back as the
// biased fraction, cut or padded to n, so that no count overflows an integer.
QString truncatedAnyCount(double x, double w, int n)
{
    const double fraction = x - w + std::pow(10.0, -double(n) - 1);
    const QString text = QString::number(fraction, 'f', QLocale::FloatingPointShortest);
    if (!text.startsWith('0'))
        return digits(w + 1);
    const QString decimals = text.mid(2).left(n).leftJustified(n, '0');
    if (decimals.count('0') == n)
        return digits(w);
    return digits(w) + "." + decimals;
}

} // namespace

QString formatDecimals(double x, int n)
{
    if (x > -0.000001 && x < 0.000001)
        return "0";
    if (!std::isfinite(x))
        return "Nan";
    if (x < 0)
        return "-" + formatDecimals(-x, n);
    if (n == -1)
        n = decimalPlaces == -1 ? 2 : decimalPlaces;
    double w = std::floor(x);
    long long h = (long long)((x - w + 0.0001) * 1000);
    switch (n) {
    case 0:
        return h + 500 >= 1000 ? digits(w + 1) : digits(w);
    case 1: {
        long long g = h + 50;
        if (g >= 1000)
            return digits(w + 1) + ".0";
        return digits(w) + "." + QString::number(g / 100);
    }
    case 2: {
        long long g = h + 5;
        if (g >= 1000)
            return digits(w + 1) + ".00";
        return digits(w) + "." + padded(g / 10, 2);
    }
    case 3:
        return truncated(x, w, 1000, 3, 0.0001);
    case 4:
        return truncated(x, w, 10000, 4, 0.00001);
    case 6:
        return truncated(x, w, 1000000, 6, 0.0000001);
    default:
        // Other counts of decimals truncate like 3, 4 and 6.
        if (n < 0)
            return digits(std::floor(x + 0.5));
        return truncatedAnyCount(x, w, n);
    }
}

QString formatMoney(double x)
{
    if (x > -0.0001 && x < 0.0001)
        return "0";
    if (x < 0)
        return "-" + formatMoney(-x);
    double w = std::floor(x);
    long long g = (long long)((x - w + 0.0001) * 1000) + 5;
    if (g < 10)
        return digits(w);
    if (g >= 1000)
        return digits(w + 1);
    return digits(w) + "." + padded(g / 10, 2);
}

QString formatNumberGrouped(double x, bool moneyStyle, int n)
{
    if (std::isnan(x))
        return "NAN";
    if (x > -0.0001 && x < 0.0001)
        return "0";
    if (x > 1e14 || x < -1e14)
        return "NAN";
    if (x < 0)
        return "-" + formatNumberGrouped(-x, moneyStyle, n);
    if (!moneyStyle)
        return groupNumberText(formatDecimals(x, n));
    QString t = formatMoney(x);
    return t.contains('.') ? groupNumberText(t) : groupThousands(t);
}

QString groupThousands(const QString& s)
{
    if (s.size() < 4)
        return s;
    return groupThousands(s.left(s.size() - 3)) + "," + s.right(3);
}

QString groupNumberText(const QString& text)
{
    if (text.size() > 1 && text.startsWith('-'))
        return "-" + groupNumberText(text.mid(1));
    QString s = normalizeNumberText(text);
    qsizetype dot = s.indexOf('.');
    if (dot >= 0)
        return groupThousands(s.left(dot)) + s.mid(dot);
    return groupThousands(s);
}

QString normalizeNumberText(const QString& text)
{
    QString s = text;
    s.remove(',');
    return formatDecimals(toReal(s), -1);
}

QString plainNumberText(double x)
{
    return QString::number(x, 'g', 15);
}

int parseIntText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString s = text;
    s.remove(',');
    qsizetype dot = s.indexOf('.');
    if (dot >= 0)
        s = s.left(dot);
    bool ok = false;
    int value = s.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(text);
    return value;
}

double parseRealText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString s = text;
    s.remove(',');
    return toReal(s);
}

bool sameReal(double a, double b)
{
    if (decimalPlaces <= 2)
        return b - 0.0000001 < a && a - 0.000001 < b;
    return b - 0.0001 < a && a - 0.0001 < b;
}
