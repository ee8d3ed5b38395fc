#!/bin/bash
# Plays "Gefecht Team gegen Team" (or the campaign's mission together, see KIND below) between
# two game windows under Xvfb, opened and joined from the Mehrspieler page as players do it,
# driven by xdotool, and checks that both worlds stay in step: several games in a row, each of at
# least TICKS ticks.
# Needs xvfb-run, xdotool, imagemagick and tesseract-ocr-deu (KORVAT_DEV_TOOLS=1 scripts/bootstrap.sh).
#
#   xvfb-run -a -s "-screen 0 2200x900x24" scripts/net-window-check.sh [BUILD] [GAMES] [TICKS] [OUT]
#   (defaults: build, 3, 2000, a new temporary folder for the screenshots and logs)
#
# Every player plays from a copy of the data folder of its own, in a window of 1024 x 768; the
# windows stand side by side (the screen must be about 2200 pixels wide). The first player opens
# the game ("Spiel eröffnen", the mode button turned to "Gefecht Team gegen Team"), the second
# joins it ("Beitreten", address 127.0.0.1:PORT), the first starts it from the lobby. The first
# game is played by freshly started programs, after the first player's menu demonstration has run
# for a while; the later ones by the same programs, both players back in the main menu through the
# in-game menu (every second game again after a while of demonstration). Both ships get a few
# keys now and then, each its own.
#
# The lockstep tick is not shown anywhere while all goes well, so a game lasts the time of TICKS
# ticks of 60 ms and a little more; then both windows are photographed and the second player
# leaves (the host's log then says from which tick the computer flies that ship: the ticks
# played), then the first.
#
# Prints a summary per game (begun, ticks, lost ships, waits, frame rates, the screenshots) and
# keeps the game's log lines of both players in OUT. Exit code 0 when every game began on both
# machines, ran its ticks and no log says the worlds differ; 1 otherwise.
set -u
BUILD="$(cd "${1:-build}" && pwd)"
GAMES="${2:-3}"
TICKS="${3:-2000}"
OUT="${4:-$(mktemp -d /tmp/korvat-net-window.XXXXXX)}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
PORT0="${KORVAT_NET_PORT:-47400}"
DEMO_SECONDS=25
# What is played: KORVAT_NET_KIND=gefecht (the free battle, default) or kampagne (the campaign's
# current mission together: "velmora" in a fresh data folder).
KIND="${KORVAT_NET_KIND:-gefecht}"
case "$KIND" in
  gefecht) WORD=Gefecht; SAVE=gefecht ;;
  kampagne) WORD=Kampagne; SAVE=velmora ;;
  *) echo "KORVAT_NET_KIND: gefecht or kampagne"; exit 2 ;;
esac

for tool in xdotool import convert tesseract; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (KORVAT_DEV_TOOLS=1 scripts/bootstrap.sh)"; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run"; exit 1; }
read -r SCREEN_W _ < <(xdotool getdisplaygeometry)
[ "$SCREEN_W" -ge 2100 ] || echo "warning: the screen is $SCREEN_W pixels wide; the windows overlap"

WORK="$(mktemp -d)"
# Whatever the program or the fonts would keep for the user stays in the temporary folder.
export XDG_DATA_HOME="$WORK/xdg-data" XDG_CACHE_HOME="$WORK/xdg-cache" XDG_CONFIG_HOME="$WORK/xdg-config"
PIDS=("" "")
WINS=("" "")
cleanup() {
  for k in 0 1; do
    if [ -n "${PIDS[$k]}" ]; then kill "${PIDS[$k]}" 2> /dev/null; wait "${PIDS[$k]}" 2> /dev/null; fi
  done
  rm -rf "$WORK"
}
trap cleanup EXIT

for k in 1 2; do
  mkdir -p "$WORK/p$k"
  cp -r "$BUILD/data/." "$WORK/p$k/"
  rm -f "$WORK/p$k/conf.dat" "$WORK/p$k/log.log"
done
NAMES=(Erster Zweiter)
WIN_X=(0 1120)

log() { cat "$WORK/p$1/log.log" 2> /dev/null; }
loglines() { log "$1" | wc -l; }
# The log lines of player k written since line n.
since() { log "$1" | tail -n +"$(($2 + 1))" | tr -d '\r'; }

