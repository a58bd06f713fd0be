#!/usr/bin/env bash
# A private session bus for tests, with a GNOME Keyring on it unless asked otherwise.
#   secret-service.sh start DIR [--no-keyring] [--silent-prompter] [--message-limit=BYTES]
#   secret-service.sh lock DIR      locks the keyring's default collection
#   secret-service.sh answers DIR   succeeds while the keyring holds its name on the bus
#   secret-service.sh end-prompts DIR   ends the silent prompter: open prompts count as declined
#   secret-service.sh stop DIR
# "start" returns once the bus (and the keyring) answer; DIR/address then holds the bus
# address. Nothing of the user's own session is used: the bus has its own configuration and
# no system service files, the keyring keeps its files in DIR and sees no display, and its
# login collection is the default one, unlocked with the password in DIR/password.
# --silent-prompter makes an unlock prompt wait for an answer that never comes, as when a
# person leaves the keyring's password dialog open. --message-limit makes the bus refuse
# larger messages, so a keyring that takes small secrets fails on a big one.
set -euo pipefail

command=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# Gone, or ended and waiting for its parent to collect it.
gone () {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 0
    [ -z "$state" ] || [ "$state" = Z ]
}

stop () {
    local pid tries
    for file in "$dir/prompter.pid" "$dir/keyring.pid" "$dir/bus.pid"; do
        [ -s "$file" ] || continue
        pid=$(cat "$file")
        kill "$pid" 2>/dev/null || true
        # The daemons are not our children, so their end cannot be waited for; look until
        # they are gone, so that none outlives the test.
        for tries in $(seq 500); do
            gone "$pid" && break
            sleep 0.02
        done
        gone "$pid" || kill -9 "$pid" 2>/dev/null || true
        rm -f "$file"
    done
}

if [ "$command" = stop ]; then
    stop
    exit 0
fi

if [ "$command" = lock ]; then
    # As a screen lock or the keyring's own timeout does; locking asks nobody.
    gdbus call --address "$(cat "$dir/address")" --dest org.freedesktop.secrets \
        --object-path /org/freedesktop/secrets --method org.freedesktop.Secret.Service.Lock \
        "['/org/freedesktop/secrets/aliases/default']" > /dev/null
    exit 0
fi

if [ "$command" = end-prompts ]; then
    rm -f "$dir/services/org.gnome.keyring.SystemPrompter.service"
    if [ -s "$dir/prompter.pid" ]; then
        kill "$(cat "$dir/prompter.pid")" 2>/dev/null || true
        rm -f "$dir/prompter.pid"
    fi
    exit 0
fi

if [ "$command" = answers ]; then
    owned=$(gdbus call --address "$(cat "$dir/address")" --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets)
    [ "$owned" = "(true,)" ]
    exit
fi

keyring=yes
prompter=none
limit=1000000000
for option in "${@:3}"; do
    case $option in
        --no-keyring) keyring=no ;;
        --silent-prompter) prompter=silent ;;
        --message-limit=*) limit=${option#--message-limit=} ;;
        *) echo "unknown option $option" >&2; exit 2 ;;
    esac
done

address="unix:path=$dir/bus"
mkdir -p "$dir/services" "$dir/home" "$dir/data" "$dir/config" "$dir/run"
chmod 700 "$dir/run"

start_timeout=25000
if [ "$prompter" = silent ]; then
    # Started when the keyring asks for its prompter; it never takes the prompter's name and
    # ends when the bus goes away. The bus waits for it far longer than any test runs.
    start_timeout=3600000
    cat > "$dir/prompter.sh" <<PROMPTER
echo \$\$ > "$dir/prompter.pid"
exec gdbus monitor --address "$address" --dest org.freedesktop.DBus > /dev/null
PROMPTER
    cat > "$dir/services/org.gnome.keyring.SystemPrompter.service" <<SERVICE
[D-BUS Service]
Name=org.gnome.keyring.SystemPrompter
Exec=/bin/sh $dir/prompter.sh
SERVICE
fi

cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$address</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$dir/services</servicedir>
  <limit name="max_message_size">$limit</limit>
  <limit name="service_start_timeout">$start_timeout</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
trap 'stop' ERR

# With --fork the daemon answers on its socket before the pid is printed.
dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid=1 --nosyslog > "$dir/bus.pid"

if [ "$keyring" = yes ]; then
    printf '%s' "velm-test-password" > "$dir/password"
    env -u DISPLAY -u WAYLAND_DISPLAY \
        DBUS_SESSION_BUS_ADDRESS="$address" HOME="$dir/home" XDG_DATA_HOME="$dir/data" \
        XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" \
        gnome-keyring-daemon --foreground --unlock --components=secrets \
        < "$dir/password" > "$dir/keyring.log" 2>&1 &
    echo $! > "$dir/keyring.pid"
    gdbus wait --address "$address" --timeout 30 org.freedesktop.secrets
fi

printf '%s' "$address" > "$dir/address"
