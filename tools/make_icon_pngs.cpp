// Writes the application icon as PNG files for the desktop's icon theme, at build time:
//
//   make_icon_pngs OUTDIR     writes OUTDIR/16.png, 32.png, 64.png, 128.png, 256.png
//
// The icon's source is the two hand-drawn images res/kotoami-16.xpm and res/kotoami-32.xpm. 16 and
// 32 are written as drawn; the larger sizes are the 32 x 32 image scaled up by whole factors,
// pixel for pixel, so they stay as crisp as the original.

#include <QDir>
#include <QImage>
#include <cstdio>

#include "kotoami-16.xpm"
#include "kotoami-32.xpm"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon_pngs OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "make_icon_pngs: cannot create %s\n", argv[1]);
        return 1;
    }
    const QImage small(kotoami_16_xpm);
    const QImage large(kotoami_32_xpm);
    struct Output {
        int size;
        QImage image;
    };
    const Output outputs[] = {
        {16, small},
        {32, large},
        {64, large.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
        {128, large.scaled(128, 128, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
        {256, large.scaled(256, 256, Qt::IgnoreAspectRatio, Qt::FastTransformation)},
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
