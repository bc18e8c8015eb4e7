// Draws the program icon's SVG picture as PNG files for the desktop's icon theme:
//   render-icon PICTURE.svg OUTPUT-FOLDER SIZE...
// writes OUTPUT-FOLDER/<SIZE>x<SIZE>/apps/<picture name>.png for every size.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Loads the SVG named by the first argument and, for each size argument after the output folder,
// draws it scaled onto a transparent square image and saves it as a PNG under
// <folder>/<size>x<size>/apps. A size must be a whole number from 8 to 1024. The exit status is 2
// for too few arguments or a bad size, and 1 for a picture that cannot be read or a file that
// cannot be written. Sizes listed before a failing one have already been written by then.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render-icon PICTURE.svg OUTPUT-FOLDER SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-icon: %s is no SVG picture\n", qPrintable(args[1]));
        return 1;
    }
    // completeBaseName keeps everything before the last dot, so "icon.app.svg" becomes
    // "icon.app.png".
    const QString name = QFileInfo(args[1]).completeBaseName() + QStringLiteral(".png");
    for (const QString& text : args.mid(3)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "render-icon: %s is no icon size\n", qPrintable(text));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        if (!QDir().mkpath(folder) || !image.save(folder + QLatin1Char('/') + name)) {
            std::fprintf(stderr, "render-icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
