#!/bin/sh
# A CUPS scheduler for the printer tests.
#
#   tools/ci-cups.sh start   make sure cupsd runs, with a PDF printer (cups-pdf)
#                            as the default destination and a queue that
#                            refuses every job (TorvaRefuses)
#   tools/ci-cups.sh stop    stop the scheduler if "start" started it
#
# The PDF files land in $TORVA_CUPS_PDF_DIR (default /var/tmp/torva-cups-pdf);
# the tests read them from there. Needs root (lpadmin, /etc/cups) and Debian's
# cups, printer-driver-cups-pdf and poppler-utils.
set -eu

OUT_DIR=${TORVA_CUPS_PDF_DIR:-/var/tmp/torva-cups-pdf}
STATE_DIR=/var/tmp/torva-cups
PID_FILE=$STATE_DIR/cupsd.pid
DEADLINE_S=20

running() {
    [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]
}

# Polls `check` every 0.05 s until it succeeds or the deadline passes.
wait_for() {
    what=$1
    shift
    i=0
    while ! "$@"; do
        i=$((i + 1))
        if [ "$i" -gt $((DEADLINE_S * 20)) ]; then
            echo "ci-cups: $what after ${DEADLINE_S} s" >&2
            exit 1
        fi
        sleep 0.05
    done
}

start() {
    mkdir -p "$STATE_DIR" /run/cups
    if ! running; then
        # In the foreground of its own session, so the scheduler keeps no
        # terminal or pipe of the caller open.
        setsid cupsd -f </dev/null >>"$STATE_DIR/cupsd.log" 2>&1 &
        echo $! >"$PID_FILE"
        wait_for "the scheduler does not answer" running
    fi

    mkdir -p "$OUT_DIR"
    chmod 1777 "$OUT_DIR"
    # With the URI cups-pdf:/PDF the backend reads cups-pdf-PDF.conf.
    printf 'Out %s\n' "$OUT_DIR" >/etc/cups/cups-pdf-PDF.conf
    # The pdftocairo renderer gives PDF files whose text can be extracted.
    lpadmin -p PDF -E -v cups-pdf:/PDF -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
        -o pdftops-renderer-default=pdftocairo 2>/dev/null
    lpadmin -d PDF
    lpadmin -p TorvaRefuses -E -v file:/dev/null
    cupsreject -r "closed for the printer tests" TorvaRefuses

    [ "$(lpstat -d)" = "system default destination: PDF" ] ||
        { echo "ci-cups: PDF is not the default destination" >&2; exit 1; }
    lpstat -a PDF | grep -q "accepting requests" ||
        { echo "ci-cups: PDF does not accept jobs" >&2; exit 1; }
    echo "ci-cups: scheduler running, default destination PDF, files in $OUT_DIR"
}

stop() {
    [ -f "$PID_FILE" ] || return 0
    pid=$(cat "$PID_FILE")
    rm -f "$PID_FILE"
    kill "$pid" 2>/dev/null || return 0
    wait_for "the scheduler does not stop" sh -c "! kill -0 $pid 2>/dev/null"
}

case ${1:-} in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
