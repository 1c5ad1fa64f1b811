#!/usr/bin/env bash
# Resident memory and idle CPU of the real client, browser processes included, logged in to a local
# chatsim whose demo site holds a still crowd of visitors, some of them chatting with the operator.
# Run by hand (needs Xvfb and xdotool; installs them when missing):
#   bench/idle_client.sh [--build DIR] [--visitors N] [--chats M] [--settle S] [--idle S] [--screenshot FILE]
#                        [--pages 0|1] [--chromium-flags FLAGS]
# --pages 1 opens the ten management pages of the navigation bar before the idle window;
# --chromium-flags is handed to the client's browser engine (QTWEBENGINE_CHROMIUM_FLAGS).
# Targets: under 250 MB resident in all (400 MB with the ten pages), under 0.5 % of one core while idle.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build="$root/build" visitors=1000 chats=20 settle="" idle=30 screenshot=/tmp/idle_client.png pages=0 flags=""
while (($#)); do
    case "$1" in
    --build) build=$(realpath -m "$2") ;;
    --visitors) visitors=$2 ;;
    --chats) chats=$2 ;;
    --settle) settle=$2 ;;
    --idle) idle=$2 ;;
    --screenshot) screenshot=$2 ;;
    --pages) pages=$2 ;;
    --chromium-flags) flags=$2 ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
    shift 2
done
readonly kCpuTargetPercent=0.5
kMemoryTargetMb=250
((pages)) && kMemoryTargetMb=400
readonly kMemoryTargetMb
# The receiving thread hands a long reply over with a one-second pause after every ten messages, so
# the crowd (two messages per visitor, three more per chat) takes that long to reach the window; the
# default settle time waits for it, with a margin.
readonly kMessagesPerPausedSecond=10 kSettleMarginSeconds=30
[ -n "$settle" ] || settle=$(((2 * visitors + 3 * chats) / kMessagesPerPausedSecond + kSettleMarginSeconds))
# Settled: the client's CPU over kWindow seconds is under kQuietPercent, or within a quarter of the
# window before (busy for good); at most kSettleMore seconds after the settle time.
readonly kQuietPercent=2 kWindow=5 kSettleMore=120

