// The main window "ship": the sprite strip, the gun mounts of every frame and the class values.
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "editor/editor.h"
#include "core/shipfile.h"

namespace korvat::edit {
namespace {

// The file dialogs' filters.
QString recordFilter() { return edText("Schiffsdefinition (*.spo);;Alle Dateien (*)"); }
QString bitmapFilter() { return edText("Bitmap (*.bmp);;Alle Dateien (*)"); }

// Used by openRecord and saveRecord as the report for a failed read or write; saveRecord appends
// that nothing was saved.
QString gameErrorText(const QString& file, const GameError& e) {
    return edText("\"%1\": Fehler %2 (%3).").arg(file).arg(e.number()).arg(e.description());
}

// A mount point of the current frame, marked over the picture (the picture is twice the size of
// the sprite). Points still at 0, 0 are not marked.
void markMount(QPainter& p, int64_t x, int64_t y, const QColor& colour, const QString& name) {
    // Both coordinates must be 0 to count as unset: a mount at 0, 5 is still marked.
    if (x == 0 && y == 0) return;
    // Sprite pixel x covers box pixels 2x and 2x + 1, so its middle lies at 2x + 1. Sprite pixel
    // 30 covers box pixels 60 and 61 and is circled around 61.
    const QPointF c(x * 2 + 1, y * 2 + 1);
    p.setPen(QPen(colour, 1));
    // Without a brush the circle stays hollow and the sprite pixels under it remain visible.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 5, 5);
    p.drawText(c + QPointF(7, -4), name);
}

}  // namespace

// Builds the widgets, connects them to the methods below and finally shows the current frame. That
// last step writes to the labels and the point box, so it has to follow their creation.
ShipWindow::ShipWindow(std::filesystem::path root, EditorHooks hooks, QWidget* parent)
    : QWidget(parent), root_(std::move(root)), hooks_(std::move(hooks)) {
    setWindowTitle(QStringLiteral("ship"));
    auto* top = new QVBoxLayout(this);

    // The strip.
    auto* stripGroup = new QGroupBox(edText("Streifen"));
    auto* stripLayout = new QVBoxLayout(stripGroup);
    stripBox = new PictureBox;
    stripBox->setFixedSize(kFrameCount * kFrameWidth, kFrameWidth);
    auto* stripScroll = new QScrollArea;
    stripScroll->setWidget(stripBox);
    // The extra 24 pixels leave room for the horizontal scroll bar, which is permanently on; there
    // is no vertical one to reach rows it would hide.
    stripScroll->setFixedHeight(kFrameWidth + 24);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripLayout->addWidget(stripScroll);
    auto* stripButtons = new QHBoxLayout;
    auto* composeButton = new QPushButton(edText("erstellen"));
    auto* saveStripButton = new QPushButton(edText("Speichern"));
    stripButtons->addWidget(composeButton);
    stripButtons->addWidget(saveStripButton);
    folderLabel_ = new QLabel;
    folderLabel_->setStyleSheet(QStringLiteral("color: gray"));
    stripButtons->addSpacing(16);
    stripButtons->addWidget(folderLabel_, 1);
    stripLayout->addLayout(stripButtons);
    top->addWidget(stripGroup);

    auto* middle = new QHBoxLayout;
    top->addLayout(middle);

    // The gun mounts.
    auto* pointGroup = new QGroupBox(edText("Schusspunkte"));
    auto* pointLayout = new QHBoxLayout(pointGroup);
    pointBox = new PictureBox;
    pointBox->setFixedSize(kPointBoxSize, kPointBoxSize);
    pointBox->setCursor(Qt::CrossCursor);
    pointBox->picture = QImage(kPointBoxSize, kPointBoxSize, QImage::Format_RGB32);
    pointBox->picture.fill(Qt::black);
    pointLayout->addWidget(pointBox, 0, Qt::AlignTop);
    auto* pointSide = new QVBoxLayout;
    auto* startButton = new QPushButton(edText("Schusspunkte festlegen"));
    auto* backButton = new QPushButton(QStringLiteral("<<"));
    // The caption doubles as the state: toggleTable flips it and pressAt reads it to choose the
    // table. It therefore has to stay the plain digit 1 or 2 and is not passed through edText.
    tableButton = new QPushButton(QStringLiteral("1"));
    tableButton->setToolTip(edText("Tabelle der Schusspunkte: 1 = A und B, 2 = C und D"));
    frameLabel_ = new QLabel;
    counterLabel_ = new QLabel;
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(edText("Tabelle")));
    tableRow->addWidget(tableButton);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(new QLabel(edText("Punkt")));
    counterRow->addWidget(counterLabel_);
    counterRow->addStretch();
    auto* hint =
        new QLabel(edText("Linksklick: Schusspunkt setzen\n"
                          "Rechtsklick: n\u00e4chstes Bild"));
    hint->setStyleSheet(QStringLiteral("color: gray"));
    pointSide->addWidget(startButton);
    pointSide->addWidget(backButton);
    pointSide->addLayout(tableRow);
    pointSide->addWidget(frameLabel_);
    pointSide->addLayout(counterRow);
    pointSide->addWidget(hint);
    pointSide->addStretch();
    pointLayout->addLayout(pointSide);
    middle->addWidget(pointGroup);

