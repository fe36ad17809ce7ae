#!/usr/bin/env bash
# Runs the built program on a virtual screen with a temporary data source holding two
# clients and writes screenshots of the splash, the main menu and the About window into
# the folder given (default: ./screenshots). Needs xvfb-run, ImageMagick, sqlite3, the
# SQLite3 ODBC driver and libXtst.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${TELVA_GUI:-$top/build/src/app/telva}
out=$(realpath -m "${1:-screenshots}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/home" "$work/tmp"
sqlite3 "$work/home/telva.db" "CREATE TABLE TELVA_CLIENTS (CLIENT_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CLIENT_NAME TEXT NOT NULL); INSERT INTO TELVA_CLIENTS VALUES (7, 'Alpha Records');
    INSERT INTO TELVA_CLIENTS VALUES (3, 'Beta Media');"
printf '[TELVA]\nDriver=SQLite3\nDatabase=%s\n' "$work/home/telva.db" > "$work/odbc.ini"

# A few key presses through XTest, to open menus the way an operator would.
cat > "$work/keys.c" <<'C'
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <unistd.h>
extern int XTestFakeKeyEvent(Display*, unsigned int, int, unsigned long);
static void key(Display* d, KeySym sym, int press) { XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), press, 0); XFlush(d); usleep(30000); }
int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (!d) { fprintf(stderr, "no display\n"); return 1; }
    for (int i = 1; i < argc; ++i) {
        KeySym sym = XStringToKeysym(argv[i] + (argv[i][0] == '+' ? 1 : 0));
        if (argv[i][0] == '+') { key(d, XK_Alt_L, 1); key(d, sym, 1); key(d, sym, 0); key(d, XK_Alt_L, 0); }
        else { key(d, sym, 1); key(d, sym, 0); }
    }
    XCloseDisplay(d);
    return 0;
}
C
cc -o "$work/keys" "$work/keys.c" -lX11 /usr/lib/x86_64-linux-gnu/libXtst.so.6

cat > "$work/run.sh" <<SH
#!/usr/bin/env bash
set -u
export TELVA_HOME="$work/home" ODBCINI="$work/odbc.ini" HOME="$work" TMPDIR="$work/tmp"
"$program" & pid=\$!
for i in \$(seq 1 12); do import -window root "$out/start-\$i.png"; done
sleep 2
import -window root "$out/main-menu.png"
"$work/keys" a l
sleep 0.5
import -window root "$out/main-menu-typed.png"
"$work/keys" Escape +h a
sleep 1.5
import -window root "$out/about.png"
kill \$pid
SH
chmod +x "$work/run.sh"
xvfb-run -a -s "-screen 0 1280x800x24" "$work/run.sh"
ls "$out"
