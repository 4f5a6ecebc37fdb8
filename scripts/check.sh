#!/usr/bin/env bash
# The habits checked in CI: formatting (clang-format, Prettier) and ESLint.
# Prints one line per check; the last line is
# "checks: N passed, N failed" and the status is non-zero when one failed.
# The C++ warnings are errors in the build itself. `scripts/format.sh` fixes
# the formatting; `scripts/tidy.sh` runs clang-tidy over the core.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
passed=0 failed=0
check() {
  local name=$1; shift
  local out
  if out=$("$@" 2>&1); then
    passed=$((passed + 1)); echo "ok    $name"
  else
    failed=$((failed + 1)); echo "FAIL  $name"; printf '%s\n' "$out" | head -40
  fi
}
cpp_files() {
  git ls-files -z 'core/*.cpp' 'core/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'
}
check "clang-format" bash -c "$(declare -f cpp_files); cpp_files | xargs -0 clang-format --dry-run --Werror --style=file"
check "prettier" bash -c 'cd ui && lint/node_modules/.bin/prettier --check --log-level warn "src/**/*.{ts,tsx,css}" vite.config.ts'
check "eslint" bash -c 'cd ui && lint/node_modules/.bin/eslint --config lint/eslint.config.js --max-warnings 0 .'
echo "checks: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
