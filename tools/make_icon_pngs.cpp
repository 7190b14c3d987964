// Writes the application icon as PNG files for the desktop's icon theme, at build time:
//
//   make_icon_pngs SVG OUTDIR    writes OUTDIR/16.png, 32.png, 48.png, 64.png, 128.png, 256.png
//
// 16 and 32 are the hand-drawn images res/kotoami-16.xpm and res/kotoami-32.xpm as drawn; 48
// and up are rendered from the scalable image in the same design (res/kotoami.svg), so that
// large sizes are crisp rather than the small image scaled up.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

#include "kotoami-16.xpm"
#include "kotoami-32.xpm"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon_pngs SVG OUTDIR\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "make_icon_pngs: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_icon_pngs: cannot create %s\n", argv[2]);
        return 1;
    }
    auto rendered = [&svg](int size) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        return image;
    };
    struct Output {
        int size;
        QImage image;
    };
    const Output outputs[] = {
        {16, QImage(kotoami_16_xpm)}, {32, QImage(kotoami_32_xpm)}, {48, rendered(48)},
        {64, rendered(64)},           {128, rendered(128)},         {256, rendered(256)},
    };
    for (const Output& o : outputs) {
        const QString path = out.filePath(QStringLiteral("%1.png").arg(o.size));
        if (o.image.isNull() || o.image.width() != o.size ||
            !o.image.convertToFormat(QImage::Format_RGB32).save(path, "PNG")) {
            std::fprintf(stderr, "make_icon_pngs: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
