#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# Quick when everything is already there: dpkg is asked first, apt-get only runs for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config gettext
  libsdl2-dev libsdl2-ttf-dev libharfbuzz-dev libfreetype-dev fonts-liberation2 fontconfig
  libopenal-dev
  libenet-dev
  qt6-base-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  xfonts-base
)
# Extra tools for looking at and listening to the game; only installed on request.
if [ "${KORVAT_DEV_TOOLS:-0}" = 1 ]; then
  packages+=(xdotool sox imagemagick x11-apps tesseract-ocr tesseract-ocr-deu)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi
