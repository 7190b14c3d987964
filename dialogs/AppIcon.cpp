#include "AppIcon.h"

#include <QPixmap>

// The XPM images are C arrays; they are the icon's source, drawn by hand.
#include "kotoami-16.xpm"
#include "kotoami-32.xpm"

QIcon KotoamiIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(kotoami_32_xpm));
    icon.addPixmap(QPixmap(kotoami_16_xpm));
    return icon;
}
