// The window "Module": contact and light points of a base module picture.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/numbers.h"
#include "editor/editor.h"

namespace korvat::edit {

// Lets the designer click points onto a picture and saves the contact points. A press in the box
// reaches pressAt, which stores the point in the list the mode selects and paints a small mark
// into the picture itself, while the overlay draws rings from the same lists at each repaint. The
// counts say how many array slots are in use, so they must change together with the arrays.
// Opening a picture resets both lists; failures and cancelled dialogs go to the report hook.
ModuleWindow::ModuleWindow(EditorHooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)) {
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Module"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* openButton = new QPushButton(edText("\u00d6ffnen"));
    auto* saveButton = new QPushButton(edText("Speichern"));
    contactButton_ = new QPushButton(edText("Kontaktpunkte"));
    lightButton_ = new QPushButton(edText("Lichtpunkte"));
    contactButton_->setCheckable(true);
    lightButton_->setCheckable(true);
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(contactButton_);
    modeGroup->addButton(lightButton_);
    modeGroup->setExclusive(true);
    contactButton_->setChecked(true);
    counts_ = new QLabel;
    row->addWidget(openButton);
    row->addWidget(saveButton);
    row->addSpacing(16);
    row->addWidget(contactButton_);
    row->addWidget(lightButton_);
    row->addSpacing(16);
    row->addWidget(counts_);
    row->addStretch();
    top->addLayout(row);

    box = new PictureBox;
    box->setFixedSize(320, 240);
    box->setCursor(Qt::CrossCursor);
    auto* scroll = new QScrollArea;
    scroll->setWidget(box);
    scroll->setMinimumSize(360, 280);
    top->addWidget(scroll, 1);

    connect(openButton, &QPushButton::clicked, this, [this] { openPicture(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { savePoints(); });
    connect(contactButton_, &QPushButton::clicked, this, [this] { setMode(0); });
    connect(lightButton_, &QPushButton::clicked, this, [this] { setMode(1); });
    box->onPress = [this](QMouseEvent* e) { pressAt(e->position()); };
    // Rings around the points set, so that the tiny marks in the picture are easy to find.
    box->onOverlay = [this](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QColor(255, 10, 10));
        // The mark of a point covers two by two pixels, so its middle lies one further on: a point
        // at (40, 30) gets its ring around (41, 31).
        for (int i = 0; i < contactCount; ++i)
            p.drawEllipse(QPointF(contacts[i]) + QPointF(1, 1), 5, 5);
        p.setPen(QColor(255, 255, 10));
        for (int i = 0; i < lightCount; ++i)
            p.drawEllipse(QPointF(lights[i]) + QPointF(1, 1), 5, 5);
    };
    showCounts();
}

void ModuleWindow::showCounts() {
    counts_->setText(edText("Kontaktpunkte: %1 / %2    Lichtpunkte: %3 / %4")
                         .arg(contactCount)
                         .arg(kContactLimit)
                         .arg(lightCount)
                         .arg(kLightPoints));
}

void ModuleWindow::openPicture() {
    const QString file =
        hooks_.openFile(this, edText("Modul \u00f6ffnen"), QString(),
                        edText("Bilder (*.bmp *.png *.jpg);;Alle Dateien (*)"));
    if (file.isEmpty()) {
        hooks_.report(this, edText("Abgebrochen. Es wurde nichts ge\u00f6ffnet."));
        return;
    }
    QImage pic;
    try {
        // Loaded into a local first, so a failed load leaves the shown picture and its points as
        // they were.
        pic = loadPicture(file);
    } catch (const EditorError& e) {
        hooks_.report(this, e.text);
        return;
    }
    // A new module starts without points: the marks of the old one are gone with its picture.
    box->picture = pic;
    // Box and picture have the same size, so a press position is directly a picture pixel; the
    // scroll area handles larger pictures.
    box->setFixedSize(pic.size());
    // The coordinates are cleared too, not just the counts, because savePoints hands over the
    // whole array, unset slots included.
    contacts = {};
    lights = {};
    contactCount = 0;
    lightCount = 0;
    showCounts();
    box->update();
}

void ModuleWindow::savePoints() {
    const QString file = hooks_.saveFile(this, edText("Kontaktpunkte speichern"), QString(),
                                         edText("Alle Dateien (*)"));
    if (file.isEmpty()) {
        hooks_.report(this, edText("Abgebrochen. Es wurde nichts gespeichert."));
        return;
    }
    try {
        writeModuleFile(file, contacts);
    } catch (const EditorError& e) {
        hooks_.report(this, e.text);
    }
}

// Any m but 0 means light points, as in pressAt. setChecked does not emit clicked, so this does
// not call itself again through the buttons, and the exclusive group releases the other one.
void ModuleWindow::setMode(int m) {
    mode = m;
    (m == 0 ? contactButton_ : lightButton_)->setChecked(true);
}

void ModuleWindow::pressAt(QPointF at) {
    // Halves go to the even neighbour: 10.5 becomes 10, 11.5 becomes 12.
    const QPoint p(static_cast<int>(korvat::roundeven(at.x())),
                   static_cast<int>(korvat::roundeven(at.y())));
    QColor colour;
    if (mode == 0) {
        // Leaves before anything is stored or painted, so a press beyond the limit adds no mark
        // without a point.
        if (contactCount >= kContactLimit) return;
        contacts[contactCount++] = p;
        colour = QColor(255, 10, 10);
    } else {
        if (lightCount >= kLightPoints) return;
        lights[lightCount++] = p;
        colour = QColor(255, 255, 10);
    }
    // Points can be set before a picture is opened; the painter needs an image, so a black one of
    // the box's size is made.
    if (box->picture.isNull()) {
        box->picture = QImage(box->size(), QImage::Format_RGB32);
        box->picture.fill(Qt::black);
    }
    {
        // The mark changes only the image in memory, not the opened file. The block ends the
        // painter before the box is asked to repaint from that image.
        QPainter painter(&box->picture);
        painter.setPen(colour);
        painter.drawRect(p.x(), p.y(), 1, 1);  // the box from (x, y) to (x + 1, y + 1)
    }
    showCounts();
    box->update();
}

}  // namespace korvat::edit