# Starts player k's program in a window of its own and waits for its main menu.
start_player() {
  local k=$1 i=$(($1 - 1))
  rm -f "$WORK/p$k/log.log"
  "$BUILD/korvat" --root "$WORK/p$k" --no-launcher --windowed --mode 1024x768 > "$WORK/p$k.out" 2>&1 &
  PIDS[$i]=$!
  for _ in $(seq 1 300); do
    grep -aq 'Startup erfolgreich' "$WORK/p$k/log.log" 2> /dev/null && break
    sleep 0.1
  done
  WINS[$i]=$(xdotool search --sync --all --pid "${PIDS[$i]}" --name '^Korvat$' | head -1)
  xdotool windowmove "${WINS[$i]}" "${WIN_X[$i]}" 0
  sleep 1
}
stop_player() {
  local i=$(($1 - 1))
  [ -n "${PIDS[$i]}" ] || return
  kill "${PIDS[$i]}" 2> /dev/null
  wait "${PIDS[$i]}" 2> /dev/null
  PIDS[$i]=""
}
alive() { [ -n "${PIDS[$(($1 - 1))]}" ] && kill -0 "${PIDS[$(($1 - 1))]}" 2> /dev/null; }

# A click into player k's window at (x, y): the cursor rests a moment first, as a player's would.
click() {
  local w=${WINS[$(($1 - 1))]} x=$2 y=$3
  xdotool mousemove --window "$w" "$x" "$y"; sleep 0.3
  xdotool mousemove --window "$w" $((x + 2)) "$y"; sleep 0.3
  xdotool click 1; sleep 0.1
  xdotool mousemove --window "$w" 4 4
}
# A key pressed in player k's window (the keys go to the window that has the focus).
press() {
  xdotool windowfocus --sync "${WINS[$(($1 - 1))]}"
  xdotool keydown "$2"; sleep 0.2; xdotool keyup "$2"; sleep 0.1
}
# Types TEXT into the field at (x, y) of player k's page: click, empty it, type, Enter.
field() {
  local k=$1
  click "$k" "$2" "$3"; sleep 0.3
  xdotool windowfocus --sync "${WINS[$((k - 1))]}"
  for _ in $(seq 1 30); do xdotool key BackSpace; done
  xdotool type --delay 60 "$4"
  xdotool key Return; sleep 0.4
}
# Player k flies a little: thrust and fire, then a turn.
steer() {
  xdotool windowfocus --sync "${WINS[$(($1 - 1))]}"
  xdotool keydown Up keydown Control_L; sleep 1.2; xdotool keyup Control_L keyup Up
  xdotool keydown "$2"; sleep 0.4; xdotool keyup "$2"
}
# Waits up to S seconds for PATTERN in player k's log since line n.
await() {
  local k=$1 n=$2 pattern=$3 s=$4
  for _ in $(seq 1 $((s * 10))); do
    since "$k" "$n" | grep -aq -- "$pattern" && return 0
    sleep 0.1
  done
  return 1
}
# Reads a part (WxH+X+Y) of player k's window.
read_part() {
  local f="$WORK/part.png"
  import -window "${WINS[$(($1 - 1))]}" -crop "$2" +repage "$f"
  convert "$f" -colorspace Gray -negate -resize 300% "$f"
  tesseract "$f" - -l deu --psm 7 2> /dev/null
}
# What a screenshot reads: the text of the whole window.
read_shot() {
  convert "$1" -colorspace Gray -negate -resize 200% "$WORK/shot.png"
  tesseract "$WORK/shot.png" - -l deu --psm 11 2> /dev/null | tr '\n' ' '
}

# The pages stand on 1024 x 768 as they are laid out (the windows are that large): main menu
# "Mehrspieler"; the Mehrspieler page's name, port and address fields, the mode button, "Spiel
# eröffnen" and "Beitreten"; the lobby's "Start"; the in-game menu's "Hauptmenü" and the
# question's "Ja, verlassen".
MAIN_MP=(490 482)
F_NAME=(580 208)
F_PORT=(330 296)
F_ADDR=(780 308)
B_MODE=(280 390)
B_CREATE=(220 468)
B_JOIN=(600 480)
B_START=(300 582)
B_MAINMENU=(212 550)
B_LEAVE_YES=(365 395)

# Leaves the running game for the main menu through the in-game menu.
leave_game() {
  local k=$1
  xdotool mousemove --window "${WINS[$((k - 1))]}" 500 700
  # Escape first shuts a page of messages that may be open, then opens the menu.
  for _ in 1 2 3; do
    press "$k" Escape; sleep 1.5
    read_part "$k" 260x50+140+525 | grep -qi 'Hauptmen' && break
  done
  click "$k" "${B_MAINMENU[@]}"; sleep 1.5
  # The question says what leaving does to the others (kept as game<N>-leave-p<k>.png).
  import -window "${WINS[$((k - 1))]}" "$OUT/game$game-leave-p$k.png"
  click "$k" "${B_LEAVE_YES[@]}"; sleep 3
}

