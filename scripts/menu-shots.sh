#!/bin/bash
# Takes window screenshots of the menus under Xvfb at 1024 x 768 and 1920 x 1080 and reads every
# caption back with tesseract (German): the main menu (at start and after a game was played),
# the options page with its audio, video, controls and key pages, the new game, load and
# highscore pages, the in-game menu, the question before leaving a mission and the failed
# mission's screen.
# Needs xvfb-run, xdotool, imagemagick and tesseract-ocr-deu (KORVAT_DEV_TOOLS=1 scripts/bootstrap.sh).
#
#   scripts/menu-shots.sh [BUILD] [OUT]      (defaults: build, /tmp/korvat-menu-shots)
#
# Prints one line per screenshot with the captions it found and those it missed, and ends with
# exit code 1 when a caption was not read.
set -u
BUILD="$(cd "${1:-build}" && pwd)"
OUT="${2:-/tmp/korvat-menu-shots}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
HERE="$(cd "$(dirname "$0")" && pwd)"

if [ "${KORVAT_SHOTS_INNER:-}" != 1 ]; then
  status=0
  for size in 1024x768 1920x1080; do
    KORVAT_SHOTS_INNER=1 KORVAT_SHOTS_SIZE=$size \
      xvfb-run -a -s "-screen 0 ${size}x24" "$HERE/menu-shots.sh" "$BUILD" "$OUT" || status=1
  done
  exit $status
fi

