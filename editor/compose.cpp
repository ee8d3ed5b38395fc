// Frame pictures and the composed sprite strip.
#include <QFile>
#include <QPainter>

#include "core/errors.h"
#include "editor/editor.h"

namespace korvat::edit {

// Builds the strip by fetching pictures 1 to 30 in order through a callback, scaling each to a
// square cell and painting it beside the last. The folder variant only supplies a callback that
// loads files. An EditorError from any picture passes straight through, so no partial strip is
// returned.
QString einzelbildName(int n) { return QStringLiteral("Einzelbild %1.bmp").arg(n); }
QString frameName(int n) { return QStringLiteral("frame %1.bmp").arg(n); }

QImage loadPicture(const QString& file) {
    QImage img;
    if (!QFile::exists(file)) throw EditorError{edText("Das Bild \"%1\" fehlt.").arg(file)};
    if (!img.load(file))
        throw EditorError{edText("Das Bild \"%1\" kann nicht gelesen werden.").arg(file)};
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage composeStrip(const QString& dir) {
    return composeStrip([&](int n) { return loadPicture(dir + QLatin1Char('/') + einzelbildName(n)); });
}

QImage composeStrip(const std::function<QImage(int)>& picture) {
    QImage strip(kFrameCount * kFrameWidth, kFrameWidth, QImage::Format_RGB32);
    strip.fill(Qt::black);
    QPainter p(&strip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int n = 1; n <= kFrameCount; ++n) {
        const QImage one = picture(n);
        // Averaged down, so that the small frames keep clean edges.
        const QImage small =
            one.scaled(kFrameWidth, kFrameWidth, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Frame numbers start at 1 but columns at 0: frame 1 begins at column 0, frame 30 at 1450,
        // ending the 1500 wide strip.
        p.drawImage(kFrameWidth * (n - 1), 0, small);
    }
    return strip;
}

void saveBitmap(const QImage& picture, const QString& file) {
    if (!picture.convertToFormat(QImage::Format_RGB888).save(file, "BMP"))
        throw EditorError{
            edText("Die Datei \"%1\" kann nicht geschrieben werden.").arg(file)};
}

}  // namespace korvat::edit
