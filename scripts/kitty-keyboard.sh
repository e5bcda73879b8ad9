#!/bin/sh
# Runs the program once in the real kitty, on a virtual X display, and
# measures what kitty's keyboard protocol brings: kitty (Debian's 0.26)
# answers the program's query of its keyboard flags, the program pushes
# the flag that tells Esc apart and pops it on the way out, kitty sends Esc
# as CSI 27 u, and Esc is acted on at once. The keys come from xdotool; the
# bytes both ways, with their times, from script(1) between kitty and the
# program.
#
#   scripts/kitty-keyboard.sh [ROUNDS]   (default 7: F1 then Esc, each)
#
# BUILD names the build directory (default build); the program is built
# there first when it is missing. kitty, Xvfb, xdotool, python3 and
# script(1) are installed from Debian's archive when they are missing (they
# are not needed to build or test the program). kitty draws with software
# OpenGL.
set -eu
cd "$(dirname "$0")/.."
. scripts/virtual-display.sh
ROUNDS=${1:-7}

need_packages kitty xvfb xdotool python3 bsdutils
built_runa

work=$(mktemp -d)
xvfb=""
term=""
cleanup() {
  # script(1) and the program outlive a killed kitty: they go by their ids.
  [ -s "$work/script.pid" ] && kill "$(cat "$work/script.pid")" 2>/dev/null || true
  [ -n "$term" ] && kill "$term" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

start_display 1280x800
export LIBGL_ALWAYS_SOFTWARE=1

# The program runs under script(1), which logs both directions with their
# times; it is started in a copy of the texts' folder.
cp "$RUNDIR"/*.dat "$work/"
cat >"$work/run.sh" <<EOF
#!/bin/sh
cd '$work'
echo \$\$ >'$work/script.pid'
exec script -q -f -E never -B '$work/io.log' -T '$work/timing.log' -m advanced -c '$RUNA'
EOF
chmod +x "$work/run.sh"
kitty --config NONE -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c \
  -o enable_audio_bell=no --title runa-kitty "$work/run.sh" 2>"$work/kitty.log" &
term=$!

# Waits until the program's output holds a text (UTF-8), for at most 20 s.
shows() {
  for _ in $(seq 200); do
    if [ -f "$work/io.log" ] && grep -q "$1" "$work/io.log" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "never shown: $1" >&2
  cat "$work/kitty.log" >&2
  exit 1
}
count() { grep -c "$1" "$work/io.log" 2>/dev/null || true; }

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name runa-kitty 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "kitty's window never came" >&2; cat "$work/kitty.log" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool mousemove --window "$window" 20 20

# Keys end the opening picture (it waits for one at its end; one that comes
# during a pause only ends the pause), then the credits.
for _ in $(seq 40); do
  grep -q "Авторы" "$work/io.log" 2>/dev/null && break
  xdotool key space
  sleep 0.5
done
shows "Авторы"
xdotool key space
shows "вверх/вниз"
sleep 0.5
i=0
while [ "$i" -lt "$ROUNDS" ]; do
  before=$(count "движение по тексту")
  xdotool key F1
  for _ in $(seq 50); do [ "$(count "движение по тексту")" -gt "$before" ] && break; sleep 0.1; done
  sleep 0.3
  xdotool key Escape
  sleep 0.3
  i=$((i + 1))
done
# Esc in the menu: the farewell, a key, the end.
xdotool key Escape
sleep 3
xdotool key space
for _ in $(seq 50); do kill -0 "$term" 2>/dev/null || break; sleep 0.1; done

python3 - "$work/io.log" "$work/timing.log" "$ROUNDS" <<'EOF'
import re, statistics, sys
data = open(sys.argv[1], 'rb').read()
# script's advanced log: a header line, then the bytes of each record in
# the order of the timing file's records (I input, O output, H header).
records, at, now = [], data.index(b'\n') + 1 if data.startswith(b'Script started') else 0, 0.0
for line in open(sys.argv[2]):
    kind, delay, size = line.split()[:3]
    if kind not in ('I', 'O'):
        continue
    now += float(delay)
    n = int(size)
    records.append((kind, now, data[at:at + n]))
    at += n
out = b''.join(r[2] for r in records if r[0] == 'O')
inp = b''.join(r[2] for r in records if r[0] == 'I')
print('kitty answered the keyboard query with', re.findall(rb'\x1b\[\?\d+u', inp)[:1])
print('the program asked for the flags:', b'\x1b[?u' in out, ' pushed CSI > 1 u:', b'\x1b[>1u' in out,
      ' popped CSI < u:', b'\x1b[<u' in out)
escapes = [r for r in records if r[0] == "I" and r[2] == b"\x1b[27u"][:int(sys.argv[3])]
print('Esc as kitty sent it:', len(escapes), 'times CSI 27 u;', 'legacy ESC bytes:',
      sum(1 for r in records if r[0] == 'I' and r[2] == b'\x1b'))
times = []
for _, t, _ in escapes:
    last = None
    for kind, u, _ in records:
        if kind == 'O' and u >= t:
            if last is not None and u - last > 0.06:
                break
            last = u
    if last is not None:
        times.append((last - t) * 1e3)
if times:
    print('Esc to quiet output (ms): median %.2f, worst %.2f, of %d' % (statistics.median(times), max(times), len(times)))
EOF
