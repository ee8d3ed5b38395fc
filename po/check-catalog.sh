#!/usr/bin/env bash
# Extracts every marked program text (tr("..."), N_("...")) and fails when po/en.po has no English
# for one of them.   po/check-catalog.sh SOURCE_TREE OUT.pot
set -euo pipefail
src=$1 pot=$2
cd "$src"
mapfile -t files < <(find core context platform net audio input render persist combat world ai \
  missions ui control frame shell -name '*.cpp' -o -name '*.h' | sort)
xgettext --from-code=CP1252 --language=C++ --keyword= --keyword=tr --keyword=N_ \
  --no-location --sort-output -o "$pot" "${files[@]}"
msgcmp po/en.po "$pot"
