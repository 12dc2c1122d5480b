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
exec "$(dirname "$0")/../support/check_linux_module.sh" "$tool" "$module" "$config" "lv2_descriptor lv2ui_descriptor" c++
