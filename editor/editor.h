// The ship editor `edit`: composes a ship type's sprite strip from single frame pictures, places
// the gun mounts of every frame, sets the class values and reads and writes "so.spo" (record 1).
// The "Module" window marks contact and light points of a base module picture.
//
// Every action that fails (a missing picture, a value a field cannot hold, a cancelled dialog)
// reports the reason in a message box, writes nothing and leaves the editor running.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>

#include "core/records.h"
#include "core/texts.h"

class QLabel;
class QScrollBar;
class QScrollArea;

namespace korvat::edit {

constexpr int kFrameCount = 30;     // frames in a strip and in a mount table
constexpr int kFrameWidth = 50;     // width and height of one frame in the composed strip
constexpr int kPointBoxSize = 200;  // the frame pictures are shown at twice the sprite size

// The reason an action stopped, as shown to the designer.
struct EditorError {
    QString text;
};

// ---- texts.cpp ----

// The language of the editor's texts, chosen as the game chooses it: `forced` when given (the
// option --language), else the "sprache" line of the game's settings (conf.dat of the program
// folder, or of the player's data folder when the program folder cannot be written), else the
// environment. English needs the program's catalog (locale/en/korvat.mo of root); without it the
// texts stay German. Returns the language the texts are shown in.
Language chooseLanguage(const std::filesystem::path& root, std::optional<Language> forced);
// A text of the editor (German, UTF-8) as shown: its English from the game's catalog when English
// is chosen and the catalog has it, else the German.
QString edText(const char* german);

// ---- compose.cpp ----

// "Einzelbild n.bmp" and "frame n.bmp".
QString einzelbildName(int n);
QString frameName(int n);
// Loads a picture or raises EditorError naming the file.
QImage loadPicture(const QString& file);
// The strip of 30 frames of 50 x 50 from "Einzelbild 1.bmp" .. "Einzelbild 30.bmp" of dir:
// frame n at columns 50 (n - 1) .. 50 n - 1. Raises EditorError at the first missing picture.
QImage composeStrip(const QString& dir);
// The same from pictures handed in by number (1..30); picture raises EditorError when one is missing.
QImage composeStrip(const std::function<QImage(int)>& picture);
// Writes a picture as a 24-bit bitmap file; raises EditorError when it cannot.
void saveBitmap(const QImage& picture, const QString& file);

// ---- values.cpp ----

// A scroll bar of the frame "Eigenschaften" and the class field it sets.
struct ValueBar {
    const char* caption;  // scroll bar caption
    int min;              // scroll bar range
    int max;
    int start;  // value when the editor starts
    int64_t (*get)(const classrec& r);
    void (*set)(classrec& r, int v);  // a checked store: raises GameError 6 when it cannot hold v
};
constexpr int kValueBarCount = 4;
extern const std::array<ValueBar, kValueBarCount> kValueBars;
using ValueSet = std::array<int, kValueBarCount>;

// The start values of the scroll bars.
ValueSet startValues();
// Copies scroll bar values into a record. When a field cannot hold its value, raises EditorError
// naming it, and r is left unchanged.
void storeValues(classrec& r, const ValueSet& values);
// The scroll bar values of a record. When a field lies outside its scroll bar's range, raises
// EditorError naming every such field.
ValueSet valuesOf(const classrec& r);

// ---- values.cpp (module points) ----

constexpr int kContactPoints = 4;  // contact points in the module point file
constexpr int kContactLimit = 3;   // contact points the designer can set
constexpr int kLightPoints = 7;    // light points the designer can set

// The module point file: eight lines, x then y of contact points 0..3, CR LF line ends.
QByteArray modulePointText(const std::array<QPoint, kContactPoints>& contacts);
void writeModuleFile(const QString& file, const std::array<QPoint, kContactPoints>& contacts);

// ---- widgets.cpp ----

// The file dialogs and the message box, replaceable so that tests can answer them.
struct EditorHooks {
    // Returns the chosen file, or an empty string when cancelled. The dialog starts in dir.
    using FileDialog = std::function<QString(QWidget* parent, const QString& caption,
                                             const QString& dir, const QString& filter)>;
    FileDialog openFile;
    FileDialog saveFile;
    std::function<void(QWidget* parent, const QString& text)> report;
};
// The desktop's own dialogs and message box.
EditorHooks standardHooks();

// ---- widgets.cpp (picture box) ----

// A picture box that shows one picture and hands mouse presses and moves to its owner.
class PictureBox : public QWidget {
   public:
    explicit PictureBox(QWidget* parent = nullptr);
    QImage picture;  // what the box shows, drawn at the top left on black
    std::function<void(QMouseEvent*)> onPress;
    std::function<void(QMouseEvent*)> onMove;
    std::function<void(QPainter&)> onOverlay;  // drawn over the picture, not into it

   protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

// ---- modulewindow.cpp ----

// The window "Module": contact and light points of a base module picture.
class ModuleWindow : public QWidget {
   public:
    explicit ModuleWindow(EditorHooks hooks, QWidget* parent = nullptr);

    void openPicture();        // "Öffnen"
    void savePoints();         // "Speichern"
    void setMode(int m);       // "Kontaktpunkte" = 0, "Lichtpunkte" = 1
    void pressAt(QPointF at);  // mouse down in the module picture box

    int mode = 0;
    int contactCount = 0;
    int lightCount = 0;
    std::array<QPoint, kContactPoints> contacts{};
    std::array<QPoint, kLightPoints> lights{};
    PictureBox* box = nullptr;

   private:
    void showCounts();
    EditorHooks hooks_;
    QLabel* counts_ = nullptr;
    QPushButton* contactButton_ = nullptr;
    QPushButton* lightButton_ = nullptr;
};

// ---- shipwindow.cpp ----

// The main window "ship".
class ShipWindow : public QWidget {
   public:
    ShipWindow(std::filesystem::path root, EditorHooks hooks, QWidget* parent = nullptr);

    // The buttons, by caption.
    void compose();        // "erstellen"
    void saveStrip();      // "Speichern"
    void saveRecord();     // "Eigenschaften speichern"
    void openRecord();     // "Öffnen"
    void showModules();    // "Basis Module bearbeiten"
    void startPoints();    // "Schusspunkte festlegen"
    void previousFrame();  // "<<"
    void toggleTable();    // "1" / "2"
    // The point picture box.
    void pressAt(QPointF at, Qt::MouseButton button);
    void moveAt(QPointF at);

    // The scroll bar values, in the order of kValueBars.
    ValueSet values() const;
    void setValues(const ValueSet& v);
    QScrollBar* valueBar(int i) const { return bars_[i]; }

    classrec record{};     // the record being edited
    int frame = 1;         // current frame 1..30 for mount points
    int pointCounter = 0;  // which point of a pair the next click sets
    QImage strip;          // the composed strip, null until "erstellen" succeeded
    PictureBox* stripBox = nullptr;
    PictureBox* pointBox = nullptr;
    QPushButton* tableButton = nullptr;
    ModuleWindow* modules = nullptr;

   private:
    // Paints frame picture n into the point picture box; a missing picture is told when tell.
    bool showFrame(int n, bool tell = true);
    void showState();
    // Single picture n (1..30) named name ("Einzelbild n.bmp" or "frame n.bmp"): from the opened
    // ship's folder when it holds that file, else cut from the ship's own "sprite.bmp" (frame n is
    // its column n - 1), else from the source folder "\extras\t4". Raises EditorError when missing.
    QImage sourcePicture(const QString& name, int n) const;
    QString sourceName(const QString& first) const;  // where sourcePicture finds picture 1
    QString sourceFolder() const;                       // "\extras\t4" below the program folder
    QImage shipSprite_;  // "sprite.bmp" of the opened ship, when it has one of 100 pixels high
    QString startDir() const;  // where the file dialogs open: the opened ship's folder, else ships/
    QString shipDir_;          // folder of the opened ship definition, empty before one is opened
    std::filesystem::path root_;
    EditorHooks hooks_;
    std::array<QScrollBar*, kValueBarCount> bars_{};
    std::array<QLabel*, kValueBarCount> barValues_{};
    QLabel* counterLabel_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QLabel* folderLabel_ = nullptr;
};

}  // namespace korvat::edit
