#!/bin/sh
# The Linux LV2 module a host loads must export exactly its descriptor
# functions and need nothing but the C and C++ runtimes: no GTK, no WebKit,
# no X11 in the host's process (the editor's helper program has those).
# usage: check_linux_module.sh MODULE EXPORT...
set -eu
module=$1
shift
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')

exports=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBRVW]$/ { print $3 }' | sort | tr '\n' ' ')
if [ "$exports" != "$expected" ]; then
  echo "exports '$exports', expected '$expected'" >&2
  exit 1
fi

status=0
for library in $(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  case $library in
    libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*|ld-linux-x86-64.so.*) ;;
    *) echo "needs a library beyond the C and C++ runtimes: $library" >&2; status=1 ;;
  esac
done
exit $status
