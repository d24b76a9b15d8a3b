/*
 * Builds a FrameRequest from a requested format, a time and a space-separated option string whose
 * key=value words set pause or reverse; keys and values are matched case-insensitively.
 */
#include "video/FrameSource.h"

#include <QStringList>

FrameRequest FrameRequest::parse(const VideoProps& props, double time, const QString& options)
{
    FrameRequest request;
    request.props = props;
    request.time = time;
    const QStringList words = options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        // eq <= 0 skips words without '=' and words with an empty key, such as "=true".
        if (eq <= 0)
            continue;
        const QString key = word.left(eq).toLower();
        const QString value = word.mid(eq + 1).toLower();
        // Any other value turns the flag off: "pause=yes" gives false.
        const bool on = value == QLatin1String("true") || value == QLatin1String("1");
        if (key == QLatin1String("pause"))
            request.pause = on;
        else if (key == QLatin1String("reverse"))
            request.reverse = on;
    }
    return request;
}