"$root/scripts/setup"
for tool in xvfb-run:xvfb xdotool:xdotool; do
    command -v "${tool%%:*}" >/dev/null && continue
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${tool##*:}"
done
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorlex chatsim

work=$(mktemp -d /tmp/idle_client.XXXXXX)
home="$work/home"
mkdir -p "$home/data/chat"
cp -r "$root/resources/Language" "$home/"

sim="" xvfb="" xserver="" client=""
tree=() # every process of the client seen so far
cleanup() {
    local pid
    for pid in $client "${tree[@]}" $xvfb $xserver $sim; do
        kill "$pid" 2>/dev/null || true
    done
    sleep 1
    for pid in $client "${tree[@]}" $xvfb $xserver $sim; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

"$build/tools/chatsim/chatsim" --port 0 --company 1000 --operator demo --password demo --demo 1 \
    --demo-visitors "$visitors" --demo-chats "$chats" >"$work/chatsim.out" 2>&1 &
sim=$!
url=""
for _ in $(seq 50); do
    url=$(head -n 1 "$work/chatsim.out" 2>/dev/null || true)
    [[ "$url" == http://* ]] && break
    sleep 0.1
done
[[ "$url" == http://* ]] || { echo "chatsim did not start:" >&2; cat "$work/chatsim.out" >&2; exit 1; }

cat >"$home/Config.ini" <<INI
[Server]
QuorlexUrlsCount=1
QuorlexUrls.0=$url
CurQuorlexUrlIndex=0
CenterQuorlexUrl=$url
INI

# The shell inside xvfb-run tells its display and X authority file and becomes the client, so its PID is the client's.
QUORLEX_HOME="$home" QTWEBENGINE_CHROMIUM_FLAGS="$flags" xvfb-run -a -s "-screen 0 1366x768x24" \
    bash -c 'echo "$DISPLAY $$ $XAUTHORITY" >"$1"; exec "$2"' _ "$work/display" "$build/quorlex" >"$work/client.out" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/client.out" >&2; exit 1; }
read -r display client auth <"$work/display"
export DISPLAY=$display XAUTHORITY=$auth
xserver=$(pgrep -P "$xvfb" -x Xvfb || true)

# The login dialog is the client's first visible window.
dialog=""
for _ in $(seq 60); do
    dialog=$(xdotool search --onlyvisible --pid "$client" 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && break
    sleep 0.5
done
[ -n "$dialog" ] || { echo "no login dialog:" >&2; cat "$work/client.out" >&2; exit 1; }
sleep 2
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool type 1000; xdotool key Tab; xdotool type demo; xdotool key Tab; xdotool type demo; xdotool key Return

# The client and all its descendants (the browser's processes), by parent PID.
descendants() {
    local -A parent=()
    local stat pid ppid rest
    for stat in /proc/[0-9]*/stat; do
        read -r rest 2>/dev/null <"$stat" || continue
        pid=${rest%% *}
        rest=${rest##*) }
        read -r _ ppid _ <<<"$rest"
        parent[$pid]=$ppid
    done
    local found=("$1") i=0
    while ((i < ${#found[@]})); do
        for pid in "${!parent[@]}"; do
            [ "${parent[$pid]}" = "${found[$i]}" ] && found+=("$pid")
        done
        ((++i))
    done
    echo "${found[@]}"
}
# utime+stime in clock ticks, 0 for a process gone.
ticks() {
    local rest
    read -r rest 2>/dev/null <"/proc/$1/stat" || { echo 0; return; }
    rest=${rest##*) }
    read -r -a f <<<"$rest"
    echo $((f[11] + f[12]))
}
total_ticks() {
    local sum=0 pid
    for pid in "$@"; do sum=$((sum + $(ticks "$pid"))); done
    echo $sum
}
remember_tree() {
    local pid
    for pid in $(descendants "$client"); do
        [[ " ${tree[*]} " == *" $pid "* ]] || tree+=("$pid")
    done
}
hz=$(getconf CLK_TCK)
# Wake-ups of the client's main thread, where its timers and painting run (voluntary context
# switches): unlike CPU time, a loaded machine hardly changes how often it wakes.
wakeups() {
    awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "/proc/$client/status" 2>/dev/null || echo 0
}

echo "chatsim $url with $visitors visitors, $chats chats; client PID $client on $DISPLAY"
sleep "$settle"
remember_tree
# The navigation bar at the top left of the window: the chat panel, open under the settings panel's
# caption, with its four page items after the two chat lists; then the settings panel and its six.
readonly kItemX=40 kItemStep=15 kChatFirstPageY=140 kSettingsCaptionY=57 kSettingsFirstItemY=82
readonly kPageLoadSeconds=3
open_page() {
    xdotool mousemove "$kItemX" "$1" click 1
    sleep "$kPageLoadSeconds"
}
if ((pages)); then
    echo "opening the ten management pages ..."
    for i in 0 1 2 3; do open_page $((kChatFirstPageY + i * kItemStep)); done
    open_page "$kSettingsCaptionY"
    for i in 0 1 2 3 4 5; do open_page $((kSettingsFirstItemY + i * kItemStep)); done
    remember_tree
fi
# The first poll brings the whole crowd at once.
settled="" previous=-1
for _ in $(seq $((kSettleMore / kWindow))); do
    kill -0 "$client" 2>/dev/null || { echo "the client has exited:" >&2; cat "$work/client.out" >&2; exit 1; }
    before=$(total_ticks $(descendants "$client"))
    sleep "$kWindow"
    after=$(total_ticks $(descendants "$client"))
    remember_tree
    used=$((after - before))
    awk -v t="$used" -v hz="$hz" -v w="$kWindow" 'BEGIN { printf "settling: %.1f %% of one core over %d s\n", 100 * t / hz / w, w }'
    if ((100 * used < kQuietPercent * kWindow * hz || (4 * used <= 5 * previous && 4 * previous <= 5 * used))); then
        settled=1
        break
    fi
    previous=$used
done
[ -n "$settled" ] || echo "warning: the client was still settling after $((settle + kSettleMore)) s" >&2
if command -v import >/dev/null; then
    import -window root "$screenshot" && echo "screenshot: $screenshot"
fi

# The idle window: CPU ticks of every process of the client at both ends.
pids=($(descendants "$client"))
declare -A start=()
for pid in "${pids[@]}"; do start[$pid]=$(ticks "$pid"); done
xstart=$([ -n "$xserver" ] && ticks "$xserver" || echo 0)
wakestart=$(wakeups)
echo "idle for $idle s ..."
sleep "$idle"
woken=$(($(wakeups) - wakestart))
pids=($(descendants "$client"))
remember_tree

# A renderer is forked by a zygote and keeps the zygote's command line.
kind() {
    local cmd parent
    cmd=$(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null || true)
    parent=$(awk '{ sub(/.*\) /, ""); print $2 }' "/proc/$1/stat" 2>/dev/null || true)
    case "$cmd" in
    *--type=renderer*) echo renderer ;;
    *--type=gpu-process*) echo gpu ;;
    *--type=zygote*) [ "$parent" = "$client" ] && echo zygote || echo renderer ;;
    *--utility-sub-type=network*) echo network ;;
    *--type=utility*) echo utility ;;
    *) [ "$1" = "$client" ] && echo client || basename "${cmd%% *}" ;;
    esac
}
kb() { awk -v k="$2:" '$1 == k { print $2; exit }' "$1" 2>/dev/null || echo 0; }

printf '%-8s %-10s %9s %9s %9s\n' PID kind RSS_MB PSS_MB CPU_%
rss_sum=0 pss_sum=0 tick_sum=0
for pid in "${pids[@]}"; do
    rss=$(kb "/proc/$pid/status" VmRSS)
    pss=$(kb "/proc/$pid/smaps_rollup" Pss)
    used=$(($(ticks "$pid") - ${start[$pid]:-0}))
    rss_sum=$((rss_sum + ${rss:-0})) pss_sum=$((pss_sum + ${pss:-0})) tick_sum=$((tick_sum + used))
    awk -v p="$pid" -v k="$(kind "$pid")" -v r="${rss:-0}" -v s="${pss:-0}" -v t="$used" -v hz="$hz" -v w="$idle" \
        'BEGIN { printf "%-8s %-10s %9.1f %9.1f %9.2f\n", p, k, r / 1024, s / 1024, 100 * t / hz / w }'
done
# Processes that ended during the window are missing from the sum (their ticks went to the parent's cutime).
awk -v r="$rss_sum" -v s="$pss_sum" -v t="$tick_sum" -v hz="$hz" -v w="$idle" -v n="${#pids[@]}" \
    -v mt="$kMemoryTargetMb" -v ct="$kCpuTargetPercent" 'BEGIN {
        cpu = 100 * t / hz / w
        printf "%-8s %-10s %9.1f %9.1f %9.2f\n", "total", n " procs", r / 1024, s / 1024, cpu
        printf "memory (PSS): %.1f MB, target < %d MB: %s\n", s / 1024, mt, s / 1024 < mt ? "met" : "MISSED"
        printf "memory (RSS sum, shared pages counted per process): %.1f MB\n", r / 1024
        printf "idle CPU: %.2f %% of one core over %d s, target < %.1f %%: %s\n", cpu, w, ct, cpu < ct ? "met" : "MISSED"
    }'
awk -v n="$woken" -v w="$idle" 'BEGIN { printf "client main-thread wake-ups: %.1f a second over %d s\n", n / w, w }'
echo "load while measuring: $(cut -d ' ' -f 1-3 /proc/loadavg)"
if [ -n "$xserver" ]; then
    awk -v t="$(($(ticks "$xserver") - xstart))" -v hz="$hz" -v w="$idle" \
        'BEGIN { printf "(not counted: the X server used %.2f %% of one core)\n", 100 * t / hz / w }'
fi
