#!/usr/bin/env bash
# Installs the build into a temporary prefix as a packager would, checks the desktop entry and
# the AppStream metainfo with their validators, and starts the installed editor on a picture under
# the X server of the test run: the picture must appear on the screen.
# Arguments: the build folder, the source folder.
set -euo pipefail
shopt -s nullglob
build=$1
source=$2
prefix=$(mktemp -d)
home=$(mktemp -d)
trap 'kill "${editor:-0}" 2>/dev/null || true; rm -rf "$prefix" "$home"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
id=example.kivoalbum.KivoImageEditor
for f in bin/kivoEditor bin/kivo-image bin/kivo-image-dialogs bin/KivoMoreFilters.so \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/48x48/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
         share/kivo/content/sample.jpg share/kivo/translations/kivo_en.qm; do
    [[ -e $prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
grep -q '^Exec=kivoEditor %f$' "$prefix/share/applications/$id.desktop"

# A picture of one strong colour, made by the installed command line tool.
picture=$home/magenta.ppm
python3 -c "import sys; sys.stdout.buffer.write(b'P6\n320 240\n255\n' + bytes([255,0,255])*(320*240))" >"$picture"
"$prefix/bin/kivo-image" convert "$picture" "$home/magenta.bmp" --format 6 >/dev/null
# The dialogs' subcommands run the program installed beside it.
"$prefix/bin/kivo-image" adjust "$home/magenta.bmp" "$home/adjusted.png" --red -55 >/dev/null

[[ -n ${DISPLAY:-} ]] || { echo "no X server: the start of the installed editor is not checked"; exit 0; }
export XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config KIVO_SYSTEM_DIR=$home/system
unset QT_QPA_PLATFORM KIVO_SHIPPED_CONTENT
# The installed translations: started under an English locale, the editor's window bears its
# English title (the translation file found beside the installed program); under a Korean one,
# the Korean title of old.
title_under() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=$1 "$prefix/bin/kivoEditor" &
    local pid=$! window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --pid "$pid" --onlyvisible --name "Kivo|키보" 2>/dev/null | head -1) && [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] && xdotool getwindowname "$window"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
}
english=$(title_under en_US.UTF-8 || true)
echo "title under en_US.UTF-8: $english"
[[ $english == "Kivo Image Editor ver 1.07 (Personal Edition - Freeware)" ]] || { echo "not in English"; exit 1; }
korean=$(title_under ko_KR.UTF-8 || true)
echo "title under ko_KR.UTF-8: $korean"
[[ $korean == "키보 이미지 에디터 ver 1.07 (개인 공개용 - Freeware)" ]] || { echo "not in Korean"; exit 1; }

# The file manager's form: the picture alone.
"$prefix/bin/kivoEditor" "$home/magenta.bmp" &
editor=$!
for _ in $(seq 1 100); do
    xdotool search --pid "$editor" --onlyvisible >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 1.5
shot=$home/screen.png
import -window root "$shot"
count=$(convert "$shot" -fill black +opaque "#FF00FF" -fill white -opaque "#FF00FF" -format "%[fx:int(mean*w*h)]" info:)
echo "magenta pixels on the screen: $count"
(( count >= 320 * 240 * 9 / 10 )) || { echo "the installed editor did not show the picture"; exit 1; }
# The shipped content folders were copied into the user's content folder on first use.
for folder in "$prefix"/share/kivo/content/*/; do
    name=$(basename "$folder")
    [[ -d "$XDG_DATA_HOME/KIVO Image Editor/$name" ]] || { echo "not copied: $name"; exit 1; }
done
echo ok
