#!/usr/bin/env bash
# Fails on an include against the direction of the layers (docs/architecture.md):
#   core/         nothing outside the core, no Qt header
#   core/format/  no other folder of the core (it is the bottom)
#   core/model/   no store and no file formats (the records and their rules stand alone)
#   core/simulation/  the model and number formats only: no store, no files, no catalogues
#   core/solve/   no store and no file formats either
#   draw/         the core and itself only, no Qt header (reports and the command-line tool draw
#                 through it)
#   report/       the core and draw/ only, no help/ and no Qt header (the command-line tool makes
#                 reports)
#   net/          no Qt and nothing above the core (the command-line tool runs the same client)
#   ui/           no host/, net/, cli/ or shots/ header, no SQLite store (the host opens it)
#   ui/theme/     the bottom of the interface: no other folder of ui/
#   ui/kit/       the small widgets: ui/theme/ and itself only
#   host/         not the tools (cli/, shots/)
#   cli/          the core, net/ and report/ only (the tool has no window)
#   fetch/        the core and net/ only, no Qt header (the helper that makes the program's requests)
# With a static library as argument, also fails when that archive (the core) needs a Qt symbol.
#
# usage: check_layers.sh [path/to/libzelkora_core.a]
#        ZELKORA_LAYERS_ROOT=dir check_layers.sh   checks the src/ tree under dir instead
set -euo pipefail
root=${ZELKORA_LAYERS_ROOT:-"$(cd "$(dirname "$0")/.." && pwd)"}
archive=${1:-}
if [ -n "$archive" ]; then
  archive=$(realpath -m "$archive")
fi
cd "$root/src"

status=0
# forbid <folder> <what> <pattern> [<allowed>]: every include in the folder's headers and sources
# whose name matches the extended regex <pattern> (and not <allowed>) is a violation.
forbid() {
  local folder=$1 what=$2 pattern=$3 allowed=${4:-} hits
  [ -d "$folder" ] || return 0
  hits=$(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' \
           "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$folder" || true)
  if [ -n "$allowed" ] && [ -n "$hits" ]; then
    hits=$(echo "$hits" | grep -vE "#[[:space:]]*include[[:space:]]*[<\"]($allowed)" || true)
  fi
  if [ -n "$hits" ]; then
    echo "$hits" | sed "s|^|wrong-way include ($what): src/|"
    status=1
  fi
}

# A Qt header: <QString>, <QtCore/...>, <qglobal.h>.
qt='Q[A-Z][A-Za-z0-9]*(>|\.h)|Qt[A-Za-z0-9]*/|q[a-z0-9_]+\.h>'

forbid core "the core stays below everything else" 'ui/|draw/|report/|host/|net/|cli/|shots/|fetch/'
forbid core "the core links no Qt" "$qt"
forbid core/format "format is the bottom of the core" 'core/' 'core/format/'
forbid core/model "the model knows no store and no files" 'core/store/|core/persistence/'
forbid core/simulation "the simulation sits on the model and the number formats only" 'core/' 'core/model/|core/simulation/|core/format/'
forbid core/solve "the suggestions know no store and no files" 'core/store/|core/persistence/'
forbid draw "drawing knows no widgets nor host" 'ui/|host/|report/|net/|cli/|shots/'
forbid draw "drawing links no Qt" "$qt"
forbid report "reports are made without a window" 'ui/|host/|help/|net/|cli/|shots/'
forbid report "reports link no Qt" "$qt"
forbid ui "the interface reaches the host only through HostServices" 'host/'
forbid ui "the interface does not open the local store" 'core/persistence/sqlite_key_value_store\.hpp'
forbid ui "the interface reaches the network only through HostServices" 'net/'
forbid ui "the interface knows no tool" 'cli/|shots/'
forbid ui/theme "the theme is the bottom of the interface" 'ui/' 'ui/theme/'
forbid ui/kit "the kit stands on the theme only" 'ui/' 'ui/(kit|theme)/'
forbid net "the network client links no Qt" "$qt"
forbid net "the network client sits on the core only" 'ui/|draw/|report/|host/|cli/|shots/'
forbid host "the program knows no tool" 'cli/|shots/'
forbid cli "the tool has no window" 'ui/|host/|shots/'
forbid fetch "the fetch helper is the network client and the core only" 'ui/|draw/|report/|host/|cli/|shots/'
forbid fetch "the fetch helper links no Qt" "$qt"

# Relative includes would slip past the checks above.
for folder in core draw report ui host net cli shots fetch; do
  forbid "$folder" "includes are written from src/" '\.\./|\./'
done

if [ -n "$archive" ]; then
  if [ ! -f "$archive" ]; then
    echo "no such library: $archive"
    exit 1
  fi
  # Undefined symbols of Qt's classes or its free functions (qt_*, qMalloc…): the archive would
  # need Qt to link.
  qt_symbols=$(nm -u -C "$archive" 2>/dev/null | grep -E '(^|[^A-Za-z0-9_])(Q[A-Z][A-Za-z0-9]*::|qt_[a-z]|q(Malloc|Free|Debug|Warning|Hash)\b)' \
                 | sort -u | head -5 || true)
  if [ -n "$qt_symbols" ]; then
    echo "$(basename "$archive") needs Qt symbols:"
    echo "$qt_symbols" | sed 's/^/  /'
    status=1
  fi
fi

if [ $status -eq 0 ]; then
  echo "layers: every include points down${archive:+; $(basename "$archive") needs no Qt}"
fi
exit $status
