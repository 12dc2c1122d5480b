#!/bin/sh
# A Linux shared object a host loads must export exactly its entry points and
# need nothing beyond the C library (and, where allowed, the C++ runtime):
# GTK, GLib and WebKit stay in the editor's helper program, out of the host's
# process.  A release build carries no symbol table.
# usage: check_linux_module.sh NM MODULE CONFIG "EXPORT ..." c|c++  (exports sorted)
set -eu
nm=$1
module=$2
config=$3
expected=$4
runtime=$5

exports=$("$nm" -D --defined-only "$module" | awk '{print $NF}' | sort -u | tr '\n' ' ')
if [ "$exports" != "$expected " ]; then
  echo "unexpected exports: $(printf '%s' "$exports" | cut -c1-200)" >&2
  exit 1
fi
for library in $(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  case $library in
    libc.so.*|libm.so.*|ld-linux-x86-64.so.*) ;;
    libstdc++.so.*|libgcc_s.so.*) [ "$runtime" = c++ ] || { echo "needs the C++ runtime: $library" >&2; exit 1; } ;;
    # The sanitized builds bring their runtimes.
    libasan.so.*|libubsan.so.*|libtsan.so.*) ;;
    *) echo "needs a library beyond the C and C++ runtimes: $library" >&2; exit 1 ;;
  esac
done
# What the loader would bring in, the libraries' own needs included.
if ldd "$module" | grep -Ei 'gtk|gdk|glib|gobject|gio-|webkit|javascriptcore'; then
  echo "the module brings the libraries above into the host" >&2
  exit 1
fi
if [ "$config" = Release ] && ! "$nm" "$module" 2>&1 | grep -q 'no symbols'; then
  echo "the release binary still carries its symbol table" >&2
  exit 1
fi
exit 0
