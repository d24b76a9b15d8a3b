#pragma once

// What the lower-third benchmarks share: the 1080p background they draw over, the logo picture
// of the composition, and pinning the process to one core so that the paths compared get the
// same CPU.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <sched.h>

namespace LowerThird {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

inline void pinToOneCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof(one), &one);
            std::printf("pinned to cpu %d\n", cpu);
            return;
        }
    }
}

inline QImage backgroundPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0, QColor(30, 90, 40));
    gradient.setColorAt(1, QColor(120, 140, 200));
    painter.fillRect(image.rect(), gradient);
    return image;
}

inline QImage logoPicture()
{
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 40, 40));
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QRect(10, 10, 180, 100));
    return image;
}

} // namespace LowerThird
