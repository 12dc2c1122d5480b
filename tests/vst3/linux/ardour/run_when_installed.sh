#!/bin/sh
# Runs the Ardour suite, or reports it skipped (77) where Debian's Ardour 7
# is not installed.
command -v ardour7-lua >/dev/null 2>&1 || { echo "ardour7-lua is not installed: skipped"; exit 77; }
exec "$@"
