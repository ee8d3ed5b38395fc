#!/bin/bash
# Plays through the launcher and the menus in a window under Xvfb, driven by xdotool, and keeps a
# screenshot of every page in OUT. Run: xvfb-run -a -s "-screen 0 1280x1024x24" scripts/menu-walkthrough.sh BUILD [OUT]
cd "${1:?build folder}"
rm -f data/conf.dat
OUT="${2:-/tmp/korvat-walk}"; mkdir -p "$OUT"
shot() { sleep "${2:-1}"; import -window root "$OUT/$1.png"; echo "shot $1"; }
./korvat --root data > $OUT/game.out 2>&1 &
PID=$!
L=$(xdotool search --sync --name 'Korvat -Velmora-' | head -1)
echo "launcher $L"; xdotool getwindowgeometry $L
shot 01_launcher 1
# Open the mode list, pick nothing, close it; tick Fenstermodus; start.
xdotool mousemove --window $L 200 277 click 1; shot 02_launcher_list 0.7
xdotool key Escape; sleep 0.3
xdotool mousemove --window $L 28 308 click 1; sleep 0.3
shot 03_launcher_windowed 0.3
rm -f data/log.log
xdotool mousemove --window $L 120 360 click 1
sleep 0.5
while ! grep -q 'Startup erfolgreich' data/log.log 2>/dev/null; do sleep 0.05; done
W=$(xdotool search --name '^Korvat$' | head -1)
echo "main $W"; xdotool getwindowgeometry $W
shot 04_menu_rising 0.4
shot 05_menu 3
click() { xdotool mousemove --window $W $1 $2; sleep 0.4; xdotool mousemove --window $W $(( $1 + 2 )) $2; sleep 0.3; xdotool click 1; sleep 0.1; xdotool mousemove --window $W $(( $1 + 4 )) $(( $2 + 1 )); }
press() { xdotool keydown $1; sleep 0.2; xdotool keyup $1; }
click 482 300   # Singleplayer
shot 06_loadpage 2
click 400 281   # velmora row
shot 07_story 3
shot 07b_text 9
for i in 1 2 3 4 5 6; do sleep 2; press Escape; done
shot 07c_game 0.5
shot 08a_after_escape 0.3
shot 08_ingame_menu 1.5
click 200 470   # Steurung
shot 09_controls 1.5
click 420 625   # Feuern label
shot 10_capture 1
press f
shot 11_bound 1
click 200 270   # Audio
shot 11a_audio 1.5
click 200 370   # Video
shot 11b_video 1.5
click 200 570   # Hauptmenü
shot 12_mainmenu 2
click 482 380   # Highscore
shot 13_highscore 2.5
click 700 600   # anywhere
shot 14_back 2
click 482 540   # Exit
sleep 2
if kill -0 $PID 2>/dev/null; then echo "still running"; kill $PID; else wait $PID; echo "exit $?"; fi