SIZE="$KORVAT_SHOTS_SIZE"
W=${SIZE%x*}
H=${SIZE#*x}
ROOT="$(mktemp -d)"
trap 'rm -rf "$ROOT"' EXIT
cp -r "$BUILD/data/." "$ROOT/"
rm -f "$ROOT/conf.dat"
# One save of the first mission, for the load page.
"$BUILD/korvat" --root "$ROOT" --headless --fast --load velmora --ticks 3 --save-at 2 spielstand1 > /dev/null 2>&1
rm -f "$ROOT/conf.dat"

# The menus are laid out on a 1024 x 768 page, centred and enlarged on larger screens: the
# screen point of a page point.
read -r S OX OY < <(awk -v w="$W" -v h="$H" 'BEGIN {
  s = w / 1024; if (h / 768 < s) s = h / 768; if (s < 1) s = 1;
  printf "%f %d %d\n", s, int((w - 1024 * s) / 2), int((h - 768 * s) / 2) }')
px() { awk -v s="$S" -v o="$OX" -v v="$1" 'BEGIN { printf "%d", o + s * v }'; }
py() { awk -v s="$S" -v o="$OY" -v v="$1" 'BEGIN { printf "%d", o + s * v }'; }

GAME=""
start() {
  rm -f "$ROOT/log.log"
  "$BUILD/korvat" --root "$ROOT" --no-launcher --windowed --mode "$SIZE" "$@" > "$OUT/game-$SIZE.out" 2>&1 &
  GAME=$!
  for _ in $(seq 1 400); do
    grep -q 'Startup erfolgreich' "$ROOT/log.log" 2>/dev/null && break
    sleep 0.05
  done
  WIN=$(xdotool search --sync --name '^Korvat$' | head -1)
  sleep 1
}
stop() { kill "$GAME" 2>/dev/null; wait "$GAME" 2>/dev/null; }
# A click on the page point (x, y): the cursor rests a moment first, as a player's would.
click() {
  local x y
  x=$(px "$1"); y=$(py "$2")
  xdotool mousemove --window "$WIN" "$x" "$y"; sleep 0.3
  xdotool mousemove --window "$WIN" $((x + 2)) "$y"; sleep 0.3
  xdotool click 1; sleep 0.1
  xdotool mousemove --window "$WIN" 4 4
}
press() { xdotool keydown "$1"; sleep 0.2; xdotool keyup "$1"; }

status=0
# shot NAME WAIT CAPTION...: waits, takes the screenshot and reads it.
shot() {
  local name="$1-$SIZE" wait="$2"; shift 2
  sleep "$wait"
  import -window root "$OUT/$name.png"
  # Read as black text on white (the captions are light on a dark backing), enlarged twice and
  # three times; a caption counts when one of the readings finds it.
  : > "$OUT/$name.txt"
  for scale in 200 300; do
    convert "$OUT/$name.png" -colorspace Gray -negate -resize "$scale%" "$OUT/$name.ocr.png"
    # Page layout found automatically, and sparse text: each reads what the other may miss.
    for psm in 3 11; do
      tesseract "$OUT/$name.ocr.png" - -l deu --psm $psm 2> /dev/null >> "$OUT/$name.txt"
    done
  done
  rm -f "$OUT/$name.ocr.png"
  local found="" missed=""
  for c in "$@"; do
    if grep -qiF -- "$c" "$OUT/$name.txt"; then found="$found [$c]"; else missed="$missed [$c]"; fi
  done
  echo "$name: read$found${missed:+; MISSED$missed}"
  [ -z "$missed" ] || status=1
}

MAIN=("Neues Spiel" Fortsetzen Laden Mehrspieler Highscore Optionen Beenden)
OPTIONS=(Audio Video Steuerung Tastenbelegung "Hauptmen")
KEYS=(Tastenbelegung Schub Bremsen Feuern Phaser Nachbrenner Waffe Ziel Schnellspeichern Bildschirmfoto Maus)

# The main menu at start, the options with the audio, controls and key pages.
start
xdotool mousemove --window "$WIN" 4 4
shot main 5 "${MAIN[@]}"
click 482 595                         # "Optionen"
shot options 3 "${OPTIONS[@]}"
click 250 275                         # Audio
shot audio 2 "${OPTIONS[@]}" Lautst "3D-Sound" Lautsprecher "%"
click 250 415                         # Steuerung
shot controls 2 "${OPTIONS[@]}" Schub Bremsen Rechts Links Phaser Feuern Nachbrenner Raketen "Waffe vor" "Waffe zur"
click 250 485                         # Tastenbelegung
shot keys 2 "${KEYS[@]}"
click 250 345                         # Video
shot video 2 "${OPTIONS[@]}" "Aufl" "Vollbild" "Qualit" "Bewegung"
click 250 555                         # Hauptmenü
sleep 1
click 482 275                         # Neues Spiel
shot newgame 2 "Schwierigkeit" "Patrouille am Rand" "Hauptmen"
click 512 729                         # Hauptmenü
sleep 1
click 482 435                         # Laden
shot load 2 "Patrouille am Rand" "Hauptmen"
click 482 675                         # Hauptmenü
sleep 1
click 482 515                         # Highscore
shot scores 3 "Kommandantin Aril" "Jessa Vorn" "Rekrut Jansen" "Hauptmen"
stop

# A game: its in-game menu, then back to the main menu, over which the title has come back.
start --load movie
sleep 2
press Escape
shot ingame 2 "${OPTIONS[@]}" weiter
click 250 555                         # Hauptmenü
shot leave 2 "Mission verlassen" "Ja, verlassen" "Nein, weiter"
click 382 405                         # "Ja, verlassen"
shot main-after-game 6 "${MAIN[@]}"
stop

# The demonstration's own ship, left alone, is lost within a minute or so: the failed mission's
# screen. Not counted when it does not come.
start --load movie
for _ in $(seq 1 180); do
  grep -q 'Mission gescheitert' "$ROOT/log.log" 2>/dev/null && break
  sleep 0.5
done
if grep -q 'Mission gescheitert' "$ROOT/log.log" 2>/dev/null; then
  shot failed 3 "Mission gescheitert" "Nochmal" "Hauptmen"
else
  echo "failed-$SIZE: the mission did not fail within 90 s; not read"
fi
stop
exit $status
