// The ship editor `edit`.
//   edit [--root DIR]              the editor windows
//   edit --compose DIR OUT.bmp     compose the strip of DIR's "Einzelbild n.bmp" without a window
#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/paths.h"
#include "editor/editor.h"

namespace {

const char* const kUsage =
    "Benutzung: edit [--root ORDNER] [--language de|en]\n"
    "           edit --compose ORDNER AUSGABE.bmp\n"
    "  --root ORDNER    Programmordner (sonst KORVAT_ROOT, sonst data/ neben dem Programm,\n"
    "                   sonst der Datenordner des Builds)\n"
    "  --language de|en Sprache der Texte (sonst wie im Spiel gew\xc3\xa4hlt, sonst die der Umgebung)\n"
    "  --compose        setzt \"Einzelbild 1.bmp\" .. \"Einzelbild 30.bmp\" aus ORDNER zum\n"
    "                   Streifen von 1500 x 50 zusammen und schreibt ihn als Bitmap\n";

// The program folder as the game finds it: --root, else KORVAT_ROOT, else data/ beside the
// program, else an installed game's data, else the data folder of the build the editor comes
// from (build/data for build/editor/edit).
std::filesystem::path programFolder(const std::string& rootArg) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path exeDir = ec ? std::filesystem::current_path() : exe.parent_path();
#ifdef KORVAT_BUILD_DATA
    const std::filesystem::path buildData = KORVAT_BUILD_DATA;
#else
    const std::filesystem::path buildData;
#endif
    return korvat::findProgramFolder(rootArg, std::getenv("KORVAT_ROOT"), exeDir, buildData);
}

int composeBatch(int argc, char** argv, const std::string& dir, const std::string& out) {
    QCoreApplication app(argc, argv);
    try {
        const QImage strip = korvat::edit::composeStrip(QString::fromLocal8Bit(dir.c_str()));
        korvat::edit::saveBitmap(strip, QString::fromLocal8Bit(out.c_str()));
    } catch (const korvat::edit::EditorError& e) {
        std::fprintf(stderr, "edit: %s\n", e.text.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// Reads the editor's own arguments; returns 0 to go on, else the exit code.
int parseArgs(const std::vector<std::string>& args, std::string& root, std::vector<std::string>& compose,
              std::optional<korvat::Language>& language) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (a == "--root" && i + 1 < args.size()) {
            root = args[++i];
        } else if (a == "--language" && i + 1 < args.size() && korvat::parseLanguage(args[i + 1])) {
            language = korvat::parseLanguage(args[++i]);
        } else if (a == "--compose" && i + 2 < args.size()) {
            compose = {args[i + 1], args[i + 2]};
            i += 2;
        } else {
            std::fprintf(stderr, "edit: unbekanntes oder unvollst\xc3\xa4ndiges Argument \"%s\"\n",
                         a.c_str());
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    std::vector<std::string> compose;
    std::optional<korvat::Language> language;
    bool batch = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--compose" || a == "--help") batch = true;
        // Single-dash options belong to Qt (-platform ...); long ones must be ours.
        if (a.rfind("--", 0) == 0 && ((a != "--root" && a != "--language") || i + 1 >= argc)) batch = true;
    }
    if (batch) {
        // No window: the arguments are all ours.
        const int rc = parseArgs(std::vector<std::string>(argv, argv + argc), root, compose, language);
        if (rc) return rc < 0 ? 0 : rc;
        return composeBatch(argc, argv, compose[0], compose[1]);
    }

    QApplication app(argc, argv);  // takes Qt's own options (-platform ...) out of the list
    std::vector<std::string> args;
    for (const QString& a : QCoreApplication::arguments()) args.push_back(a.toStdString());
    const int rc = parseArgs(args, root, compose, language);
    if (rc) return rc < 0 ? 0 : rc;
    if (!compose.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The editor speaks the game's language; in German Qt's own dialogs (files, messages) do
    // too, where Qt's translations are installed.
    const std::filesystem::path folder = programFolder(root);
    QTranslator qtTexts;
    if (korvat::edit::chooseLanguage(folder, language) == korvat::Language::German &&
        qtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    korvat::edit::ShipWindow window(folder, korvat::edit::standardHooks());
    window.show();
    return app.exec();
}
