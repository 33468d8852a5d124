#!/usr/bin/env bash
# Runs the text-mode demo in a real terminal (a detached tmux session of its
# own, without the user's tmux configuration), presses keys and checks what
# the terminal shows: the framed windows, the key read after F1, and the
# terminal back to normal once the demo has ended.
set -u
demo="$1"
socket="zelca-textmode-$$-$RANDOM"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
sockets=("$socket")
cleanup() { for s in "${sockets[@]}"; do tmux -L "$s" kill-server >/dev/null 2>&1 || true; done; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- pane:" >&2
  tmx capture-pane -p >&2 || true
  exit 1
}

# Polls the pane until it shows the text (grep -F), for up to 5 seconds.
wait_for() {
  local text="$1" flags="${2:-}"
  for _ in $(seq 1 100); do
    if tmx capture-pane -p $flags 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  return 1
}

tmx new-session -d -x 100 -y 30 "env COLORTERM=truecolor sh -c '\"$demo\"; echo demo-exit=\$?; sleep 30'" ||
  fail "tmux could not start"

wait_for "Text screen services" || fail "the first window did not appear"
pane="$(tmx capture-pane -p)"
grep -qF "╔" <<<"$pane" || fail "no double-frame corner"
grep -qF "╝" <<<"$pane" || fail "no bottom-right corner"
grep -qF "δ φ ░▒▓█" <<<"$pane" || fail "code page 437 characters are not shown as Unicode"
[ "$(tmx display -p '#{alternate_on}')" = 1 ] || fail "the demo does not use the alternate screen"
[ "$(tmx display -p '#{cursor_flag}')" = 0 ] || fail "the text cursor is not hidden"

# The title is white (register 15: 63) on blue (register 1: 1), in 24-bit colour.
line="$(tmx capture-pane -p -e | grep -F 'Text screen services')"
grep -qF $'\e[38;2;255;255;255m Text screen services' <<<"$line" || fail "the title is not white"
grep -qF $'48;2;0;0;170m' <<<"$line" || fail "the window is not blue"

tmx send-keys F1
wait_for "key 59 extended" || fail "F1 was not read as an extended key 59"
tmx send-keys a
wait_for "key 97 plain" || fail "a was not read as key 97"
tmx send-keys Up
wait_for "key 72 extended" || fail "Up was not read as an extended key 72"
tmx send-keys Left
wait_for "key 75 extended" || fail "Left was not read as an extended key 75"

# c shows the text cursor, and c again hides it.
tmx send-keys c
wait_for "key 99 plain" || fail "c was not read"
[ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "CURSORE_ON did not show the cursor"
tmx send-keys c
sleep 0.2
[ "$(tmx display -p '#{cursor_flag}')" = 0 ] || fail "CURSORE_OFF did not hide the cursor again"

# s scrolls rows 1 to 23 up by one: the title moves from row 3 to row 2.
tmx send-keys s
for _ in $(seq 1 100); do
  [ "$(tmx capture-pane -p | sed -n 2p | grep -c 'Text screen services')" = 1 ] && break
  sleep 0.05
done
tmx capture-pane -p | sed -n 2p | grep -qF "Text screen services" || fail "s did not scroll up"

tmx send-keys q
wait_for "demo-exit=0" || fail "q did not end the demo"
pane="$(tmx capture-pane -p)"
grep -qF "int1_3-demo: bye" <<<"$pane" || fail "no farewell line"
grep -qF "╔" <<<"$pane" && fail "the text screen is still shown after the end"
[ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
[ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "the cursor was not shown again"
tmx send-keys "typed-after-the-end"
wait_for "typed-after-the-end" || fail "the terminal does not echo again"
tmx kill-server
socket="$socket-esc"
sockets+=("$socket")

# Escape ends the demo as q does.
tmx new-session -d -x 100 -y 30 "sh -c '\"$demo\"; echo demo-exit=\$?; sleep 30'" ||
  fail "tmux could not start again"
wait_for "Text screen services" || fail "the demo did not start again"
tmx send-keys Escape
wait_for "demo-exit=0" || fail "Escape did not end the demo"
[ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "after Escape the alternate screen is still on"
[ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "after Escape the cursor is hidden"
tmx kill-server
socket="$socket-int"
sockets+=("$socket")

# Ctrl+C while the demo waits for a key: the signal ends it, and the terminal
# is put back all the same. (The shell around it catches SIGINT, so it lives
# on to report the demo's end; its children still get the default action.)
# A key read first, so the demo is surely in its key wait (not in its start
# beep) when Ctrl+C comes.
tmx new-session -d -x 100 -y 30 "sh -c 'trap : INT; \"$demo\"; echo demo-exit=\$?; sleep 30'" ||
  fail "tmux could not start a third time"
wait_for "Text screen services" || fail "the demo did not start a third time"
tmx send-keys b
wait_for "key 98 plain" || fail "b was not read as key 98"
sleep 0.3
tmx send-keys C-c
wait_for "demo-exit=130" || fail "Ctrl+C did not end the demo"
[ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "after Ctrl+C the alternate screen is still on"
[ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "after Ctrl+C the cursor is hidden"
tmx send-keys "typed-after-ctrl-c"
wait_for "typed-after-ctrl-c" || fail "after Ctrl+C the terminal does not echo"
echo "PASS"
