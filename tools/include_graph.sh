#!/usr/bin/env bash
# include_graph.sh [--check RULE] [SRC]: the include graph of the engine layer, counted from
# folder to folder over the #include lines of SRC (default: src/ of this tree).
#
# Folders: platform/X for each engine folder (platform/backend/X for each backend), "game" for
# everything outside src/platform. Prints one line per edge, "FROM -> TO  N", then the edges
# that break the layering docs/engine_layers.md sets out, one line per include:
#   core        core includes core alone
#   subsystems  a subsystem includes core, its own folder and the subsystems before it in
#               SUBSYSTEM_ORDER (never one after it)
#   engine      platform/engine includes core and the subsystems (never app or a backend)
#   app         platform/app includes all of the above (never a backend)
#   ports       a backend includes anything in platform/ but another port's folder (the parts
#               in SHARED_BACKENDS, the GL ES renderer and the OpenAL sound, are any port's)
#   game        nothing in platform/ includes the game
# --check RULE (one of those, or all): exit status 1 when an include breaks it (the ctest
# cases platform_layers.* run this).
set -euo pipefail

# The subsystems, each one allowed to include those before it.
SUBSYSTEM_ORDER="settings system audio render physics input ui ads"
SHARED_BACKENDS="gles3 openal"

check=""
if [[ ${1:-} == --check ]]; then
    check=${2:?--check needs a rule: core, subsystems, engine, app, ports, game or all}
    [[ $check =~ ^(core|subsystems|engine|app|ports|game|all)$ ]] || { echo "include_graph.sh: no rule \"$check\"" >&2; exit 2; }
    shift 2
fi
SRC=${1:-$(dirname "$0")/../src}
SRC=$(cd "$SRC" && pwd)

find "$SRC" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | awk -v src="$SRC" -v order="$SUBSYSTEM_ORDER" -v shared="$SHARED_BACKENDS" -v check="$check" '
function folderOf(rel,    p, n) {
    # rel: a path under src/ ("platform/core/world.h", "kitchen/plate_controller.h")
    n = split(rel, p, "/")
    if (p[1] != "platform") return "game"
    if (p[2] == "backend" && n >= 4) return "platform/backend/" p[3]
    if (n < 3) return "platform"
    return "platform/" p[2]
}
# Resolves "a/./b/../c" into "a/c".
function normal(path,    parts, n, i, out, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
    return path
}
function layer(f,    name) {
    if (f == "platform/core") return 0
    name = substr(f, 10)
    if (name in rank) return 1
    if (f == "platform/engine") return 2
    if (f == "platform/app") return 3
    if (f ~ /^platform\/backend\//) return 4
    return 5
}
# The rule an include from folder `from` to folder `to` breaks; "" when it breaks none.
function broken(from, to,    lf, lt) {
    if (from == to) return ""
    lf = layer(from); lt = layer(to)
    if (lt == 5 && lf < 5) return "game"
    if (lf == 0) return "core"
    if (lf == 1 && lt == 1) return rank[substr(to, 10)] < rank[substr(from, 10)] ? "" : "subsystems"
    if (lf == 4 && lt == 4) return (substr(to, 18) in part) ? "" : "ports"
    if (lt < lf || lf == 5) return ""
    return lf == 1 ? "subsystems" : lf == 2 ? "engine" : "app"
}
function scan(rel,    file, from, dir, line, text, target, to, rule) {
    file = src "/" rel
    from = folderOf(rel)
    dir = rel; sub(/\/[^\/]*$/, "", dir)
    line = 0
    while ((getline text < file) > 0) {
        line++
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
        target = text
        sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target)
        sub(/[">].*$/, "", target)
        if (text ~ /^[ \t]*#[ \t]*include[ \t]*"/ && target !~ /^platform\// && (normal(dir "/" target) in exists))
            target = normal(dir "/" target)       # relative to the including file
        else if (target !~ /^platform\// && !(target in exists))
            continue                               # a library header
        to = folderOf(target)
        if (to == from) continue
        count[from " -> " to]++
        rule = broken(from, to)
        if (rule != "") {
            wrong[++bad] = rel ":" line ": " from " includes " target " (rule " rule ")"
            if (check == "all" || check == rule) ++failed
        }
    }
    close(file)
}
BEGIN {
    n = split(order, names, " ")
    for (i = 1; i <= n; i++) rank[names[i]] = i
    n = split(shared, names, " ")
    for (i = 1; i <= n; i++) part[names[i]] = 1
    bad = 0
}
{
    # Every file first: an include names one of them or a library header.
    rel = substr($0, length(src) + 2)
    files[++nfiles] = rel
    exists[rel] = 1
}
END {
    for (f = 1; f <= nfiles; f++) scan(files[f])
    for (e in count) printf "%-36s %d\n", e, count[e] | "sort"
    close("sort")
    printf "%d includes break the layering\n", bad
    for (i = 1; i <= bad; i++) print "  " wrong[i]
    if (failed) exit 1
}
'
