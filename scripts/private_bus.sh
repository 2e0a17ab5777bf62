# SPDX-License-Identifier: MIT
# Sourced by the scripts that start the editor outside the test harness.
# start_private_bus DIR: starts a session bus that listens in DIR and activates no
# service, so that the toolkit neither autolaunches a bus (which writes into the home
# folder and stays running) nor starts an accessibility bus. Sets bus_pid and
# DBUS_SESSION_BUS_ADDRESS (not exported); returns 1, with the bus's log on standard
# error, when it did not report its address within 5 s.
start_private_bus() {
  local dir=$1
  cat > "$dir/bus.conf" <<END
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
END
  dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile --print-address=4 4>"$dir/bus" 2>"$dir/bus.log" &
  bus_pid=$!
  for _ in $(seq 100); do
    [ -s "$dir/bus" ] && break
    sleep 0.05
  done
  if [ ! -s "$dir/bus" ]; then
    echo "the session bus did not start:" >&2
    cat "$dir/bus.log" >&2
    return 1
  fi
  DBUS_SESSION_BUS_ADDRESS=$(cat "$dir/bus")
}
