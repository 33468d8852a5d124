#!/usr/bin/env bash
# Sets everything up, builds ZELCA and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
exec build/app/zelca "$@"
