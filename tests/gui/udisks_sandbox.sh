#!/usr/bin/env bash
# A private system bus with udisks2 on it, for the test of opening devices through udisks2:
# dbus-daemon with a system-type configuration, polkitd mocked by python3-dbusmock (the test
# decides what it allows), udevd when none runs, a read-only loop device over a copy of IMAGE,
# and udisksd. Needs root.
#   udisks_sandbox.sh start DIR IMAGE   prints BUS=<address> and LOOP=<device>
#   udisks_sandbox.sh allow DIR yes|no  lets polkit allow or refuse every action
#   udisks_sandbox.sh stop DIR          ends what start started
set -euo pipefail
command=$1
dir=$2

started() { echo "$1" >> "$dir/pids"; }

case $command in
start)
  image=$3
  mkdir -p "$dir"
  : > "$dir/pids"
  socket=$dir/system_bus_socket
  cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
  </policy>
  <policy user="root">
    <allow own="*"/>
    <allow send_type="method_call"/>
  </policy>
  <includedir>/usr/share/dbus-1/system.d</includedir>
</busconfig>
CONF
  dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid > "$dir/bus.pid"
  started "$(cat "$dir/bus.pid")"
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$socket
  /usr/bin/python3 -m dbusmock --system --template polkitd > "$dir/polkitd.log" 2>&1 &
  started $!
  if ! pgrep -x systemd-udevd > /dev/null; then
    /lib/systemd/systemd-udevd > "$dir/udevd.log" 2>&1 &
    started $!
    for _ in $(seq 100); do udevadm control --ping > /dev/null 2>&1 && break; sleep 0.1; done
  fi
  gzip -dc -f < "$image" > "$dir/disk.img" 2>/dev/null || cp "$image" "$dir/disk.img"
  loop=$(losetup --find --show --read-only "$dir/disk.img")
  echo "$loop" > "$dir/loop"
  udevadm trigger --action=add --sysname-match="$(basename "$loop")"
  udevadm settle -t 10
  /usr/libexec/udisks2/udisksd > "$dir/udisksd.log" 2>&1 &
  started $!
  for _ in $(seq 100); do
    if gdbus call --system --dest org.freedesktop.UDisks2 --object-path /org/freedesktop/UDisks2/Manager \
        --method org.freedesktop.UDisks2.Manager.ResolveDevice "{'path': <'$loop'>}" "{}" 2>/dev/null |
        grep -q block_devices; then
      echo "BUS=$DBUS_SYSTEM_BUS_ADDRESS"
      echo "LOOP=$loop"
      exit 0
    fi
    sleep 0.1
  done
  echo "udisksd did not come up; its log:" >&2
  cat "$dir/udisksd.log" >&2
  exit 1
  ;;
allow)
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$dir/system_bus_socket
  value=false
  [[ $3 == yes ]] && value=true
  dbus-send --system --print-reply --dest=org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority \
    org.freedesktop.DBus.Mock.AllowUnknown "boolean:$value" > /dev/null
  ;;
stop)
  if [[ -f $dir/pids ]]; then
    tac "$dir/pids" | while read -r pid; do kill "$pid" 2>/dev/null || true; done
    sleep 0.3
  fi
  if [[ -f $dir/loop ]]; then losetup -d "$(cat "$dir/loop")" 2>/dev/null || true; fi
  ;;
esac