    // The class values.
    auto* valueGroup = new QGroupBox(edText("Eigenschaften"));
    auto* grid = new QGridLayout(valueGroup);
    // The index i ties together kValueBars, bars_, barValues_ and the entries of a ValueSet.
    // Reordering one of them alone would attach values to the wrong bars.
    for (int i = 0; i < kValueBarCount; ++i) {
        const ValueBar& b = kValueBars[i];
        auto* bar = new QScrollBar(Qt::Horizontal);
        // The range has to be set before the value, because a scroll bar clamps a new value to the
        // range it has at that moment (0 to 99 by default).
        bar->setRange(b.min, b.max);
        bar->setPageStep(b.max >= 100 ? 10 : 1);
        bar->setValue(b.start);
        bar->setMinimumWidth(220);
        // The label gets the start value by hand, since the bar's setValue ran before valueChanged
        // was connected below.
        auto* value = new QLabel(QString::number(b.start));
        value->setMinimumWidth(48);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label is the context object of the connection, so Qt drops the connection when the
        // label is destroyed and the captured pointer is not used afterwards.
        connect(bar, &QScrollBar::valueChanged, value,
                [value](int v) { value->setText(QString::number(v)); });
        grid->addWidget(new QLabel(edText(b.caption)), i, 0);
        grid->addWidget(bar, i, 1);
        grid->addWidget(value, i, 2);
        bars_[i] = bar;
        barValues_[i] = value;
    }
    middle->addWidget(valueGroup, 1);

    // The record and the module window.
    auto* bottom = new QHBoxLayout;
    auto* openButton = new QPushButton(edText("\u00d6ffnen"));
    auto* saveRecordButton = new QPushButton(edText("Eigenschaften speichern"));
    auto* moduleButton = new QPushButton(edText("Basis Module bearbeiten"));
    bottom->addWidget(openButton);
    bottom->addWidget(saveRecordButton);
    bottom->addStretch();
    bottom->addWidget(moduleButton);
    top->addLayout(bottom);

