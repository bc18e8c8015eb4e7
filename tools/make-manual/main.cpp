// Builds a manual as a PDF file from its Markdown source:
//   make-manual SOURCE.md OUTPUT.pdf TITLE
// Pictures named in the source are found relative to the source's folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

// Largest picture on an A4 page inside the document's margins, in the document's pixels: about half
// a page high, so that a picture does not leave most of a page blank before it.
constexpr double MaxPictureWidth = 600;
constexpr double MaxPictureHeight = 360;

// Loads every picture the source names (relative to its folder) into the document and fits it to
// the page width. False, with a message, when a picture is missing.
bool LoadPictures(QTextDocument& document, const QDir& folder)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage picture(folder.filePath(format.name()));
            if (picture.isNull()) {
                std::fprintf(stderr, "make-manual: cannot read the picture %s\n", qPrintable(format.name()));
                return false;
            }
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
            const double scale = std::min({1.0, MaxPictureWidth / picture.width(), MaxPictureHeight / picture.height()});
            format.setWidth(picture.width() * scale);
            format.setHeight(picture.height() * scale);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: make-manual SOURCE.md OUTPUT.pdf TITLE\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make-manual: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString text = QString::fromUtf8(source.readAll());

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    document.setMarkdown(text);
    if (!LoadPictures(document, QFileInfo(args[1]).absoluteDir()))
        return 1;
    document.setMetaInformation(QTextDocument::DocumentTitle, args[3]);

    // The document keeps its own 2 cm margins on the page.
    // Written beside the target and renamed over it, so a failed build leaves no half manual.
    const QString temporary = args[2] + QStringLiteral(".part");
    {
        QPdfWriter writer(temporary);
        writer.setTitle(args[3]);
        writer.setCreator(QStringLiteral("Tarvos"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        document.print(&writer);
    }
    QFile::remove(args[2]);
    if (!QFile::rename(temporary, args[2])) {
        QFile::remove(temporary);
        std::fprintf(stderr, "make-manual: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
