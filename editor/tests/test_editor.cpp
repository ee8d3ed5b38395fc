// The ship editor on the offscreen platform: strip, frame stepping, mount clicks, class values,
// the ship definition file and the module point file.
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <filesystem>
#include <optional>

#include "core/errors.h"
#include "editor/editor.h"
#include "core/shipfile.h"

using namespace korvat;
using namespace korvat::edit;

namespace {

// Answers the file dialogs from a queue and collects the messages.
struct Answers {
    // The front entry answers the next dialog, whether it opens or saves, so a test lists the
    // files in the order of its calls.
    std::deque<QString> files;
    QStringList messages;
    QStringList dirs;  // where each dialog opened
    int dialogs = 0;

    // The hooks capture this, so an Answers object has to outlive the window that uses them. The
    // tests declare it before the window for that reason.
    EditorHooks hooks() {
        EditorHooks h;
        auto next = [this](QWidget*, const QString&, const QString& dir, const QString&) {
            ++dialogs;
            dirs << dir;
            // An empty name is what the editor takes for a cancelled dialog, so a test cancels by
            // leaving the queue empty.
            if (files.empty()) return QString();
            QString f = files.front();
            files.pop_front();
            return f;
        };
        h.openFile = next;
        h.saveFile = next;
        h.report = [this](QWidget*, const QString& text) { messages << text; };
        return h;
    }
};

// Gives each frame its own colour, so that a mixed-up frame shows. Frame 30 yields 240, 15, 100,
// still within the range of a colour channel.
QColor frameColour(int n) { return QColor(8 * n, 255 - 8 * n, 100); }

void writeBmp(const QString& file, int size, const QColor& c) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(c);
    // QVERIFY returns from the function it stands in, which has to be void; the failure is
    // recorded, but the calling test runs on.
    QVERIFY(img.save(file, "BMP"));
}

// A program folder with "Einzelbild n.bmp" and "frame n.bmp" under extras/t4.
QString makeRoot(const QTemporaryDir& tmp) {
    const QString t4 = tmp.path() + "/extras/t4";
    std::filesystem::create_directories(t4.toStdString());
    for (int n = 1; n <= kFrameCount; ++n) {
        writeBmp(t4 + "/" + einzelbildName(n), 100, frameColour(n));
        writeBmp(t4 + "/" + frameName(n), 100, frameColour(n));
    }
    return t4;
}

// Searches nested children too and compares the shown caption, so the result depends on the
// current language. Without a match it returns null, which textsFollowTheGamesLanguage uses as its
// check.
QPushButton* button(QWidget& w, const QString& caption) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

QByteArray readAll(const QString& file) {
    QFile f(file);
    // A file that cannot be opened looks like an empty one here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A record with every mount and value set, values inside the scroll bars' ranges.
classrec sampleRecord() {
    classrec r{};
    // Fills 61 entries, 0 to 60, with numbers that vary by entry and field, including negative
    // ones, so that shifted or swapped fields show up when the bytes are compared.
    for (int h = 0; h <= 60; ++h) {
        r.mounttable1[h] = {h, 2 * h, 3 * h, 99 - h};
        r.mounttable2[h] = {-h, h + 7, 60 - h, 4};
    }
    // Fields without a scroll bar get values other than 0 as well, otherwise a round trip that
    // lost them would go unnoticed.
    r.unused1 = 123456;
    r.classspeed = 77;
    r.classshield = 30;
    r.classhull = 150;
    r.mass = 200;
    r.unused2 = -9;
    r.ligup = 3;
    r.tup = 255;
    r.lup = 6;
    r.upgrade = 2;
    r.qanz = 32767;
    return r;
}

QByteArray packed(const classrec& r) {
    // packClassrec writes straight into this buffer, so it needs its full size beforehand.
    QByteArray b(static_cast<int>(kClassrecSize), '\0');
    packClassrec(r, reinterpret_cast<uint8_t*>(b.data()));
    return b;
}

}  // namespace

