/*
 * parse takes off an optional parenthesised alpha, then reads six hex digits or a colour name;
 * parseFill looks for a gradient separator and parses each side with parse.
 */
#include "chargen/CgColor.h"

#include <QRegularExpression>

QColor CgColor::parse(const QString& text)
{
    QString body = text.trimmed();
    int alpha = 255;
    const qsizetype open = body.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = body.indexOf(u')', open);
        if (close < 0)
            return {};
        bool ok = false;
        const int value = body.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
        if (!ok)
            return {};
        // An alpha outside 0..255 is clamped: white(300) is opaque and white(-5) is transparent.
        alpha = qBound(0, value, 255);
        body = body.left(open).trimmed();
    }
    if (body.startsWith(u'#'))
        body.remove(0, 1);
    QColor color;
    static const QRegularExpression hex6(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // Six hex digits are split into bytes by hand: FF8000(128) gives red 255, green 128, blue 0
    // and alpha 128.
    if (hex6.match(body).hasMatch()) {
        const uint rgb = body.toUInt(nullptr, 16);
        color = QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    } else if (!body.isEmpty()) {
        // Names are lower-cased, so Black and black give the same colour.
        const QString name = body.toLower();
        if (QColor::isValidColor(name) && !name.startsWith(u'#'))
            color = QColor(name);
    }
    if (!color.isValid())
        return {};
    color.setAlpha(alpha);
    return color;
}

CgFill CgColor::parseFill(const QString& text)
{
    CgFill fill;
    // The separator stands after the first colour's closing parenthesis (or, with no alpha,
    // after its name); "-" never starts a colour, so the first separator outside parentheses
    // that follows a character splits the text.
    int depth = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && (c == u'-' || c == u'/' || c == u'+' || c == u'*')) {
            fill.type = c == u'-'   ? CgFill::Type::Horizontal
                        : c == u'/' ? CgFill::Type::Vertical
                        : c == u'+' ? CgFill::Type::Diagonal
                                    : CgFill::Type::Radial;
            // For "Black(0)-White" the dash at index 8 is found, giving a horizontal gradient from
            // transparent black to white.
            fill.first = parse(text.left(i));
            fill.second = parse(text.mid(i + 1));
            // A fill in which either side is no colour is invalid as a whole.
            if (!fill.first.isValid() || !fill.second.isValid())
                return {};
            return fill;
        }
    }
    // With no separator the fill is solid, and it is invalid when the text is no colour.
    fill.first = parse(text);
    return fill;
}
