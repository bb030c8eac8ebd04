#!/usr/bin/env bash
# Checks that includes follow the house's layering (rules in scripts/layers.conf):
#   - engine/ never includes game/, app/ or tests/; each engine floor includes only the floors the
#     table allows it, and its CMakeLists.txt links exactly the engine libraries it includes;
#   - game/ never includes app/ or tests/, only game/content includes game/content, and an earlier
#     subsystem includes only the faces of a later one.
# Usage: check_layers.sh [ROOT] (default: this repository). Prints each violation; exits 1 on any.
set -euo pipefail
root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)
conf=${ZINDLE_LAYERS_CONF:-$root/scripts/layers.conf}
[ -f "$conf" ] || { echo "check_layers: no rules file $conf" >&2; exit 2; }
cd "$root"

includes=$(mktemp)
links=$(mktemp)
trap 'rm -f "$includes" "$links"' EXIT

# file:line:target for every quoted include of the checked trees.
for tree in engine game; do
  [ -d "$tree" ] || continue
  grep -rEno --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$tree" |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/:/; s/"$//' >> "$includes" || true
done

# floor:library for every engine library named in a floor's CMakeLists.txt.
for list in engine/*/CMakeLists.txt engine/*/*/CMakeLists.txt; do
  [ -f "$list" ] || continue
  floor=${list#engine/}; floor=${floor%/CMakeLists.txt}
  sed 's/#.*//' "$list" | grep -Eo 'engine_[a-z_]+' | sed "s#^#$floor:#" >> "$links" || true
done

awk -F: -v conf="$conf" -v links="$links" '
function floor_of(path,   rest, best, f) {
  rest = substr(path, 8)  # after "engine/"
  best = ""
  for (f in allowed)
    if (index(rest, f "/") == 1 && length(f) > length(best)) best = f
  return best
}
function lib_of(f,   s) { s = f; gsub("/", "_", s); return "engine_" s }
function bad(msg) { print "layering: " msg; failed = 1 }
BEGIN {
  while ((getline line < conf) > 0) {
    sub(/#.*/, "", line)
    n = split(line, w, /[ \t:]+/)
    if (n == 0 || w[1] == "") continue
    if (w[1] == "floor") {
      allowed[w[2]] = " "
      for (i = 3; i <= n; i++) if (w[i] != "") allowed[w[2]] = allowed[w[2]] w[i] " "
    } else if (w[1] == "subsystem") rank[w[3]] = w[2] + 0
    else if (w[1] == "face") face[w[2]] = 1
  }
  while ((getline line < links) > 0) {
    split(line, p, ":")
    if (p[2] != lib_of(p[1])) linked[p[1], p[2]] = 1
  }
}
{
  file = $1; ln = $2; target = $3; where = file ":" ln " includes " target
  if (file ~ /^engine\//) {
    if (target ~ /^(game|app|tests)\//) { bad(where ": the engine never includes " substr(target, 1, index(target, "/") - 1) "/"); next }
    if (target !~ /^engine\//) next
    from = floor_of(file); to = floor_of(target)
    if (from == "") { bad(file ": engine folder not in the floors table"); next }
    if (to == "") { bad(where ": not a known engine floor"); next }
    if (from == to) next
    uses[from, to] = 1
    if (index(allowed[from], " " to " ") == 0) bad(where ": " from " may not include " to)
    next
  }
  if (file ~ /^game\//) {
    if (target ~ /^(app|tests)\//) { bad(where ": the game never includes " substr(target, 1, index(target, "/") - 1) "/"); next }
    if (target !~ /^game\//) next
    split(file, a, "/"); split(target, b, "/")
    if (a[2] == "content") next
    if (b[2] == "content") { bad(where ": only game/content includes the default scene"); next }
    if (!(a[2] in rank)) { bad(file ": game folder not in the subsystems table"); next }
    if (!(b[2] in rank)) { bad(where ": not a known game folder"); next }
    if (rank[b[2]] > rank[a[2]] && !(target in face))
      bad(where ": " a[2] " reaches a later subsystem only through its faces")
  }
}
END {
  for (f in allowed) {
    for (t in allowed) {
      if (f == t) continue
      if (((f, t) in uses) && !((f, lib_of(t)) in linked))
        bad("engine/" f "/CMakeLists.txt does not link " lib_of(t) ", which its files include")
      if (!((f, t) in uses) && ((f, lib_of(t)) in linked))
        bad("engine/" f "/CMakeLists.txt links " lib_of(t) ", which none of its files include")
    }
  }
  exit failed
}' "$includes"
