#!/usr/bin/env bash
# Extracts every marked program text (tr("..."), N_("...") in the game's Windows-1252 sources;
# edText("..."), N_("...") in the editor's UTF-8 sources) and fails when po/en.po has no English
# for one of them.   po/check-catalog.sh SOURCE_TREE OUT.pot
set -euo pipefail
src=$1 pot=$2
cd "$src"
mapfile -t files < <(find core context platform net audio input render persist combat world ai \
  missions ui control frame shell -name '*.cpp' -o -name '*.h' | sort)
xgettext --from-code=CP1252 --language=C++ --keyword= --keyword=tr --keyword=N_ \
  --no-location --sort-output -o "$pot.game" "${files[@]}"
mapfile -t editor < <(find editor -maxdepth 1 -name '*.cpp' -o -maxdepth 1 -name '*.h' | sort)
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=edText --keyword=N_ \
  --no-location --sort-output -o "$pot.editor" "${editor[@]}"
msgcat --use-first --sort-output -o "$pot" "$pot.game" "$pot.editor"
rm -f "$pot.game" "$pot.editor"
msgcmp po/en.po "$pot"
