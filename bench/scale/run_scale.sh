#!/bin/sh
# The scale runs of the report and the file reader: each input through zelkora-cli (Release build)
# under /usr/bin/time, with its wall time, its processor time (user + system: the figure to read on
# a shared, busy machine) and its peak resident memory; a run is stopped after the time limit
# (seconds, 600 unless given).
# Usage: bench/scale/run_scale.sh BUILD_DIR [INPUT_DIR] [LIMIT] [NAME...]
set -u
build=${1:?build folder}
inputs=${2:-/tmp/zelkora-scale}
limit=${3:-600}
shift 3 2>/dev/null || shift $#
[ -d "$inputs" ] || python3 "$(dirname "$0")/make_inputs.py" "$inputs"
names=${*:-"rows_10000 rows_100000 rows_250000 rows_250000_empty rows_1000000_empty chains_10000_empty chains_100000_empty name_10mb word_300000 combining array_256mib object_256mib chains_256mib"}
out=$(mktemp -d)
for name in $names; do
    case $name in
        *_256mib) cmd="analyze $inputs/$name.json" ;;
        *) cmd="report $inputs/$name.json -o $out/$name.pdf" ;;
    esac
    /usr/bin/time -f "%e %U %S %M" -o "$out/time" timeout "$limit" "$build/zelkora-cli" $cmd >/dev/null 2>"$out/err"
    rc=$?
    set -- $(tail -n 1 "$out/time")
    cpu=$(echo "$2 $3" | awk '{ printf "%.2f", $1 + $2 }')
    printf '%-22s exit %-3s wall %8s s  cpu %8s s %8d MB  %s\n' "$name" "$rc" "$1" "$cpu" "$(($4 / 1024))" \
        "$(head -c 100 "$out/err" | tr '\n' ' ')"
done
rm -rf "$out"
