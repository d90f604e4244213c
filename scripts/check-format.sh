#!/usr/bin/env bash
# Checks that every C++ file git knows of is as clang-format (Debian's, with .clang-format) writes
# it; names each file that is not. Reformat with:
#   git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
