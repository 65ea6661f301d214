# Sourced by the scripts that drive the built application on a virtual X server (smoke-xvfb,
# measure-idle): starts it against the stand-in backend as `scripts/run --devbackend` does (with a
# throw-away profile, runtime folder and no session bus, so it never meets a real account, keychain or
# running instance) and signs in through the onboarding page with the keyboard.
#
# The caller sets `label` (the prefix of its messages) and `build_dir` (and, for an account that never
# finished onboarding on this computer, `xvfb_onboarded_before=0`), then calls, in order:
# xvfb_session_start, xvfb_session_sign_in. Afterwards: $DISPLAY, $window (the main window's id),
# $run_pid (scripts/run), $app_pid (the application), $work (a scratch folder, removed on exit) and
# $started_ns (the application's start, monotonic ns). xvfb_session_close closes the window as a window
# manager does and expects the application to quit with status 0. Exits 77 when Xvfb or xdotool is
# missing.

timeout_s="${QUILLSTEAD_SMOKE_TIMEOUT:-60}"

for tool in Xvfb xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "$label: skipped — $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
for binary in quillstead tools/devbackend/quillstead-devbackend; do
  [ -x "$build_dir/$binary" ] || { echo "$label: $build_dir/$binary is not built" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid="" run_pid="" app_pid=""
xvfb_session_finish() {
  # Only what this script started, by id.
  if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then
    pkill -TERM -P "$run_pid" 2>/dev/null || true
    kill "$run_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap xvfb_session_finish EXIT

fail() {
  echo "$label: FAILED — $*" >&2
  echo "---- application log ----" >&2
  cat "$work/app.log" >&2 || true
  exit 1
}

# Waits until the command succeeds, at most the time box.
wait_for() {
  local what="$1"
  shift
  for _ in $(seq 1 $((timeout_s * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    if [ -n "$run_pid" ] && ! kill -0 "$run_pid" 2>/dev/null; then fail "the application ended while waiting for $what"; fi
    sleep 0.1
  done
  fail "no $what after ${timeout_s} s"
}

monotonic_ns() {
  python3 -c 'import time; print(time.monotonic_ns())'
}

xvfb_session_start() {
  # A free display, chosen by the server itself.
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_for "display from Xvfb" test -s "$work/display"
  export DISPLAY=":$(head -n1 "$work/display")"

  mkdir -m 0700 "$work/runtime"
  # The stand-in's user finished onboarding on this device before: sign-in leads to the session (or,
  # with a permission missing, to the permissions page alone).
  mkdir -p "$work/profile/config/Quillstead"
  if [ "${xvfb_onboarded_before:-1}" -eq 1 ]; then
    printf '[General]\ndidCompleteOnboarding.dev-user-1=true\n' >"$work/profile/config/Quillstead/Quillstead.conf"
  fi
  export XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
  # The person's own cache, which a development run leaves alone (the smoke test looks).
  export XDG_CACHE_HOME="$work/own-cache"
  export QUILLSTEAD_DEV_PROFILE="$work/profile" QUILLSTEAD_SKIP_BUILD=1 BUILD_DIR="$build_dir"
  export QT_QPA_PLATFORM=xcb
  started_ns="$(monotonic_ns)"
  "$root/scripts/run" --devbackend >"$work/app.log" 2>&1 &
  run_pid=$!

  wait_for "top-level window" xdotool search --onlyvisible --name '^Ondi$'
  window="$(xdotool search --onlyvisible --name '^Ondi$' | head -n1)"
  app_pid="$(pgrep -P "$run_pid" -x quillstead | head -n1)"
  [ -n "$app_pid" ] || fail "no application process under scripts/run"
  echo "$label: window $window is up on $DISPLAY"
}

xvfb_session_sign_in() {
  wait_for "onboarding route" grep -q "start: signed out → onboarding" "$work/app.log"
  # The sign-in button has the keyboard first; once signed in with a permission missing, the permissions
  # page starts on its continue button: space presses it, and Escape then Tab go on to the next control
  # (closing what a press opened) where it was another.
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key space
  wait_for "sign-in through the development opener" grep -q "dev opener: signed in at the stand-in" "$work/app.log"
  idle() { grep -q "enterIdle: idle" "$work/app.log"; }
  for _ in $(seq 1 "$timeout_s"); do
    idle && break
    kill -0 "$run_pid" 2>/dev/null || fail "the application ended before the idle route"
    xdotool key space
    sleep 1
    idle && break
    xdotool key Escape Tab
  done
  idle || fail "no idle route after sign-in"
  echo "$label: signed in, onboarding finished, idle"
}

xvfb_session_close() {
  # WM_DELETE_WINDOW, what a window manager's close sends.
  python3 - "$window" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
  for _ in $(seq 1 $((timeout_s * 10))); do
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$run_pid" 2>/dev/null; then fail "the application did not quit after its window closed"; fi
  local status=0
  wait "$run_pid" || status=$?
  run_pid=""
  [ "$status" -eq 0 ] || fail "the application ended with status $status"
}