    connect(composeButton, &QPushButton::clicked, this, [this] { compose(); });
    connect(saveStripButton, &QPushButton::clicked, this, [this] { saveStrip(); });
    connect(saveRecordButton, &QPushButton::clicked, this, [this] { saveRecord(); });
    connect(openButton, &QPushButton::clicked, this, [this] { openRecord(); });
    connect(moduleButton, &QPushButton::clicked, this, [this] { showModules(); });
    connect(startButton, &QPushButton::clicked, this, [this] { startPoints(); });
    connect(backButton, &QPushButton::clicked, this, [this] { previousFrame(); });
    // QPushButton reports a click when the mouse button is released over it.
    connect(tableButton, &QPushButton::clicked, this, [this] { toggleTable(); });
    pointBox->onPress = [this](QMouseEvent* e) { pressAt(e->position(), e->button()); };
    pointBox->onMove = [this](QMouseEvent* e) { moveAt(e->position()); };
    // Reads record and frame when it is called, not when it is set up, so the marks follow the
    // current state. Mounts of both tables are drawn, whichever one the table button has chosen
    // for clicks.
    pointBox->onOverlay = [this](QPainter& p) {
        const mountentry& m1 = record.mounttable1[frame];
        const mountentry& m2 = record.mounttable2[frame];
        const QColor c1(255, 190, 0), c2(0, 200, 255);
        markMount(p, m1.ax, m1.ay, c1, QStringLiteral("A"));
        markMount(p, m1.bx, m1.by, c1, QStringLiteral("B"));
        markMount(p, m2.ax, m2.ay, c2, QStringLiteral("C"));
        markMount(p, m2.bx, m2.by, c2, QStringLiteral("D"));
    };

    // Passes the member hooks_, because the parameter hooks was already moved from in the
    // initialiser list. The parent makes this window own the module window.
    modules = new ModuleWindow(hooks_, this);
    showFrame(frame, false);  // the ship is there from the start, not only after a click
}

ValueSet ShipWindow::values() const {
    ValueSet v{};
    for (int i = 0; i < kValueBarCount; ++i) v[i] = bars_[i]->value();
    return v;
}

// The labels follow through valueChanged. A scroll bar silently clamps what lies outside its
// range, which is why openRecord lets valuesOf refuse such a record first.
void ShipWindow::setValues(const ValueSet& v) {
    for (int i = 0; i < kValueBarCount; ++i) bars_[i]->setValue(v[i]);
}

// Brings the labels and the overlay in line with frame, pointCounter and the ship's folder;
// showFrame and a left click end here. The folder label is judged by the first single picture
// alone.
void ShipWindow::showState() {
    folderLabel_->setText(edText("Bilder aus: %1").arg(sourceName(einzelbildName(1))));
    frameLabel_->setText(edText("Bild %1 / %2").arg(frame).arg(kFrameCount));
    counterLabel_->setText(QString::number(pointCounter));
    pointBox->update();
}

void ShipWindow::compose() {
    try {
        // composeStrip asks for the pictures by number. If one is missing the exception leaves
        // before the assignment, so the strip composed earlier stays in place, in the member and
        // on screen.
        strip = composeStrip([this](int n) { return sourcePicture(einzelbildName(n), n); });
    } catch (const EditorError& e) {
        hooks_.report(this, e.text);
        return;
    }
    stripBox->setFixedSize(kFrameCount * kFrameWidth, kFrameWidth);
    stripBox->picture = strip;
    stripBox->update();
}

void ShipWindow::saveStrip() {
    // After openRecord the box can show the ship's extra.bmp while strip is null. That picture
    // counts as not composed and is not saved from here.
    if (strip.isNull()) {
        hooks_.report(this, edText("Es wurde noch kein Streifen erstellt "
                                   "(\"erstellen\"). Es wurde nichts gespeichert."));
        return;
    }
    const QString file =
        hooks_.saveFile(this, edText("Streifen speichern"), startDir(), bitmapFilter());
    if (file.isEmpty()) {
        hooks_.report(this, edText("Abgebrochen. Es wurde nichts gespeichert."));
        return;
    }
    try {
        saveBitmap(strip, file);
    } catch (const EditorError& e) {
        hooks_.report(this, e.text);
    }
}

void ShipWindow::saveRecord() {
    try {
        // Overwrites the fields that have a scroll bar; others, such as qanz, and the mounts keep
        // what the opened file or the clicks gave them.
        storeValues(record, values());
    } catch (const EditorError& e) {
        hooks_.report(this, e.text);
        return;
    }
    const QString file = hooks_.saveFile(this, edText("Schiffsdefinition speichern"),
                                         startDir(), recordFilter());
    if (file.isEmpty()) {
        hooks_.report(this, edText("Abgebrochen. Es wurde nichts gespeichert."));
        return;
    }
    guardProc([&] { writeShipfile(file.toStdString(), record); },
              [&](const GameError& e) {
                  hooks_.report(this, gameErrorText(file, e) +
                                          edText(" Es wurde nichts gespeichert."));
              });
}

