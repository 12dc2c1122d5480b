#!/bin/sh
# The Linux VST3 module a host loads must export exactly the factory and the
# entry and exit a Linux host calls, and need nothing beyond the C library:
# the C++ runtime is inside, and GTK, GLib and WebKit stay in the editor's
# helper program, out of the host's process.  A release build carries no
# symbol table.
# usage: check_module_file.sh NM SO CONFIG
set -eu
nm=$1
module=$2
config=$3

exports=$("$nm" -D --defined-only "$module" | awk '{print $NF}' | sort -u | tr '\n' ' ')
if [ "$exports" != "GetPluginFactory ModuleEntry ModuleExit " ]; then
  echo "unexpected exports: $(printf '%s' "$exports" | cut -c1-200)" >&2
  exit 1
fi
for library in $(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  case $library in
    libc.so.*|libm.so.*|ld-linux-x86-64.so.*) ;;
    # The sanitized builds bring their runtimes.
    libasan.so.*|libubsan.so.*|libtsan.so.*) ;;
    *) echo "needs a library beyond the C library: $library" >&2; exit 1 ;;
  esac
done
# What the loader would bring in, the libraries' own needs included.
loaded=$(ldd "$module")
if printf '%s\n' "$loaded" | grep -Ei 'gtk|gdk|glib|gobject|gio-|webkit|javascriptcore|libstdc\+\+|libgcc_s'; then
  echo "the module brings the libraries above into the host" >&2
  exit 1
fi
if [ "$config" = Release ] && ! "$nm" "$module" 2>&1 | grep -q 'no symbols'; then
  echo "the release binary still carries its symbol table" >&2
  exit 1
fi
exit 0
