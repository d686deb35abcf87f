#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.hpp' '*.h')
if ! out=$(echo "$files" | xargs clang-format --dry-run --Werror 2>&1); then
  echo "$out" | grep -E "error:" | cut -d: -f1 | sort -u | sed "s/^/not formatted: /"
  echo "run: git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format -i"
  exit 1
fi
echo "clang-format: $(echo "$files" | wc -l) files clean"