// Reads and checks into locals first and changes the window after both have succeeded. A cancelled
// dialog, a failed read or a refused value leaves the record, the bars and the pictures as they
// were.
void ShipWindow::openRecord() {
    const QString file = hooks_.openFile(this, edText("Schiffsdefinition \u00f6ffnen"),
                                         startDir(), recordFilter());
    if (file.isEmpty()) {
        hooks_.report(this, edText("Abgebrochen. Es wurde nichts ge\u00f6ffnet."));
        return;
    }
    classrec read{};
    if (!guardProc([&] { readShipfile(file.toStdString(), read); },
                   [&](const GameError& e) { hooks_.report(this, gameErrorText(file, e)); }))
        return;
    ValueSet v{};
    try {
        // Throws when a value does not fit its scroll bar, for example a mass of 300. This has to
        // happen before record is replaced.
        v = valuesOf(read);
    } catch (const EditorError& e) {
        hooks_.report(this, e.text);
        return;
    }
    record = read;
    setValues(v);
    // The pictures and the next save belong to the opened ship's folder from now on.
    shipDir_ = QFileInfo(file).absolutePath();
    const QString shown = shipDir_ + QStringLiteral("/extra.bmp");
    // A strip composed for the ship before belongs to that ship ("erstellen" makes it anew).
    strip = QImage();
    QImage own;
    // The ship's own strip is for viewing. A missing or unreadable extra.bmp empties the box
    // without a message.
    stripBox->picture = QFile::exists(shown) && own.load(shown)
                            ? own.convertToFormat(QImage::Format_RGB32)
                            : QImage();
    stripBox->update();
    shipSprite_ = QImage();
    const QString sprite = shipDir_ + QStringLiteral("/sprite.bmp");
    // sourcePicture cuts squares of 100 x 100 out of the sprite, so one of another height is
    // dropped and the frames come from the source folder instead.
    if (QFile::exists(sprite) && shipSprite_.load(sprite) && shipSprite_.height() == 100)
        shipSprite_ = shipSprite_.convertToFormat(QImage::Format_RGB32);
    else
        shipSprite_ = QImage();
    // The frame number survives the opening, but its picture and mounts now belong to the new
    // ship. A missing picture is not reported here, it is written into the box.
    showFrame(frame, false);
}

QString ShipWindow::sourceFolder() const {
    return QString::fromStdString(mapGamePath(root_, "\\extras\\t4").string());
}

// Names the place for the label in the order sourcePicture searches: the ship's own file, its
// sprite, then the source folder. The two methods have to be changed together.
QString ShipWindow::sourceName(const QString& first) const {
    if (!shipDir_.isEmpty() && QFile::exists(shipDir_ + QLatin1Char('/') + first)) return shipDir_;
    if (!shipSprite_.isNull()) return shipDir_ + QStringLiteral("/sprite.bmp");
    return sourceFolder();
}

// Looks up the files afresh on each call, so single pictures added to the ship's folder take
// effect without reopening it. n counts from 1, and name decides which series of pictures is
// meant.
QImage ShipWindow::sourcePicture(const QString& name, int n) const {
    const QString own = shipDir_ + QLatin1Char('/') + name;
    if (!shipDir_.isEmpty() && QFile::exists(own)) return loadPicture(own);
    // Frame n is the nth square from the left: frame 3 needs a width of at least 300 and takes
    // columns 200 to 299. A sprite too narrow for n falls through to the source folder.
    if (!shipSprite_.isNull() && shipSprite_.width() >= 100 * n)
        return shipSprite_.copy(100 * (n - 1), 0, 100, 100);
    return loadPicture(sourceFolder() + QLatin1Char('/') + name);
}

QString ShipWindow::startDir() const {
    if (!shipDir_.isEmpty()) return shipDir_;
    std::error_code ec;
    const auto ships = root_ / "ships";
    // The overload with an error code does not throw when the folder is missing; the dialog then
    // gets an empty start folder.
    return QString::fromStdString(std::filesystem::is_directory(ships, ec) ? ships.string()
                                                                           : std::string());
}

