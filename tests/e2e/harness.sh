# shellcheck shell=bash
# Shared steps for driving the real app: its own X server with a window manager, a private D-Bus
# session with an unlocked throwaway keyring, a temporary data directory, the app's output collected
# in a log, and one screenshot per step. Sourced by the main-path script; every failure ends the run
# at once with a message that says which step failed and where the evidence is.

# Seconds a step may wait for its screen: the sanitizer build starts slowly on a busy machine.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}
# A blinking text cursor changes a few hundred bytes of a frame; anything a step shows changes far more.
E2E_CHANGED_BYTES=1000
# A turning spinner changes about that many bytes between two frames, sometimes more; whatever else
# still moves on a screen, a sheet sliding or a scrim fading in, changes far more.
E2E_SPINNER_BYTES=4000
E2E_SCREEN_WIDTH=1400
E2E_SCREEN_HEIGHT=900

e2e_log() {
    printf '[%s] %s\n' "$(date +%T)" "$*" | tee -a "$E2E_OUT/e2e.log"
}

e2e_fail() {
    local findings
    e2e_log "FAIL: $*"
    findings=$(e2e_findings)
    [ -z "$findings" ] || e2e_log "The app reported:"$'\n'"$findings"
    e2e_log "Screenshots and logs: $E2E_OUT"
    exit 1
}

# Puts the run inside a D-Bus session of its own, so that tests running beside it can neither see
# nor change the app's keyring items. Call first, with the script's own arguments.
e2e_enter_private_session() {
    if [ -z "${E2E_IN_SESSION:-}" ]; then
        E2E_IN_SESSION=1 exec dbus-run-session -- "$0" "$@"
    fi
}

# e2e_begin OUTPUT_DIR: prepares the output directory, a throwaway home with an unlocked keyring,
# an X server and the window manager.
e2e_begin() {
    E2E_OUT=$1
    rm -rf "$E2E_OUT"
    mkdir -p "$E2E_OUT"
    E2E_TMP=$(mktemp -d)
    E2E_STEP=0
    E2E_FRAME=
    E2E_APP_PID=
    E2E_X_PID=
    E2E_WM_PID=
    trap e2e_cleanup EXIT

    XDG_RUNTIME_DIR=$E2E_TMP/runtime
    HOME=$E2E_TMP/home
    XDG_CONFIG_HOME=$HOME/.config
    XDG_DATA_HOME=$HOME/.local/share
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkdir "$HOME"
    export XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME
    echo -n "e2e-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null

    # Its own display, not the one the other tests share: the window manager would change how
    # their windows get focus.
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}x24" -nolisten tcp \
        3>"$E2E_TMP/display" 2>>"$E2E_OUT/xvfb.log" &
    E2E_X_PID=$!
    e2e_poll "the X server" test -s "$E2E_TMP/display"
    DISPLAY=:$(head -n1 "$E2E_TMP/display")
    export DISPLAY
    openbox --startup "touch $E2E_TMP/wm-ready" >>"$E2E_OUT/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    e2e_poll "the window manager" test -e "$E2E_TMP/wm-ready"
    # The pointer would light up whatever it rests on in the screenshots.
    xdotool mousemove 0 0
    e2e_log "X server $DISPLAY (pid $E2E_X_PID), openbox (pid $E2E_WM_PID), output in $E2E_OUT"
}

e2e_cleanup() {
    local pid
    for pid in "$E2E_APP_PID" "$E2E_WM_PID" "$E2E_X_PID"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$E2E_TMP"
}

# e2e_poll WHAT COMMAND...: waits until the command succeeds; fails after the time-out.
e2e_poll() {
    local what=$1 deadline=$((SECONDS + E2E_TIMEOUT))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$what did not come within ${E2E_TIMEOUT}s"
        sleep 0.2
    done
}