status=0
SHOTS=()
for game in $(seq 1 "$GAMES"); do
  port=$((PORT0 + game))
  fresh=0
  if [ "$game" = 1 ] || ! alive 1 || ! alive 2; then
    stop_player 1; stop_player 2
    fresh=1
    start_player 1
    start_player 2
  fi
  demo=0
  [ $((game % 2)) = 1 ] && demo=$DEMO_SECONDS
  mark1=$(loglines 1); mark2=$(loglines 2)
  # The first player watches the menu's demonstration a while before opening the game.
  [ "$demo" -gt 0 ] && sleep "$demo"
  problems=""

  # Player 1 opens the game: name, port, "Gefecht Team gegen Team" (the button turns the mode).
  click 1 "${MAIN_MP[@]}"; sleep 2.5
  field 1 "${F_NAME[@]}" "${NAMES[0]}"
  field 1 "${F_PORT[@]}" "$port"
  for _ in 1 2 3; do
    read_part 1 380x60+115+360 | grep -qi "$WORD" && break
    click 1 "${B_MODE[@]}"; sleep 0.8
  done
  # (What was chosen is checked where it counts: the save both logs name when the game begins.)
  click 1 "${B_CREATE[@]}"
  await 1 "$mark1" "Spiel eroeffnet auf Port $port" 10 || problems="$problems; player 1 opened no game"

  # Player 2 joins it.
  click 2 "${MAIN_MP[@]}"; sleep 2.5
  field 2 "${F_NAME[@]}" "${NAMES[1]}"
  field 2 "${F_ADDR[@]}" "127.0.0.1:$port"
  click 2 "${B_JOIN[@]}"
  await 1 "$mark1" "${NAMES[1]} ist dabei" 15 || problems="$problems; player 2 did not come into the lobby"

  # Player 1 starts once player 2 is listed (the button slides in).
  sleep 1.5
  lobby="$OUT/game$game-lobby-p1.png"
  import -window "${WINS[0]}" "$lobby"
  click 1 "${B_START[@]}"
  begun=1
  for k in 1 2; do
    m=$mark1; [ $k = 2 ] && m=$mark2
    await $k "$m" "Spiel beginnt" 20 || { begun=0; problems="$problems; no start in player $k's log"; }
  done

  # The game: TICKS ticks of 60 ms and a little more; now and then each player flies a little.
  if [ $begun = 1 ]; then
    t0=$(date +%s)
    total=$(((TICKS * 63 + 999) / 1000 + 5))
    half=0
    turn=0
    while [ $(($(date +%s) - t0)) -lt "$total" ]; do
      if since 1 "$mark1" | grep -aq 'weich\|Verbindung ist beendet\|antwortet nicht'; then break; fi
      if [ $half = 0 ] && [ $(($(date +%s) - t0)) -ge $((total / 2)) ]; then
        half=1
        for k in 1 2; do import -window "${WINS[$((k - 1))]}" "$OUT/game$game-half-p$k.png"; done
      fi
      turn=$((turn + 1))
      # The campaign's mission opens with a story page: the first player's key turns it for both
      # (the second player's turns as soon as its machine hears of it).
      if [ "$KIND" = kampagne ] && [ $turn = 1 ]; then
        for _ in $(seq 1 20); do
          import -window "${WINS[0]}" "$WORK/page.png"
          if read_shot "$WORK/page.png" | grep -qi 'Taste'; then
            cp "$WORK/page.png" "$OUT/game$game-page-p1.png"
            import -window "${WINS[1]}" "$OUT/game$game-page-p2.png"
            press 1 space
            sleep 1
            import -window "${WINS[1]}" "$OUT/game$game-page-turned-p2.png"
            break
          fi
          sleep 0.5
        done
      fi
      case $((turn % 4)) in
        1) steer 1 Left ;;
        3) steer 2 Right ;;
      esac
      sleep 4
    done
  fi
  shots=()
  for k in 1 2; do
    f="$OUT/game$game-p$k.png"
    import -window "${WINS[$((k - 1))]}" "$f"
    shots+=("$f")
  done
  SHOTS+=("${shots[@]}" "$lobby")

  end1=$(loglines 1); end2=$(loglines 2)
  # Player 2 leaves first (the host's log says from which tick the computer flies its ship), then
  # player 1; both are back in the main menu for the next game.
  leave_game 2
  leave_game 1
  since 1 "$mark1" > "$OUT/game$game-p1.log"
  since 2 "$mark2" > "$OUT/game$game-p2.log"

  # What the logs say.
  for k in 1 2; do
    grep -a 'Spiel beginnt' "$OUT/game$game-p$k.log" | grep -q "Spielstand $SAVE" ||
      { [ $begun = 1 ] && problems="$problems; player $k's game is not \"$SAVE\""; }
  done
  differ=$(grep -ah 'weich' "$OUT/game$game-p1.log" "$OUT/game$game-p2.log")
  if [ -n "$differ" ]; then
    problems="$problems; the worlds differ: $(echo "$differ" | head -2 | tr '\n' ' ')"
  fi
  played=$(grep -ao "${NAMES[1]} ab Tick [0-9]*" "$OUT/game$game-p1.log" | head -1 | grep -o '[0-9]*$')
  if [ -n "$played" ]; then
    played=$((played - 1))
    [ "$played" -ge "$TICKS" ] || problems="$problems; only $played ticks played"
  else
    played="?"
  fi
  ended=$(grep -ah 'Verbindung ist beendet\|antwortet nicht\|Gefecht beendet' "$OUT/game$game-p1.log" | head -2 | tr '\n' ' ')
  lost=$(grep -ah 'Schiff verloren' "$OUT/game$game-p1.log")
  waits=()
  fps=()
  for k in 1 2; do
    # The waits before the second player left (its leaving makes one of its own), and the frame
    # rates while the game ran, up to the screenshots.
    m=$mark1 e=$end1; [ $k = 2 ] && { m=$mark2; e=$end2; }
    waits+=("$(grep -ao 'warte bei Tick [0-9]*' "$OUT/game$game-p$k.log" |
      awk -v last="$played" '{ if (last == "?" || $4 + 0 <= last + 0) n++ } END { print n + 0 }')")
    fps+=("$(log "$k" | sed -n "$((m + 1)),${e}p" | sed -n '/Spiel beginnt/,$p' |
      grep -ao 'Bilder/s: [0-9.]*' | awk '{ v = $2 + 0; n++; s += v; if (n == 1 || v < m) m = v }
        END { if (n) printf "min %d avg %.0f", m, s / n; else printf "none" }')")
  done
  seen=()
  for f in "${shots[@]}"; do
    text=$(read_shot "$f")
    note=""
    echo "$text" | grep -qi 'Warte auf' && note="$note \"Warte auf\""
    echo "$text" | grep -qi 'weichen' && note="$note \"weichen\""
    echo "$text" | grep -qi 'Mehrspieler\|Hauptmen' && note="$note a menu"
    seen+=("${note:- nothing unusual}")
  done

  [ $begun = 1 ] && [ -z "$problems" ] || status=1
  how="fresh programs"; [ $fresh = 0 ] && how="the same programs, back from the main menu"
  [ "$demo" -gt 0 ] && how="$how, ${demo} s of menu demonstration first"
  echo "game $game ($how, port $port): $([ -z "$problems" ] && echo "in step" || echo "FAILED${problems}")"
  echo "  begun: $([ $begun = 1 ] && echo "both players" || echo no); ticks played: $played (wanted $TICKS)${ended:+; $ended}"
  echo "  ships lost: $(echo -n "$lost" | grep -c .)$( [ -n "$lost" ] && echo "$lost" | sed 's/^/\n    /' | tr -d '\r')"
  echo "  waits logged: player 1 ${waits[0]}, player 2 ${waits[1]}; frames/s: player 1 ${fps[0]}, player 2 ${fps[1]}"
  for k in 1 2; do
    [ "${waits[$((k - 1))]}" = 0 ] || grep -a 'warte bei Tick' "$OUT/game$game-p$k.log" | head -5 | sed "s/^/    player $k: /"
  done
  echo "  screenshots: ${shots[0]} (read:${seen[0]}), ${shots[1]} (read:${seen[1]}); lobby $lobby"
  echo "  logs: $OUT/game$game-p1.log $OUT/game$game-p2.log"
done
stop_player 1
stop_player 2
echo "$([ $status = 0 ] && echo "all $GAMES games in step" || echo "FAILED"); screenshots and logs in $OUT"
exit $status