void ShipWindow::showModules() {
    // The window may be hidden, covered or without focus, and these three calls deal with those
    // cases in turn.
    modules->show();
    modules->raise();
    modules->activateWindow();
}

// Draws frame n or, if it has no picture, a note naming the file, and returns whether there was a
// picture. tell decides whether the failure also goes to the report hook. It does not set the
// member frame; callers do that first.
bool ShipWindow::showFrame(int n, bool tell) {
    QImage canvas(kPointBoxSize, kPointBoxSize, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    bool ok = true;
    try {
        const QImage pic = sourcePicture(frameName(n), n);
        // Always at 200 x 200: a click's pixel halved is then a sprite pixel, whatever the size
        // of the frame picture.
        QPainter p(&canvas);
        p.drawImage(QRect(0, 0, kPointBoxSize, kPointBoxSize), pic);
    } catch (const EditorError& e) {
        ok = false;
        if (tell) hooks_.report(this, e.text);
        QPainter p(&canvas);
        p.setPen(Qt::gray);
        p.drawText(canvas.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                   edText("Kein Bild: %1 fehlt").arg(frameName(n)));
    }
    // The new canvas replaces the old picture and with it the green dots of earlier clicks. Their
    // mounts remain visible through the overlay, which reads the record.
    pointBox->picture = canvas;
    showState();
    return ok;
}

void ShipWindow::startPoints() {
    frame = 1;
    showFrame(frame);
}

// Steps back with wrap-around: from frame 1 the number becomes 0 and then kFrameCount.
void ShipWindow::previousFrame() {
    frame = frame - 1;
    if (frame < 1) frame = kFrameCount;
    showFrame(frame);
}

// pointCounter is left alone, so the next click carries on in the alternation: if B was due in
// table 1, D is set in table 2.
void ShipWindow::toggleTable() {
    tableButton->setText(tableButton->text() == QStringLiteral("1") ? QStringLiteral("2")
                                                                    : QStringLiteral("1"));
    pointBox->update();
}

void ShipWindow::pressAt(QPointF pos, Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        // The counter alternates between 1 and 0, and its new value picks the point: 1 sets A or
        // C, 0 sets B or D. From 0 the first click therefore sets A, the second B, the third A
        // again.
        pointCounter = pointCounter + 1;
        if (pointCounter == 2) pointCounter = 0;
        const int64_t x = korvat::roundeven(pos.x());
        const int64_t y = korvat::roundeven(pos.y());
        {
            // The dot goes into the picture itself in box pixels, 3 x 3 around the click. The
            // block ends the painter before the picture is used again.
            QPainter p(&pointBox->picture);
            p.fillRect(QRect(static_cast<int>(x) - 1, static_cast<int>(y) - 1, 3, 3),
                       QColor(0, 255, 0));
        }
        // The frame is shown at twice the size of the sprite.
        const int64_t px = idiv(x, 2);
        const int64_t py = idiv(y, 2);
        // A reference, so that the assignments below reach the record and not a copy of the table.
        auto& table =
            tableButton->text() == QStringLiteral("2") ? record.mounttable2 : record.mounttable1;
        mountentry& m = at(table, frame);
        guard([&] {
            if (pointCounter == 1) {
                m.ay = py;
                m.ax = px;
            } else {
                m.by = py;
                m.bx = px;
            }
        });
        showState();
    } else if (button == Qt::RightButton) {
        // Steps forward with wrap-around, from kFrameCount to 1. The point counter is not reset,
        // so the alternation runs on across frames.
        frame = frame + 1;
        if (frame > kFrameCount) frame = 1;
        showFrame(frame);
    }
}

void ShipWindow::moveAt(QPointF pos) {
    // The title shows box pixels, not sprite pixels: at X 61 a click would store 30.
    setWindowTitle(QStringLiteral("X :%1   , Y: %2").arg(pos.x()).arg(pos.y()));
}

}  // namespace korvat::edit
