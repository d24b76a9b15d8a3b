# Sourced by the test launcher (tests/run-test.sh) and the walk-throughs (walkthroughs/common.sh).
# own_folders <root> makes a home, the XDG base folders and a temporary folder under <root> and
# exports HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR
# (owner only, as Qt wants it) and TMPDIR to them: what the editor, Qt and the libraries under
# them keep (the editor's settings and logs, Qt's dialog history, caches, sockets, temporary
# files) then stays under <root>, which its maker removes.
own_folders() {
  local root=$1
  mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/state" \
    "$root/runtime" "$root/tmp" || return 1
  chmod 700 "$root/runtime" || return 1
  export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
    XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime" \
    TMPDIR="$root/tmp"
}
