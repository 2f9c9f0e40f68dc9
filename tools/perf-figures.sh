#!/usr/bin/env bash
# Whole-program figures for docs/performance.md (which says how each is
# measured), taken from the real programs under a private Xvfb:
#   1. start-up of `torva` to its opening screen, pixel for pixel as
#      torva-headless draws it;
#   2. CPU time `torva` uses in 5 seconds idle at the main menu;
#   3. and 4. peak memory of `torva` and of `torva-headless` over the session
#      in bench/session65.keys, the one scenario_bench runs.
#
# Usage: tools/perf-figures.sh [BUILD_DIR]   (default build-release, relative
#        to the source folder; built as Release when the programs are missing)
#   STARTUP_RUNS=N   how many start-ups to time (default 5)
#
# Every wait polls with a deadline; the only fixed pause is the idle period
# being measured. Whatever the script starts is ended however it exits.
# Needs Xvfb, xdotool, ImageMagick's import, GNU time (/usr/bin/time), cmp,
# pgrep and perl (perl-base is enough).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
runs=${STARTUP_RUNS:-5}
session_file=$PWD/bench/session65.keys

fail() { echo "perf-figures: $*" >&2; exit 1; }
for tool in Xvfb xdotool import cmp pgrep perl /usr/bin/time; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done
if [ ! -x "$build/torva" ] || [ ! -x "$build/torva-headless" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target torva torva-headless >/dev/null
fi
torva=$(realpath "$build/torva")
headless=$(realpath "$build/torva-headless")

# ---------------------------------------------------------------- helpers
usec() { printf -v "$1" '%s' "${EPOCHREALTIME//[!0-9]/}"; }  # wall clock in microseconds, into the variable $1
ms() { awk -v us="$1" -v f="${2:-%.0f}" 'BEGIN { printf f, us / 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# poll LIMIT PAUSE COMMAND...: runs COMMAND until it succeeds, pausing PAUSE
# seconds between tries; returns 1 after LIMIT seconds. The pause is a read
# from a pipe nobody writes to, which costs no process (starting one takes
# several milliseconds on a busy machine). Leaves the number of
# tries in poll_tries and, in microseconds of wall clock, the start of the
# last try that failed in poll_miss (the start of the poll if none did) and
# the end of the try that succeeded in poll_hit.
poll() {
  local limit=$1 pause=$2 deadline start
  shift 2
  usec poll_miss
  poll_tries=0 deadline=$((poll_miss + limit * 1000000))
  while :; do
    usec start
    poll_tries=$((poll_tries + 1))
    if "$@"; then usec poll_hit; return 0; fi
    poll_miss=$start
    [ "$start" -lt "$deadline" ] || return 1
    read -rt "$pause" -u "$nap" || true
  done
}

ended() { ! kill -0 "$1" 2>/dev/null; }
# Waits up to 30 s for the started process $1 (named $2 in messages) to end
# with status 0.
await_end() { poll 30 0.01 ended "$1" || fail "$2 did not end within 30 s"; wait "$1" || fail "$2 ended with status $?"; }

# The processes this script runs; inner_pid is torva itself when it runs
# under /usr/bin/time, which passes no SIGTERM on.
xvfb_pid="" torva_pid="" inner_pid="" cmp_pid=""
# Ends process $1 if there is one (SIGTERM, SIGKILL after 5 s).
stop() {
  if [ -n "$1" ] && kill -TERM "$1" 2>/dev/null; then
    poll 5 0.01 ended "$1" || kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$cmp_pid"; stop "$inner_pid"; stop "$torva_pid"; stop "$xvfb_pid"
  rm -rf "${work:-}" "${fbdir:-}"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
work=$(mktemp -d "${TMPDIR:-/tmp}/torva-perf-XXXXXX")
mkfifo "$work/nap"
exec {nap}<>"$work/nap"

# The headless picture after the key script $1, as $work/$2.ppm; the files
# the program writes land in a scratch folder.
mkdir -p "$work/headless"
headless_picture() {
  (cd "$work/headless" && printf '%s' "$1" | "$headless" --ppm "$work/$2.ppm" >/dev/null 2>&1)
}

# start_torva FOLDER [WRAPPER...]: starts torva in $work/FOLDER, behind the
# wrapper words if any; torva_pid is its pid (or the wrapper's), $work/t0
# the wall clock in microseconds just before the exec.
start_torva() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  (echo "${EPOCHREALTIME//[!0-9]/}" >"$work/t0" && cd "$dir" && exec "$@" "$torva") &
  torva_pid=$!
}

# Conditions to poll: the torva window exists (sets window); a screenshot of
# it equals the picture $work/$1.ppm.
find_window() { window=$(xdotool search --name '^torva$' 2>/dev/null | head -n1) && [ -n "$window" ]; }
window_shows() {
  import -window "$window" -depth 8 "ppm:$work/shot.ppm" 2>/dev/null && cmp -s "$work/shot.ppm" "$work/$1.ppm"
}
await_window() { poll 30 0.005 find_window || fail "no window titled torva within 30 s"; }
await_picture() { poll 30 0.01 window_shows "$1" || fail "the window did not show the picture '$1' within 30 s"; }

# Types one line of a key script into the focused window, without its
# Enter; {NAME} is a special key, as for torva-headless (F1 to F12 are
# xdotool's names too).
declare -A xkey=([ENTER]=Return [ESC]=Escape [BS]=BackSpace [DEL]=Delete [TAB]=Tab [LEFT]=Left
  [RIGHT]=Right [UP]=Up [DOWN]=Down [HOME]=Home [END]=End [LBRACE]=braceleft)
type_keys() {
  local rest=$1 re='^([^{]*)\{([A-Z0-9]+)\}(.*)$'
  while [[ $rest =~ $re ]]; do
    [ -z "${BASH_REMATCH[1]}" ] || xdotool type --delay 15 -- "${BASH_REMATCH[1]}"
    xdotool key "${xkey[${BASH_REMATCH[2]}]:-${BASH_REMATCH[2]}}"
    rest=${BASH_REMATCH[3]}
  done
  [ -z "$rest" ] || xdotool type --delay 15 -- "$rest"
}

# The files of the session in folder $work/$1 and their line counts (CR LF).
check_files() {
  local f want got
  for f in LPD65.LPD:1 NEC65.NEC:147 ANT65.ANT:339 N4W65.N4W:272 NW65.ANT:271; do
    want=${f#*:}
    got=$(grep -c $'\r$' "$work/$1/${f%%:*}" 2>/dev/null || true)
    [ "$got" = "$want" ] || fail "$1/${f%%:*}: ${got:-no file}, expected $want lines"
  done
}

# ---------------------------------------------------------------- figures
# 1. Start-up. Xvfb keeps its screen in a file (-fbdir, -nocursor), so the
# first frame is timed by reading the pixels the server shows. The reference
# is the screen file once the window equals the headless opening picture.
# The poll marks the start of the last read that did not show the opening
# screen and the end of the read that did: the frame was complete after the
# first and no later than the second ("by", the figure). A cmp started for
# every read made that bracket about 30 ms wide here (starting a process
# takes several milliseconds), so one comparator process reads the file on
# each request, about 1 ms a read; it needs only perl-base, which every
# Debian system has.
shows_opening() { echo >&"${screen_cmp[1]}" && read -r answer <&"${screen_cmp[0]}" && [ "$answer" = same ]; }
startup_figure() {
  local run t0 uppers=() answer
  headless_picture "" opening
  cp "$screen_file" "$work/empty.xwd"
  start_torva startup
  await_window
  await_picture opening
  cp "$screen_file" "$work/opening.xwd"
  stop "$torva_pid"
  torva_pid=""
  cmp -s "$work/empty.xwd" "$work/opening.xwd" && fail "the opening screen does not show in the screen file"
  coproc screen_cmp {
    exec perl -e 'sub slurp { open(my $f, "<:raw", $_[0]) or return ""; local $/; return scalar(<$f>) // "" }
      my $want = slurp($ARGV[1]); $| = 1; print slurp($ARGV[0]) eq $want ? "same\n" : "differs\n" while <STDIN>;' \
      "$screen_file" "$work/opening.xwd"
  }
  cmp_pid=$!
  shows_opening && fail "the screen file shows the opening screen before torva started"

  echo "Start-up to the opening screen ($runs runs; display $DISPLAY)"
  printf '  %-4s %14s %14s %14s %8s\n' run "after (ms)" "by (ms)" "gap (ms)" polls
  for ((run = 1; run <= runs; run++)); do
    poll 30 0.01 cmp -s "$screen_file" "$work/empty.xwd" || fail "the previous window did not go within 30 s"
    start_torva startup
    poll 30 0.002 shows_opening || fail "the opening screen did not show within 30 s"
    read -r t0 <"$work/t0"
    uppers+=("$(ms $((poll_hit - t0)) %.1f)")
    printf '  %-4s %14s %14s %14s %8s\n' "$run" "$(ms $((poll_miss - t0)) %.1f)" "${uppers[-1]}" \
      "$(ms $((poll_hit - poll_miss)) %.1f)" "$poll_tries"
    await_window  # the same picture, as a screenshot of the window
    await_picture opening
    [ "$poll_tries" -eq 1 ] || fail "the window changed after the screen file matched"
    stop "$torva_pid"
    torva_pid=""
  done
  stop "$cmp_pid"
  cmp_pid=""
  echo "  median 'by': $(printf '%s\n' "${uppers[@]}" | median) ms"
}

# CPU time of process $1: utime + stime in clock ticks (fields 14 and 15,
# counted after the command name), the run time of its threads in
# nanoseconds, and its context switches.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { print s }'; }
switches() { awk '/ctxt_switches/ { s += $2 } END { print s }' "/proc/$1/status"; }

# 2. Idle CPU at the main menu over 5 seconds.
idle_figure() {
  local pid ticks0 ticks1 ns0 ns1 sw0 sw1 t_start t_end rss clk_tck
  clk_tck=$(getconf CLK_TCK)
  headless_picture "nn" menu
  start_torva idle
  await_window
  xdotool windowfocus --sync "$window"
  type_keys "nn"
  await_picture menu
  pid=$torva_pid
  ticks0=$(cpu_ticks "$pid") ns0=$(cpu_ns "$pid") sw0=$(switches "$pid")
  usec t_start
  sleep 5  # the measured idle period, not a wait for readiness
  ticks1=$(cpu_ticks "$pid") ns1=$(cpu_ns "$pid") sw1=$(switches "$pid")
  usec t_end
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  type_keys "qe"
  await_end "$pid" "torva (after Q E at the main menu)"
  torva_pid=""
  echo
  echo "Idle at the main menu for $(ms $((t_end - t_start))) ms"
  echo "  CPU time, /proc/<pid>/stat utime+stime: $(((ticks1 - ticks0) * 1000 / clk_tck)) ms ($((ticks1 - ticks0)) ticks of $((1000 / clk_tck)) ms)"
  echo "  CPU time, /proc/<pid>/task/*/schedstat: $(ms $(((ns1 - ns0) / 1000)) %.2f) ms ($(awk -v d=$((ns1 - ns0)) -v w=$((t_end - t_start)) 'BEGIN { printf "%.3f", d / 1e3 / w * 100 }') % of one core)"
  echo "  (the same counters before the period, from start-up to the menu: $((ticks0 * 1000 / clk_tck)) ms and $(ms $((ns0 / 1000)) %.1f) ms)"
  echo "  context switches in the period: $((sw1 - sw0)); resident memory at the menu: $rss kB"
}

# 3. Peak memory of torva over the session, typed one line at a time: every
# line but the last is an answer ended by Enter, after which the window must
# equal the headless picture after the same keys; the last line (Q E) ends
# the program. No line may hold more keys than the key ring's 15.
torva_memory_figure() {
  local steps=() quit prefix="" i hwm rss t_start t_end
  mapfile -t steps <"$session_file"
  quit=${steps[-1]}
  unset 'steps[-1]'
  for i in "${!steps[@]}"; do
    [ "${#steps[i]}" -lt 15 ] || fail "$session_file line $((i + 1)) holds more keys than the key ring's 15"
    prefix+=${steps[i]}$'\n'
    headless_picture "$prefix" "step$i"
  done
  start_torva window-session /usr/bin/time -v -o "$work/time-torva.txt"
  await_window
  inner_pid=$(pgrep -P "$torva_pid") || fail "cannot find torva under /usr/bin/time"
  xdotool windowfocus --sync "$window"
  usec t_start
  for i in "${!steps[@]}"; do
    type_keys "${steps[i]}"
    xdotool key Return
    await_picture "step$i"
  done
  usec t_end
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$inner_pid/status")
  type_keys "$quit"
  await_end "$torva_pid" "torva (under /usr/bin/time, after the session)"
  torva_pid="" inner_pid=""
  grep -q 'Exit status: 0' "$work/time-torva.txt" || fail "torva did not exit with status 0"
  check_files window-session
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time-torva.txt")
  echo
  echo "Peak memory over the whole session (65 elements: enter, calculate, report on screen, 5 files, quit)"
  echo "  torva           max RSS $rss kB (/usr/bin/time -v); VmHWM before Q E $hwm kB"
  echo "                  session typed line by line in $(ms $((t_end - t_start))) ms (${#steps[@]} lines, each awaited by screenshot)"
}

# 4. Peak memory of torva-headless over the same session, given whole on its
# standard input.
headless_memory_figure() {
  local rss wall
  mkdir -p "$work/headless-session"
  (cd "$work/headless-session" &&
    /usr/bin/time -v -o "$work/time-headless.txt" "$headless" <"$session_file" >/dev/null 2>"$work/headless.err")
  grep -qx 'end: quit' "$work/headless.err" || fail "torva-headless did not reach the quit screen"
  check_files headless-session
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time-headless.txt")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time-headless.txt")
  echo "  torva-headless  max RSS $rss kB (/usr/bin/time -v); ran in $wall"
  echo "  all five files written by both with the expected line counts"
}

# ---------------------------------------------------------------- run
# A private Xvfb (-displayfd picks a free display) whose screen file lies on
# tmpfs when there is one; no pointer is drawn into it.
fbdir=$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "$work")/torva-fb-XXXXXX")
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset -nocursor -fbdir "$fbdir" \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
poll 20 0.01 grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb did not report a display within 20 s"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY
screen_file="$fbdir/Xvfb_screen0"
[ -s "$screen_file" ] || fail "Xvfb keeps no screen file in $fbdir"

echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
startup_figure
idle_figure
torva_memory_figure
headless_memory_figure
