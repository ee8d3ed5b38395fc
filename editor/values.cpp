// The class values behind the "Eigenschaften" scroll bars, and the module point file.
#include <QFile>

#include "core/errors.h"
#include "editor/editor.h"

namespace korvat::edit {

// Only the values the game reads have a scroll bar. The other fields of the record (three upgrade
// levels, the upgrade kind and the warhead count, which only older editors set) keep what the
// opened file holds.
const std::array<ValueBar, kValueBarCount> kValueBars{{
    {N_("H\xc3\xb6" "chstgeschwindigkeit"), 0, 100, 5,
     [](const classrec& r) -> int64_t { return r.classspeed; },
     [](classrec& r, int v) { r.classspeed = v; }},
    {N_("Masse"), 0, 200, 20, [](const classrec& r) -> int64_t { return r.mass; },
     [](classrec& r, int v) { r.mass = v; }},
    {N_("Schilde"), 0, 30, 1, [](const classrec& r) -> int64_t { return r.classshield; },
     [](classrec& r, int v) { r.classshield = v; }},
    {N_("Panzerung"), 0, 200, 1, [](const classrec& r) -> int64_t { return r.classhull; },
     [](classrec& r, int v) { r.classhull = v; }},
}};

// Entry i of a set belongs to kValueBars[i], a pairing storeValues and valuesOf rely on too; the
// table as it stands gives 5, 20, 1, 1.
ValueSet startValues() {
    ValueSet v{};
    for (int i = 0; i < kValueBarCount; ++i) v[i] = kValueBars[i].start;
    return v;
}

// All or nothing: the setters work on a copy, so a failure at the third bar leaves r without the
// first two values as well. Fields that have no bar pass through the copy unchanged.
void storeValues(classrec& r, const ValueSet& values) {
    classrec out = r;
    for (int i = 0; i < kValueBarCount; ++i) {
        const ValueBar& bar = kValueBars[i];
        // The bar's min and max are not checked here, only whether the setter can put the value
        // into the record's field.
        if (!guard([&] { bar.set(out, values[i]); }))
            throw EditorError{edText("\"%1\": Der Wert %2 passt nicht in das Feld der "
                                     "Schiffsdefinition. Es wurde nichts gespeichert.")
                                  .arg(edText(bar.caption))
                                  .arg(values[i])};
    }
    r = out;
}

// Values outside a bar's range are refused, not clamped. The loop runs on after a fault so that
// one error lists them all: a mass of 250 adds "Masse" = 250 (erlaubt 0 bis 200).
ValueSet valuesOf(const classrec& r) {
    ValueSet v{};
    QStringList faults;
    for (int i = 0; i < kValueBarCount; ++i) {
        const ValueBar& bar = kValueBars[i];
        const int64_t x = bar.get(r);
        // Compared in 64 bits before the cast to int, so a large value cannot wrap into the range;
        // both limits are allowed.
        if (x < bar.min || x > bar.max)
            faults << edText("\"%1\" = %2 (erlaubt %3 bis %4)")
                          .arg(edText(bar.caption))
                          .arg(x)
                          .arg(bar.min)
                          .arg(bar.max);
        else
            v[i] = static_cast<int>(x);
    }
    if (!faults.isEmpty())
        throw EditorError{edText("Die Schiffsdefinition enth\u00e4lt Werte au\u00dferhalb "
                                 "der Schieberegler:\n%1\nSie wurde nicht ge\u00f6ffnet.")
                              .arg(faults.join(QLatin1Char('\n')))};
    return v;
}

// Two lines for each point, x then y, with no count or label: (12, -3) becomes "12\r\n-3\r\n".
// Only the order tells the points apart.
QByteArray modulePointText(const std::array<QPoint, kContactPoints>& contacts) {
    QByteArray out;
    for (const QPoint& c : contacts) {
        out += QByteArray::number(c.x()) + "\r\n";
        out += QByteArray::number(c.y()) + "\r\n";
    }
    return out;
}

void writeModuleFile(const QString& file, const std::array<QPoint, kContactPoints>& contacts) {
    QFile f(file);
    const QByteArray text = modulePointText(contacts);
    // Opened without QIODevice::Text, so the line ends are written as built; a short write counts
    // as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        throw EditorError{
            edText("Die Datei \"%1\" kann nicht geschrieben werden.").arg(file)};
}

}  // namespace korvat::edit
