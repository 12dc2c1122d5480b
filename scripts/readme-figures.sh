#!/bin/sh
# Puts the figures that control_figures wrote (readme-figures.md) into the
# README, between its "figures begin" and "figures end" lines; with --check,
# changes nothing and fails when the README's figures are not those.
# usage: readme-figures.sh [--check] FIGURES_MD README
set -eu
check=no
if [ "${1:-}" = --check ]; then
  check=yes
  shift
fi
figures=$1
readme=$2
begin='<!-- figures begin: written by `make docs` from control_figures; checked by `make test` -->'
end='<!-- figures end -->'

if [ "$(grep -cxF "$begin" "$readme")" != 1 ] || [ "$(grep -cxF "$end" "$readme")" != 1 ]; then
  echo "readme-figures: $readme needs one line of each marker:" >&2
  printf '%s\n%s\n' "$begin" "$end" >&2
  exit 1
fi

updated=$(mktemp)
trap 'rm -f "$updated"' EXIT
awk -v begin="$begin" -v end="$end" -v figures="$figures" '
  $0 == begin { print; while ((getline line < figures) > 0) print line; skipping = 1; next }
  $0 == end { skipping = 0 }
  !skipping { print }
' "$readme" >"$updated"

if [ $check = yes ]; then
  if ! diff -u "$readme" "$updated"; then
    echo "readme-figures: the figures in $readme are not the program's; run make docs" >&2
    exit 1
  fi
  echo "readme-figures: $readme holds the program's figures"
else
  cat "$updated" >"$readme"
fi
