#!/usr/bin/env bash
# The scan benchmark in one command: installs what it needs, builds the floor,
# makes the font corpus and prints the fonts per second of vezuzada-scan, the
# floor and the peers. See bench/README.md. Options are those of bench/run.py:
#   bench/run.sh [--rounds N] [--corpus DIR] [--count N] [--scan PATH] [--peer-subset N]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" --bench
# Debian's python3, which has python3-fonttools (a python3 earlier in PATH may not).
exec /usr/bin/python3 "$root/bench/run.py" "$@"