# The app's environment: a fresh SQLite store in a temporary data directory, no update check, the
# camera replaced by the image E2E_CAMERA_IMAGE names (if any), and every Qt message tagged with its
# type and category (Qt's own "default" included) so that the log can be judged.
e2e_app_command() {
    E2E_APP_COMMAND=(env QUILLBOX_DATA_DIR="$E2E_TMP/data" QUILLBOX_TEST_MODE=true QT_QPA_PLATFORM=xcb
        QUILLBOX_TEST_CAMERA_IMAGE="${E2E_CAMERA_IMAGE:-}"
        QT_MESSAGE_PATTERN='%{type}: %{category}: %{message}'
        ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
        UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" "$1")
}

# e2e_launch APP: starts the app in the background; its output goes to app.log.
e2e_launch() {
    mkdir -p "$E2E_TMP/data"
    e2e_app_command "$1"
    "${E2E_APP_COMMAND[@]}" >>"$E2E_OUT/app.log" 2>&1 &
    E2E_APP_PID=$!
    e2e_log "app started (pid $E2E_APP_PID)"
}

# e2e_launch_again: a second launch, which must hand over to the running app and end by itself.
e2e_launch_again() {
    local status=0
    e2e_log "second launch"
    timeout "$E2E_TIMEOUT" "${E2E_APP_COMMAND[@]}" >>"$E2E_OUT/app.log" 2>&1 || status=$?
    [ $status -eq 0 ] || e2e_fail "the second launch ended with status $status instead of handing over"
}

e2e_app_alive() {
    local status=0
    kill -0 "$E2E_APP_PID" 2>/dev/null && return
    wait "$E2E_APP_PID" || status=$?
    E2E_APP_PID=
    e2e_fail "the app ended by itself with status $status (see app.log)"
}

e2e_window() {
    xdotool search --onlyvisible --class '^quillbox$' 2>/dev/null | head -n1
}

e2e_window_shown() {
    e2e_app_alive
    [ -n "$(e2e_window)" ]
}

e2e_window_hidden() {
    e2e_app_alive
    [ -z "$(e2e_window)" ]
}

e2e_wait_window_shown() {
    local geometry
    e2e_poll "the app's window" e2e_window_shown
    E2E_WINDOW=$(e2e_window)
    geometry=$(xwininfo -id "$E2E_WINDOW")
    E2E_WINDOW_X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
    E2E_WINDOW_Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
    E2E_WINDOW_WIDTH=$(sed -n 's/.*Width: *//p' <<<"$geometry")
}

e2e_wait_window_hidden() {
    e2e_poll "hiding the window" e2e_window_hidden
}

# e2e_frame FILE: the whole screen as raw RGB, cheap to take and to compare. The test build's own
# grabber takes it (tests/e2e/frame_grab.cpp, named by E2E_FRAME_GRAB, which ctest sets).
e2e_frame() {
    "$E2E_FRAME_GRAB" "$1" 2>>"$E2E_OUT/frames.log" || e2e_fail "no screenshot could be taken"
}

# e2e_changed A B [BYTES]: whether two frames differ in BYTES bytes or more; by default, in more than
# a blinking text cursor changes.
e2e_changed() {
    local bytes=${3:-$E2E_CHANGED_BYTES}
    ! cmp -s "$1" "$2" && [ "$(cmp -l "$1" "$2" | head -n "$bytes" | wc -l)" -ge "$bytes" ]
}

# e2e_screen NAME [SPINNING]: waits until the screen has moved away from the previous step's and has
# settled (no animation still running), then keeps it as the step's screenshot; E2E_FRAME names its
# frame. A screen that never comes fails the run, with what was shown last saved under the step's
# name. SPINNING says the screen waits behind a spinner, which turns for as long as it is shown: the
# screen has settled when nothing more than the spinner moves.
e2e_screen() {
    local name=$1 deadline=$((SECONDS + E2E_TIMEOUT)) shot frame before=$E2E_TMP/before.rgb
    local still_bytes=$E2E_CHANGED_BYTES
    [ -z "${2:-}" ] || still_bytes=$E2E_SPINNER_BYTES
    E2E_STEP=$((E2E_STEP + 1))
    shot=$E2E_OUT/$(printf '%02d' "$E2E_STEP")-$name.png
    frame=$E2E_TMP/$E2E_STEP.rgb
    e2e_frame "$before"
    while true; do
        e2e_app_alive
        sleep 0.3
        e2e_frame "$frame"
        if [ -z "$E2E_FRAME" ] || e2e_changed "$E2E_FRAME" "$frame"; then
            e2e_changed "$before" "$frame" "$still_bytes" || break
        fi
        if [ $SECONDS -ge $deadline ]; then
            "$E2E_FRAME_GRAB" "$shot" 2>>"$E2E_OUT/frames.log"
            e2e_fail "step '$name' never showed its screen (last seen: $shot)"
        fi
        cp "$frame" "$before"
    done
    "$E2E_FRAME_GRAB" "$shot" 2>>"$E2E_OUT/frames.log"
    E2E_FRAME=$frame
    e2e_log "step $E2E_STEP: $name ($(basename "$shot"))"
}

# e2e_pixel X Y: the colour ("red green blue") at a point of the app's window in the last step's frame.
e2e_pixel() {
    local offset=$((((E2E_WINDOW_Y + $2) * E2E_SCREEN_WIDTH + E2E_WINDOW_X + $1) * 3))
    od -An -tu1 -j "$offset" -N3 "$E2E_FRAME" | xargs
}

# e2e_darkest X Y WIDTH HEIGHT: the darkest grey (0 black to 255 white) within that part of the app's
# window in the last step's frame; text shows as a dark value on a light background.
e2e_darkest() {
    convert -size "${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}" -depth 8 "rgb:$E2E_FRAME" \
        -crop "$3x$4+$((E2E_WINDOW_X + $1))+$((E2E_WINDOW_Y + $2))" -colorspace Gray \
        -format '%[fx:int(255*minima)]' info: 2>>"$E2E_OUT/frames.log" || e2e_fail "the frame could not be read"
}

# The sidebar's items in the order the keyboard reaches them; the vault tab is shown first.
E2E_TABS=(vault generator security authenticator sync settings)

# e2e_expect_tab NAME [rtl]: the main window shows that tab. The sidebar marks it: the background of its
# item stands out from the white of the others. Items are 44 pixels high and 4 apart, the first one
# 93 pixels from the window's top; the probe sits in their leading padding, which a right-to-left
# language puts at the window's right edge. A busy app can look settled while it still works
# through queued keys, so the mark is read again from fresh frames until it shows or the step's
# time runs out.
e2e_expect_tab() {
    local index x=18 marked deadline=$((SECONDS + E2E_TIMEOUT))
    [ "${2:-}" = rtl ] && x=$((E2E_WINDOW_WIDTH - 19))
    while true; do
        marked=()
        for index in "${!E2E_TABS[@]}"; do
            [ "$(e2e_pixel "$x" $((115 + 48 * index)))" = "255 255 255" ] || marked+=("${E2E_TABS[index]}")
        done
        [ "${marked[*]}" = "$1" ] && return
        [ $SECONDS -lt $deadline ] || e2e_fail "expected the $1 tab; the sidebar marks: ${marked[*]:-nothing}"
        sleep 0.3
        e2e_app_alive
        e2e_frame "$E2E_FRAME"
    done
}

# e2e_expect FAILURE CHECK...: the check holds on a fresh frame within the step's time. A busy app can
# look settled while it still works through queued keys.
e2e_expect() {
    local failure=$1 deadline=$((SECONDS + E2E_TIMEOUT))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$failure"
        sleep 0.3
        e2e_app_alive
        e2e_frame "$E2E_FRAME"
    done
}

# e2e_keys KEY...: presses keys in the app's window, which is brought to the front first.
e2e_keys() {
    timeout "$E2E_TIMEOUT" xdotool windowactivate --sync "$E2E_WINDOW" key --delay 60 "$@" \
        2>>"$E2E_OUT/xdotool.log" || e2e_fail "xdotool could not press: $*"
}

# e2e_type TEXT: types the text in the app's window, which is brought to the front first.
e2e_type() {
    timeout "$E2E_TIMEOUT" xdotool windowactivate --sync "$E2E_WINDOW" type --delay 60 "$1" \
        2>>"$E2E_OUT/xdotool.log" || e2e_fail "xdotool could not type: $1"
}

# e2e_end: SIGTERM ends the app; then the app's log is judged.
e2e_end() {
    local status=0
    e2e_app_alive
    kill -TERM "$E2E_APP_PID"
    wait "$E2E_APP_PID" || status=$?
    E2E_APP_PID=
    e2e_log "app ended with status $status"
    # 143 is the shell's code for a process ended by SIGTERM; any other signal is a crash.
    [ $status -eq 0 ] || [ $status -eq 143 ] || e2e_fail "the app ended with status $status after SIGTERM"
    [ -z "$(e2e_findings)" ] || e2e_fail "the app reported problems"
}

# The sanitizer reports, the Qt warnings, criticals and fatal messages, every message on Qt's
# default category (the app's own lines each belong to a category of their own, which a user who
# starts it from a terminal does not see unless asked for), and the GLib warnings and criticals
# (the keyring library's) in the app's output.
e2e_findings() {
    grep -nE '^(warning|critical|fatal): |^[a-z]+: default: |-(WARNING|CRITICAL) \*\*|Sanitizer|runtime error:' \
        "$E2E_OUT/app.log" 2>/dev/null || true
}
