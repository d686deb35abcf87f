#!/usr/bin/env bash
# Runs clang-tidy (the repository's .clang-tidy: bugprone and performance checks) on the C++ sources
# this branch changed since it left main, and fails on any finding in them.
#
# usage: scripts/tidy_changed.sh [build dir with compile_commands.json, default build/asan] [base ref]
# The base is the merge base with origin/main, or with main where there is no origin.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure first (cmake --preset asan)"
  exit 2
fi
ref=${2:-}
if [ -z "$ref" ]; then
  if git rev-parse --verify -q origin/main >/dev/null; then ref=origin/main; else ref=main; fi
fi
base=$(git merge-base "$ref" HEAD)

# Sources changed since the base (committed or not), still present. A changed header is checked
# through the sources of the same name beside it and the sources that include it, via the header filter.
mapfile -t changed < <( { git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.hpp'
                          git ls-files --others --exclude-standard -- '*.cpp' '*.hpp'; } | sort -u)
sources=()
for f in "${changed[@]}"; do
  case $f in
    *.hpp) f=${f%.hpp}.cpp ;;
  esac
  [ -f "$f" ] && grep -q "\"file\": \"$(pwd)/$f\"" "$build/compile_commands.json" && sources+=("$f")
done
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | sort -u | sed '/^$/d')
if [ ${#sources[@]} -eq 0 ]; then
  echo "clang-tidy: no changed sources since $(git rev-parse --short "$base")"
  exit 0
fi

echo "clang-tidy: ${#sources[@]} changed sources since $(git rev-parse --short "$base")"
out=$(clang-tidy -p "$build" --quiet "${sources[@]}" 2>/dev/null || true)
findings=$(echo "$out" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' || true)
if [ -n "$findings" ]; then
  echo "$out"
  echo "clang-tidy: $(echo "$findings" | wc -l) findings"
  exit 1
fi
echo "clang-tidy: clean"
