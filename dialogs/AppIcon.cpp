#include "AppIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The XPM images are C arrays; they are the icon's source at 16 and 32 pixels, drawn by hand.
#include "kotoami-16.xpm"
#include "kotoami-32.xpm"

QIcon KotoamiIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(kotoami_32_xpm));
    icon.addPixmap(QPixmap(kotoami_16_xpm));
    // Larger sizes (the window switcher, a dock) from the scalable image of the same design.
    QSvgRenderer svg(QStringLiteral(":/kotoami.svg"));
    for (int size : {48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
