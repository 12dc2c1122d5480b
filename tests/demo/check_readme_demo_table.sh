#!/bin/sh
# The README's table of demo files names the settings that render-demo.sh
# really uses: one row per lv2apply rendering, in the same words.
# usage: check_readme_demo_table.sh RENDER_DEMO_SH README
set -eu
script=$1
readme=$2
rows=$(awk '$1 == "render" {
  n = split($0, w, " ")
  row = "| `" w[2] ".wav` | "
  sep = ""
  for (i = 3; i < n; i++)
    if (w[i] == "-c" && w[i + 1] != "enabled") {
      name = toupper(substr(w[i + 1], 1, 1)) substr(w[i + 1], 2)
      row = row sep name " " w[i + 2] " %"
      sep = ", "
    }
  print row " |"
}' "$script")
if [ -z "$rows" ]; then
  echo "check_readme_demo_table: no renderings found in $script" >&2
  exit 1
fi
echo "$rows" | while IFS= read -r row; do
  grep -qxF "$row" "$readme" || { echo "check_readme_demo_table: $readme lacks the row: $row" >&2; exit 1; }
done
echo "check_readme_demo_table: $readme names the settings of every lv2apply rendering"