// Qt Test runs the private slots one after another as separate tests. Each works in temporary
// folders of its own, so no files carry over.
class EditorTest : public QObject {
    Q_OBJECT

   private slots:
    void composedStripHasEachFrameInItsColumns() {
        QTemporaryDir tmp;
        const QString t4 = makeRoot(tmp);
        const QImage strip = composeStrip(t4);
        QCOMPARE(strip.size(), QSize(1500, 50));
        for (int n = 1; n <= kFrameCount; ++n) {
            const QColor c = frameColour(n);
            // Checks the first and the last pixel of a frame's cell: for frame 2 these are 50, 0
            // and 99, 49. A cell shifted by a single column would already fail.
            QCOMPARE(QColor(strip.pixel(50 * (n - 1), 0)), c);
            QCOMPARE(QColor(strip.pixel(50 * n - 1, 49)), c);
        }
        // Written as a bitmap, it reads back the same.
        saveBitmap(strip, tmp.path() + "/out.bmp");
        QImage back(tmp.path() + "/out.bmp");
        // The loaded bitmap may come in another pixel format, so it is brought to that of the
        // strip before the comparison.
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), strip);
    }

    void missingFramePictureStopsComposingAndKeepsTheStrip() {
        QTemporaryDir tmp;
        const QString t4 = makeRoot(tmp);
        Answers ans;
        ShipWindow w(tmp.path().toStdString(), ans.hooks());
        w.compose();
        QVERIFY(ans.messages.isEmpty());
        const QImage before = w.strip;
        // The first compose has succeeded by now. Removing picture 7 makes the second one fail
        // midway, after six pictures were found, and the strip must still equal the earlier one.
        QFile::remove(t4 + "/" + einzelbildName(7));
        w.compose();
        QCOMPARE(ans.messages.size(), 1);
        QVERIFY(ans.messages[0].contains("Einzelbild 7.bmp"));
        QCOMPARE(w.strip, before);
    }

    void framesWrapAroundBothWays() {
        QTemporaryDir tmp;
        makeRoot(tmp);
        Answers ans;
        ShipWindow w(tmp.path().toStdString(), ans.hooks());
        w.startPoints();
        QCOMPARE(w.frame, 1);
        // The 100 x 100 frame fills the box, so that a click halved is a sprite pixel.
        QCOMPARE(QColor(w.pointBox->picture.pixel(199, 199)), frameColour(1));
        // From frame 1 the button steps back to 30, and the right click below steps forward to 1
        // again, so both ends of the range are crossed.
        QTest::mouseClick(button(w, "<<"), Qt::LeftButton);
        QCOMPARE(w.frame, 30);
        // Shown scaled to 200 x 200.
        QCOMPARE(QColor(w.pointBox->picture.pixel(199, 199)), frameColour(30));
        QTest::mouseClick(w.pointBox, Qt::RightButton, {}, QPoint(10, 10));
        QCOMPARE(w.frame, 1);
        QCOMPARE(QColor(w.pointBox->picture.pixel(150, 150)), frameColour(1));
        QVERIFY(ans.messages.isEmpty());
    }

    // Follows the point counter over three clicks, a change of frame and a change of table. The
    // clicks use odd and even positions to show how halving drops the remainder.
    void leftClicksSetThePairAlternatelyInTheChosenTable() {
        QTemporaryDir tmp;
        makeRoot(tmp);
        Answers ans;
        ShipWindow w(tmp.path().toStdString(), ans.hooks());
        w.startPoints();
        QTest::mouseClick(w.pointBox, Qt::RightButton, {}, QPoint(5, 5));  // frame 2
        QTest::mouseClick(w.pointBox, Qt::LeftButton, {}, QPoint(20, 40));
        QTest::mouseClick(w.pointBox, Qt::LeftButton, {}, QPoint(61, 81));
        QTest::mouseClick(w.pointBox, Qt::LeftButton, {}, QPoint(101, 150));
        // The counter runs 1, 0, 1, so clicks one and three set A and click two sets B. 101, 150
        // becomes 50, 75 and 61, 81 becomes 30, 40.
        const mountentry& m = w.record.mounttable1[2];
        QCOMPARE(int(m.ax), 50);  // the first point twice: the last click holds
        QCOMPARE(int(m.ay), 75);
        QCOMPARE(int(m.bx), 30);  // the second point once
        QCOMPARE(int(m.by), 40);
        QCOMPARE(w.pointCounter, 1);
        // The green dot sits at the position clicked in the box, not at the halved one.
        QCOMPARE(QColor(w.pointBox->picture.pixel(101, 150)), QColor(0, 255, 0));

        QTest::mouseClick(w.tableButton, Qt::LeftButton);
        QCOMPARE(w.tableButton->text(), QString("2"));
        QTest::mouseClick(w.pointBox, Qt::LeftButton, {}, QPoint(8, 12));  // counter 0: mount D
        // The counter stood at 1 and goes back to 0, so the b pair is set: 8, 12 becomes 4, 6. The
        // a pair of this table stays at 0.
        const mountentry& d = w.record.mounttable2[2];
        QCOMPARE(int(d.bx), 4);
        QCOMPARE(int(d.by), 6);
        QCOMPARE(int(d.ax), 0);
        QCOMPARE(int(w.record.mounttable1[2].bx), 30);  // table 1 untouched
        QTest::mouseClick(w.tableButton, Qt::LeftButton);
        QCOMPARE(w.tableButton->text(), QString("1"));
    }

    void openingAndSavingUnchangedWritesTheSameRecord() {
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/so.spo";
        const QByteArray rec = packed(sampleRecord());
        writeAll(src, rec + QByteArray(40, '\x5a'));  // a longer file: record 2 follows
        const QString dst = tmp.path() + "/copy.spo";
        // The target exists already and is longer than a record. Its filler shows below whether
        // saving touches bytes after the first record.
        writeAll(dst, QByteArray(2500, '\x11'));

        Answers ans;
        // openRecord takes the first name and saveRecord the second.
        ans.files = {src, dst};
        ShipWindow w(tmp.path().toStdString(), ans.hooks());
        w.openRecord();
        QVERIFY2(ans.messages.isEmpty(), qPrintable(ans.messages.join("; ")));
        // The order of a ValueSet is speed, mass, shield, hull, which differs from the order in
        // which sampleRecord assigns them.
        QCOMPARE(w.values(), (ValueSet{77, 200, 30, 150}));
        w.saveRecord();
        QVERIFY(ans.messages.isEmpty());
        const QByteArray out = readAll(dst);
        // The size has to stay at 2500: saving replaces the record at the start and does not
        // truncate the file.
        QCOMPARE(out.size(), 2500);
        QCOMPARE(out.left(int(kClassrecSize)), rec);
        QCOMPARE(out.mid(int(kClassrecSize)), QByteArray(2500 - int(kClassrecSize), '\x11'));
    }

    void savedRecordReadsBackWithTheValuesAndMountsSet() {
        QTemporaryDir tmp;
        makeRoot(tmp);
        const QString dst = tmp.path() + "/so.spo";
        Answers ans;
        ans.files = {dst};
        ShipWindow w(tmp.path().toStdString(), ans.hooks());
        w.setValues({90, 150, 25, 180});
        w.startPoints();
        // On frame 1 with the counter at 0 this sets mount A, and 44, 66 becomes 22, 33.
        QTest::mouseClick(w.pointBox, Qt::LeftButton, {}, QPoint(44, 66));
        w.saveRecord();
        QVERIFY(ans.messages.isEmpty());
        // Reads the file with readShipfile instead of looking at the window, so the check covers
        // what was really written.
        classrec r{};
        readShipfile(dst.toStdString(), r);
        QCOMPARE(int(r.classspeed), 90);
        QCOMPARE(int(r.mass), 150);
        QCOMPARE(int(r.classshield), 25);
        QCOMPARE(int(r.classhull), 180);
        QCOMPARE(int(r.upgrade), 0);  // values the game does not read stay as they were
        QCOMPARE(int(r.tup), 0);
        QCOMPARE(int(r.mounttable1[1].ax), 22);
        QCOMPARE(int(r.mounttable1[1].ay), 33);
    }

    void refusedRecordsAndCancelledDialogsChangeNothing() {
        QTemporaryDir tmp;
        const QString dst = tmp.path() + "/so.spo";
        Answers ans;
        // There is no makeRoot here, so the frames have no pictures; the message counts below rely
        // on the window starting without a report.
        ShipWindow w(tmp.path().toStdString(), ans.hooks());
        QCOMPARE(w.values(), startValues());

        // A record whose mass lies outside its scroll bar is not opened.
        classrec heavy = sampleRecord();
        heavy.mass = 300;
        writeAll(dst, packed(heavy));
        ans.files = {dst};
        w.openRecord();
        QCOMPARE(ans.messages.size(), 1);
        QVERIFY(ans.messages[0].contains("Masse"));
        // The window's record still holds its initial 0, while the bar below stands at its start
        // value of 20. Bar values enter the record when it is saved.
        QCOMPARE(int(w.record.mass), 0);
        QCOMPARE(w.values()[1], 20);

        // A cancelled dialog is reported; nothing is written.
        w.valueBar(0)->setValue(12);
        ans.files.clear();
        w.saveRecord();
        QCOMPARE(ans.messages.size(), 2);
        QCOMPARE(readAll(dst), packed(heavy));
    }

    // An opened ship is edited with its own pictures where its folder has them, shows its strip at
    // once, and is saved where it came from; the first frame shows before any click.
    void openedShipUsesItsOwnFolder() {
        QTemporaryDir tmp;
        makeRoot(tmp);
        const QString ship = tmp.path() + "/ships/eigen";
        std::filesystem::create_directories(ship.toStdString());
        writeAll(ship + "/so.spo", packed(sampleRecord()));
        // A colour that none of the frame pictures has, so that the strip shown can only come from
        // extra.bmp.
        QImage shown(1500, 50, QImage::Format_RGB32);
        shown.fill(QColor(1, 2, 3));
        QVERIFY(shown.save(ship + "/extra.bmp", "BMP"));

        Answers ans;
        ShipWindow w(tmp.path().toStdString(), ans.hooks());
        QCOMPARE(QColor(w.pointBox->picture.pixel(100, 100)), frameColour(1));  // no click needed
        ans.files = {ship + "/so.spo"};
        w.openRecord();
        QVERIFY2(ans.messages.isEmpty(), qPrintable(ans.messages.join("; ")));
        // The dialog opened in the ships folder, since no ship had been opened before; the save
        // further down starts in the ship's own folder.
        QCOMPARE(ans.dirs.last(), tmp.path() + "/ships");
        QCOMPARE(QColor(w.stripBox->picture.pixel(700, 20)), QColor(1, 2, 3));

        // Without single pictures the ship's own sprite gives the frames (frame n is its column
        // n - 1); without that the source folder; with single pictures of its own, those.
        QImage sprite(6000, 100, QImage::Format_RGB32);
        for (int c = 0; c < 60; ++c) {
            QPainter p(&sprite);
            p.fillRect(100 * c, 0, 100, 100, QColor(50, 60, c));
        }
        QVERIFY(sprite.save(ship + "/sprite.bmp", "BMP"));
        // The sprite is loaded by openRecord, so the ship has to be opened again after sprite.bmp
        // was written.
        ans.files = {ship + "/so.spo"};
        w.openRecord();
        QCOMPARE(QColor(w.pointBox->picture.pixel(100, 100)), QColor(50, 60, 0));
        w.compose();
        // Column 125 is the middle of the third cell. It shows frame 3, which is sprite column 2.
        QCOMPARE(QColor(w.strip.pixel(50 * 2 + 25, 25)), QColor(50, 60, 2));
        // No reopening is needed this time: the single pictures are looked up at each use and go
        // before the sprite already loaded. The two series differ in colour, so a mix-up of strip
        // and frame pictures would show.
        for (int n = 1; n <= kFrameCount; ++n) {
            writeBmp(ship + "/" + einzelbildName(n), 100, QColor(200, 10, n));
            writeBmp(ship + "/" + frameName(n), 100, QColor(10, 200, n));
        }
        w.compose();
        // Column 200 begins the fifth cell, hence blue 5.
        QCOMPARE(QColor(w.strip.pixel(50 * 4, 0)), QColor(200, 10, 5));
        w.startPoints();
        QCOMPARE(QColor(w.pointBox->picture.pixel(100, 100)), QColor(10, 200, 1));

        ans.files = {ship + "/so.spo"};
        w.valueBar(0)->setValue(42);
        w.saveRecord();
        QCOMPARE(ans.dirs.last(), ship);
        classrec r{};
        readShipfile((ship + "/so.spo").toStdString(), r);
        QCOMPARE(int(r.classspeed), 42);
        QCOMPARE(int(r.qanz), 32767);  // kept from the opened file

        // A ship without any pictures shows the gap in the box and asks no question at start.
        QTemporaryDir empty;
        Answers quiet;
        // The constructor finds neither a ship nor a source folder, and the missing frame must not
        // reach the report hook.
        ShipWindow bare(empty.path().toStdString(), quiet.hooks());
        QVERIFY(quiet.messages.isEmpty());
    }

    void shipFileReadsShortFilesAsZeros() {
        QTemporaryDir tmp;
        const std::filesystem::path dir = tmp.path().toStdString();
        // The record starts out filled, so zeros after reading prove that readShipfile clears what
        // the file does not supply.
        classrec r = sampleRecord();
        readShipfile(dir / "missing.spo", r);  // not created, reads as an empty file
        QVERIFY(!std::filesystem::exists(dir / "missing.spo"));
        QCOMPARE(packed(r), QByteArray(int(kClassrecSize), '\0'));

        // Cuts the record after 20 bytes: these must arrive unchanged, with zeros after them.
        QByteArray head = packed(sampleRecord()).left(20);
        writeAll(tmp.path() + "/short.spo", head);
        readShipfile(dir / "short.spo", r);
        QCOMPARE(packed(r), head + QByteArray(int(kClassrecSize) - 20, '\0'));

        int failed = 0;
        // A missing folder, unlike a missing file, is an error for reading as well as writing.
        // guard then returns false and puts the number into failed.
        QVERIFY(!guard([&] { readShipfile(dir / "nofolder" / "so.spo", r); }, &failed));
        QCOMPARE(failed, int(kErrPathNotFound));
        QVERIFY(!guard([&] { writeShipfile(dir / "nofolder" / "so.spo", r); }, &failed));
        QCOMPARE(failed, int(kErrPathNotFound));
    }

    void modulePointFileHasEightLinesAndThreeContacts() {
        QTemporaryDir tmp;
        const QString pic = tmp.path() + "/modul.bmp";
        writeBmp(pic, 120, QColor(40, 60, 80));
        const QString out = tmp.path() + "/punkte.txt";
        Answers ans;
        // The first name is for openPicture, the second for savePoints.
        ans.files = {pic, out};
        ModuleWindow m(ans.hooks());
        m.openPicture();
        QCOMPARE(m.box->size(), QSize(120, 120));
        // Four clicks, of which three count: the fourth must neither raise contactCount nor leave
        // a mark at 70, 80.
        for (QPoint p : {QPoint(10, 20), QPoint(30, 40), QPoint(50, 60), QPoint(70, 80)})
            QTest::mouseClick(m.box, Qt::LeftButton, {}, p);
        QCOMPARE(m.contactCount, 3);
        // One pixel beside the click at 50, 60, so the mark has to be larger than a single pixel.
        QCOMPARE(QColor(m.box->picture.pixel(51, 61)), QColor(255, 10, 10));
        QCOMPARE(QColor(m.box->picture.pixel(70, 80)), QColor(40, 60, 80));  // ignored click
        // From here on clicks set light points, which have their own counter and colour.
        m.setMode(1);
        QTest::mouseClick(m.box, Qt::LeftButton, {}, QPoint(90, 95));
        QCOMPARE(m.lightCount, 1);
        QCOMPARE(QColor(m.box->picture.pixel(90, 95)), QColor(255, 255, 10));
        m.savePoints();
        QVERIFY(ans.messages.isEmpty());
        // Each contact gives two lines, x and then y, and the last pair is 0, 0. The lines end
        // with CR LF, the last one included.
        QCOMPARE(readAll(out), QByteArray("10\r\n20\r\n30\r\n40\r\n50\r\n60\r\n0\r\n0\r\n"));
    }

    // The editor speaks the language the game's settings name, from the game's own catalog; the
    // option names it for one run; English without a catalog stays German.
    void textsFollowTheGamesLanguage() {
        QTemporaryDir tmp;
        makeRoot(tmp);
        const std::filesystem::path root = tmp.path().toStdString();
        struct Case {
            const char* settingsLine;
            // Without a value the settings line decides; with one it overrides that line.
            std::optional<Language> forced;
            bool catalog;
            Language shown;
            const char* openCaption;
        };
        // The cases cover both settings without an option, both options against the opposite
        // setting, and English without a catalog, which must fall back to German.
        const Case cases[] = {
            {"sprache en", std::nullopt, true, Language::English, "Open"},
            {"sprache de", std::nullopt, true, Language::German, "\u00d6ffnen"},
            {"sprache de", Language::English, true, Language::English, "Open"},
            {"sprache en", Language::German, true, Language::German, "\u00d6ffnen"},
            {"sprache en", std::nullopt, false, Language::German, "\u00d6ffnen"},
        };
        for (const Case& c : cases) {
            std::error_code ec;
            // Removes the catalog of the previous case, otherwise the case without one would find
            // it.
            std::filesystem::remove_all(root / "locale", ec);
            if (c.catalog) {
                std::filesystem::create_directories(root / "locale" / "en");
                std::filesystem::copy_file(std::filesystem::path(KORVAT_BUILD_DATA) / "locale" / "en" / "korvat.mo",
                                           root / "locale" / "en" / "korvat.mo");
            }
            QFile conf(tmp.path() + "/conf.dat");
            QVERIFY(conf.open(QIODevice::WriteOnly));
            // The language line is the third of the settings file, after two lines with 0.
            conf.write(QByteArray("0\r\n0\r\n") + c.settingsLine + "\r\n");
            // Closing writes out the buffered bytes before chooseLanguage reads the file.
            conf.close();
            // Has to run before the window is built, because the constructor fetches its captions
            // as it creates the buttons.
            QCOMPARE(chooseLanguage(root, c.forced), c.shown);
            Answers ans;
            ShipWindow w(root, ans.hooks());
            QVERIFY2(button(w, QString::fromUtf8(c.openCaption)), c.settingsLine);
            // A text with umlauts comes back whole in either language.
            QCOMPARE(edText("Schiffsdefinition \u00f6ffnen"),
                     c.shown == Language::English ? QStringLiteral("Open ship definition")
                                                  : QStringLiteral("Schiffsdefinition \u00f6ffnen"));
        }
        // Language and catalog are shared by the whole program and outlive this test, so both are
        // put back for whatever runs after it.
        setLanguage(Language::German);
        programTexts().clear();
    }
};

// Supplies main with an application object, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(EditorTest)
#include "test_editor.moc"
