#!/usr/bin/env bash
# Whole-program figures for docs/performance.md, measured on the real
# programs under a private Xvfb:
#
#   1. start-up: from process start of `torva` until its window shows the
#      opening screen, pixel for pixel as torva-headless draws it;
#   2. idle: CPU time `torva` uses while it waits 5 seconds at the main menu;
#   3. peak memory (max RSS) of `torva` and of `torva-headless` over one whole
#      session: a 65-element design entered and calculated, its report viewed
#      on the screen, all five files written, quit.
#
# Usage: tools/perf-figures.sh [BUILD_DIR]   (default: build-release; relative
#        to the source folder)
#   STARTUP_RUNS=N   how many start-ups to time (default 5)
#
# The build folder is configured as a Release build and the two programs
# built in it when they are missing. Every wait is a poll with a deadline;
# the only fixed pause is the 5-second idle window being measured. The script
# starts its own Xvfb (-displayfd picks a free display) and ends everything it
# started, also when it fails or is interrupted.
#
# Needs: Xvfb, xdotool, ImageMagick's import, GNU time (/usr/bin/time), cmp,
# perl (with Time::HiRes, as Debian's perl has).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
runs=${STARTUP_RUNS:-5}

for tool in Xvfb xdotool import cmp perl; do
  command -v "$tool" >/dev/null || { echo "perf-figures: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "perf-figures: /usr/bin/time is missing (Debian package 'time')" >&2; exit 1; }

if [ ! -x "$build/torva" ] || [ ! -x "$build/torva-headless" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target torva torva-headless >/dev/null
fi
torva=$(realpath "$build/torva")
headless=$(realpath "$build/torva-headless")

work=$(mktemp -d "${TMPDIR:-/tmp}/torva-perf-XXXXXX")
started=()  # every process this script started and has not yet seen end

# Ends a process this script started: SIGTERM, then SIGKILL after 5 seconds.
stop() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 500; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
# Takes a process that has ended off the list.
forget() {
  local pid keep=()
  for pid in "${started[@]}"; do [ "$pid" = "$1" ] || keep+=("$pid"); done
  started=("${keep[@]}")
}
cleanup() {
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do stop "${started[$i]}"; done  # the X server last
  rm -rf "$work" "${fbdir:-}"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "perf-figures: $*" >&2; exit 1; }
now_us() { echo "${EPOCHREALTIME/./}"; }  # wall clock in microseconds, no fork
ms() { awk -v us="$1" 'BEGIN { printf "%.0f", us / 1000 }'; }
ms1() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

# ---------------------------------------------------------------- Xvfb
# The server keeps its screen in a memory-mapped file (-fbdir, on tmpfs when
# there is one), so the start-up can be timed by reading the pixels the
# server shows, without a client of its own. No pointer is drawn into it.
fbdir=$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "$work")/torva-fb-XXXXXX")
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -nocursor -fbdir "$fbdir" \
  3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
deadline=$(($(now_us) + 20000000))
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
  [ "$(now_us)" -lt "$deadline" ] || fail "Xvfb did not report a display within 20 s"
  sleep 0.01
done
export DISPLAY=":$(head -n1 "$work/display")"
screen_file="$fbdir/Xvfb_screen0"
[ -s "$screen_file" ] || fail "Xvfb keeps no screen file in $fbdir"

# ---------------------------------------------------------------- helpers
# The headless picture after the keys in $1 (written to $2); files the
# program writes land in a scratch folder of their own.
mkdir -p "$work/headless"
headless_picture() {
  (cd "$work/headless" && printf '%s' "$1" | "$headless" --ppm "$2" >/dev/null 2>&1)
}

# Starts `torva` in folder $1, behind the wrapper words after it if any
# (/usr/bin/time); sets launcher (the pid of torva, or of its wrapper) and
# writes the wall clock just before the exec to $work/t0.
start_torva() {
  local dir=$1
  shift
  (now_us >"$work/t0" && cd "$dir" && exec "$@" "$torva") &
  launcher=$!
  started+=("$launcher")
}

# Waits for the torva window (deadline 30 s); sets window.
find_window() {
  local deadline=$(($(now_us) + 30000000))
  window=""
  while :; do
    window=$(xdotool search --name '^torva$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && return 0
    [ "$(now_us)" -lt "$deadline" ] || fail "no window titled torva within 30 s"
    sleep 0.005
  done
}

# Takes screenshots of the window until one equals the picture $1
# (deadline 30 s); sets shots (how many it took).
await_picture() {
  local expected=$1 deadline=$(($(now_us) + 30000000))
  shots=0
  while :; do
    import -window "$window" -depth 8 "ppm:$work/shot.ppm" 2>/dev/null || true
    shots=$((shots + 1))
    cmp -s "$work/shot.ppm" "$expected" && return 0
    [ "$(now_us)" -lt "$deadline" ] || fail "the window did not show the expected picture within 30 s"
  done
}

# Types a key script into the focused window: lines end with Return.
type_keys() {
  local keys=$1 chunk
  while [ -n "$keys" ]; do
    chunk=${keys%%$'\n'*}
    [ -n "$chunk" ] && xdotool type --delay 15 -- "$chunk"
    if [ "$chunk" != "$keys" ]; then
      xdotool key Return
      keys=${keys#*$'\n'}
    else
      keys=""
    fi
  done
}

# Waits up to 30 s for a started process to end; its exit status.
await_exit() {
  local pid=$1 deadline=$(($(now_us) + 30000000)) status
  while kill -0 "$pid" 2>/dev/null && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.01; done
  kill -0 "$pid" 2>/dev/null && fail "process $pid did not end within 30 s"
  status=0
  wait "$pid" || status=$?
  forget "$pid"
  return "$status"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ---------------------------------------------------------------- 1. start-up
echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
# Polls the screen file until it equals $1 (deadline 30 s); for waits that
# are not timed.
await_screen() {
  local expected=$1 deadline=$(($(now_us) + 30000000))
  until cmp -s "$screen_file" "$expected"; do
    [ "$(now_us)" -lt "$deadline" ] || fail "the screen did not show the expected picture within 30 s"
    sleep 0.01
  done
}

# The timing poller: one process that reads the whole screen file about
# 2 ms (a read and compare take about 1 ms more) until it equals
# the reference. It writes "ready" after its first read, then "miss hit
# polls": the wall clock in microseconds at the start of the last read that
# did not match and at the end of the read that did.
poller='
use strict;
use Time::HiRes qw(time sleep);
my ($file, $ref) = @ARGV;
sub slurp { open(my $f, "<:raw", $_[0]) or return ""; local $/; my $d = <$f>; return $d // "" }
my $want = slurp($ref);
my ($miss, $polls, $deadline) = (0, 0, time + 30);
$| = 1;
while (1) {
  my $start = time;
  my $match = slurp($file) eq $want;
  $polls++;
  if ($match) { printf "%.0f %.0f %d\n", $miss * 1e6, time * 1e6, $polls; exit 0 }
  $miss = $start;
  print "ready\n" if $polls == 1;
  exit 1 if $start > $deadline;
  sleep 0.002;
}'

# The opening screen as the server shows it, taken once the window equals
# the headless picture; and the screen before any window.
headless_picture "" "$work/opening.ppm"
cp "$screen_file" "$work/empty.xwd"
mkdir -p "$work/startup"
start_torva "$work/startup"
find_window
await_picture "$work/opening.ppm"
cp "$screen_file" "$work/opening.xwd"
stop "$launcher"
forget "$launcher"
cmp -s "$work/empty.xwd" "$work/opening.xwd" && fail "the opening screen does not show in the screen file"

echo "Start-up to the opening screen ($runs runs; display $DISPLAY)"
printf '  %-4s %14s %14s %14s %8s\n' run "after (ms)" "by (ms)" "gap (ms)" polls
uppers=()
for ((run = 1; run <= runs; run++)); do
  await_screen "$work/empty.xwd"  # the previous window has gone
  : >"$work/poll.out"
  perl -e "$poller" "$screen_file" "$work/opening.xwd" >"$work/poll.out" &
  poller_pid=$!
  started+=("$poller_pid")
  deadline=$(($(now_us) + 10000000))
  until grep -q '^ready$' "$work/poll.out"; do
    [ "$(now_us)" -lt "$deadline" ] || fail "the screen poller did not start"
    sleep 0.01
  done
  start_torva "$work/startup"
  await_exit "$poller_pid" || fail "the screen did not show the opening screen within 30 s"
  read -r miss_us hit_us polls < <(tail -n1 "$work/poll.out")
  t0=$(cat "$work/t0")
  # The frame was complete after the last read that did not show it began,
  # and no later than the end of the read that did.
  lower=$(ms1 $((miss_us - t0)))
  upper=$(ms1 $((hit_us - t0)))
  uppers+=("$upper")
  # The same picture, taken as a screenshot of the window.
  find_window
  await_picture "$work/opening.ppm"
  [ "$shots" -eq 1 ] || fail "the window changed after the screen file matched"
  printf '  %-4s %14s %14s %14s %8s\n' "$run" "$lower" "$upper" \
    "$(ms1 $((hit_us - miss_us)))" "$polls"
  stop "$launcher"
  forget "$launcher"
done
startup_median=$(printf '%s\n' "${uppers[@]}" | median)
echo "  median 'by': $startup_median ms"

# ---------------------------------------------------------------- 2. idle CPU
headless_picture "nn" "$work/menu.ppm"
clk_tck=$(getconf CLK_TCK)
# utime + stime in clock ticks (fields 14 and 15, counted after the
# parenthesised command name).
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# Time on a CPU in nanoseconds, summed over the process's threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
switches() { awk '/ctxt_switches/ { s += $2 } END { print s }' "/proc/$1/status"; }

mkdir -p "$work/idle"
start_torva "$work/idle"
find_window
xdotool windowfocus --sync "$window"
type_keys "nn"
await_picture "$work/menu.ppm"
pid=$launcher
ticks0=$(cpu_ticks "$pid"); ns0=$(cpu_ns "$pid"); sw0=$(switches "$pid"); t_start=$(now_us)
sleep 5  # the measured idle period, not a wait for readiness
ticks1=$(cpu_ticks "$pid"); ns1=$(cpu_ns "$pid"); sw1=$(switches "$pid"); t_end=$(now_us)
idle_rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
type_keys "qe"
await_exit "$pid" || fail "torva ended with status $? after Q E"
idle_wall_ms=$(ms $((t_end - t_start)))
idle_tick_ms=$(((ticks1 - ticks0) * 1000 / clk_tck))
idle_ns_ms=$(awk -v d=$((ns1 - ns0)) 'BEGIN { printf "%.2f", d / 1e6 }')
idle_pct=$(awk -v d=$((ns1 - ns0)) -v w=$((t_end - t_start)) 'BEGIN { printf "%.3f", d / 1e3 / w * 100 }')
echo
echo "Idle at the main menu for $idle_wall_ms ms"
echo "  CPU time, /proc/<pid>/stat utime+stime: $idle_tick_ms ms ($((ticks1 - ticks0)) ticks of $((1000 / clk_tck)) ms)"
echo "  CPU time, /proc/<pid>/task/*/schedstat: $idle_ns_ms ms ($idle_pct % of one core)"
echo "  (the same counters before the period, from start-up to the menu: $((ticks0 * 1000 / clk_tck)) ms and $(awk -v n="$ns0" 'BEGIN { printf "%.1f", n / 1e6 }') ms)"
echo "  context switches in the period: $((sw1 - sw0)); resident memory at the menu: $idle_rss kB"

# ---------------------------------------------------------------- 3. peak memory
# The session of bench/scenario_bench.cpp, one step per answer (no step
# holds more keys than the key ring's 15, so none can be dropped however
# busy the program is).
steps=(
  $'nnd10\n' $'100\n' $'1\n' $'n\n' $'n\n' $'65\n' $'2800\n' $'\n'
  $'c\n' $'\n' $'200\n' $'n\n'
  $'pv\n' $'\n' $'\n'
  $'sdLPD65\n' $'\n'
  $'snNEC65\n' $'65 elements\n' $'benchmark\n' $'y20\n' $'ny50\n' $'13\n' $'0.005\n' $'60\n'
  $'10\n' $'3\n' $'31\n' $'\n'
  $'saANT65\n' $'65 elements\n' $'10\n' $'2.5\n' $'0.5\n' $'Y\n' $'20\n' $'\n'
  $'s4N4W65\n' $'65 elements\n' $'second line\n' $'10\n' $'2.5\n' $'0.5\n' $'5\n' $'Y\n' $'20\n' $'\n'
  $'swNW65\n' $'65 elements\n' $'10\n' $'Y\n' $'30\n' $'Y\n' $'20\n' $'\n'
)
session=""
for i in "${!steps[@]}"; do
  session+=${steps[$i]}
  headless_picture "$session" "$work/step$i.ppm"
done
session+="qe"

# The files of the session and their line counts (CR LF lines).
check_files() {
  local dir=$1 f want got
  for f in LPD65.LPD:1 NEC65.NEC:147 ANT65.ANT:339 N4W65.N4W:272 NW65.ANT:271; do
    want=${f#*:}
    got=$(grep -c $'\r$' "$dir/${f%%:*}" 2>/dev/null || true)
    [ "$got" = "$want" ] || fail "$dir/${f%%:*}: ${got:-no file}, expected $want lines"
  done
}

mkdir -p "$work/window-session"
start_torva "$work/window-session" /usr/bin/time -v -o "$work/time-torva.txt"
find_window
pid=$(pgrep -P "$launcher" || true)
[ -n "$pid" ] || fail "cannot find torva under /usr/bin/time"
started+=("$pid")  # /usr/bin/time passes no SIGTERM on: end torva itself if need be
xdotool windowfocus --sync "$window"
session_start=$(now_us)
for i in "${!steps[@]}"; do
  type_keys "${steps[$i]}"
  await_picture "$work/step$i.ppm"
done
session_ms=$(ms $(($(now_us) - session_start)))
hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
type_keys "qe"
await_exit "$launcher" || fail "torva (under /usr/bin/time) ended with status $?"
forget "$pid"
check_files "$work/window-session"
torva_rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time-torva.txt")
grep -q 'Exit status: 0' "$work/time-torva.txt" || fail "torva did not exit with status 0"

mkdir -p "$work/headless-session"
(cd "$work/headless-session" &&
  printf '%s' "$session" | /usr/bin/time -v -o "$work/time-headless.txt" "$headless" >/dev/null 2>"$work/headless.err")
grep -qx 'end: quit' "$work/headless.err" || fail "torva-headless did not reach the quit screen"
check_files "$work/headless-session"
headless_rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time-headless.txt")
headless_wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time-headless.txt")

echo
echo "Peak memory over the whole session (65 elements: enter, calculate, report on screen, 5 files, quit)"
echo "  torva           max RSS $torva_rss kB (/usr/bin/time -v); VmHWM before Q E $hwm kB"
echo "                  session typed step by step in $session_ms ms (${#steps[@]} steps, each awaited by screenshot)"
echo "  torva-headless  max RSS $headless_rss kB (/usr/bin/time -v); ran in $headless_wall"
echo "  all five files written by both with the expected line counts"
