// The picture boxes and the desktop's file dialogs and message box.
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "editor/editor.h"

namespace korvat::edit {

EditorHooks standardHooks() {
    EditorHooks h;
    // A cancelled dialog returns an empty string, here and in saveFile.
    h.openFile = [](QWidget* parent, const QString& caption, const QString& dir,
                    const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    };
    h.saveFile = [](QWidget* parent, const QString& caption, const QString& dir,
                    const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    };
    h.report = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QStringLiteral("edit"), text);
    };
    return h;
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);  // moves without a button held are reported too
    // Qt then leaves out clearing the background, so paintEvent must cover the whole widget
    // itself; the black fill does that where the picture is missing or smaller.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!picture.isNull()) p.drawImage(0, 0, picture);
    // Last, so that the overlay lies over the picture; it shares the painter and its widget
    // coordinates.
    if (onOverlay) onOverlay(p);
}

// Without a handler the press still ends here, since the base class, which would pass it to the
// parent, is not called.
void PictureBox::mousePressEvent(QMouseEvent* e) {
    if (onPress) onPress(e);
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    if (onMove) onMove(e);
}

}  // namespace korvat::edit
