#!/bin/sh
# The LV2 binary a host loads must export its entry points and nothing else;
# both hold the UI too.  The Windows DLL imports only Windows' own libraries
# (a compiler runtime DLL would be missing on the user's machine); the Linux
# shared object needs nothing beyond the C and C++ runtimes (GTK, WebKit and
# X11 stay in the editor's helper program, out of the host's process) and,
# in a release build, carries no symbol table.
# usage: check_module_file.sh windows OBJDUMP DLL CONFIG
#        check_module_file.sh linux NM SO CONFIG
set -eu
platform=$1
tool=$2
module=$3
config=$4

if [ "$platform" = windows ]; then
  exec "$(dirname "$0")/../support/check_windows_module.sh" "$tool" "$module" "lv2_descriptor lv2ui_descriptor"
fi

exports=$("$tool" -D --defined-only "$module" | awk '{print $NF}' | sort -u | tr '\n' ' ')
if [ "$exports" != "lv2_descriptor lv2ui_descriptor " ]; then
  echo "unexpected exports: $(printf '%s' "$exports" | cut -c1-200)" >&2
  exit 1
fi
for library in $(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
  case $library in
    libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*|ld-linux-x86-64.so.*) ;;
    # The sanitized builds bring their runtimes.
    libasan.so.*|libubsan.so.*|libtsan.so.*) ;;
    *) echo "needs a library beyond the C and C++ runtimes: $library" >&2; exit 1 ;;
  esac
done
if [ "$config" = Release ] && ! "$tool" "$module" 2>&1 | grep -q 'no symbols'; then
  echo "the release binary still carries its symbol table" >&2
  exit 1
fi
exit 0
