#!/usr/bin/env bash
# Sets up and builds the workstation, then starts it in lab/.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cd lab
exec ../build/respiro "$@"
