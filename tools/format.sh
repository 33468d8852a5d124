#!/usr/bin/env bash
# Formats the project's C++ sources with .clang-format (clang-format from
# Debian). The generated font table is left as its generator writes it.
#   tools/format.sh           format in place
#   tools/format.sh --check   list the files that are not formatted; exit 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^platform/src/font8x8\.cpp$')
if [ "${1:-}" = "--check" ]; then
  if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
    printf '%s\n' "$report" | grep -o '^[^: ]*:[0-9]*:' | cut -d: -f1 | sort -u
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
