#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the program needs (packages.txt), builds only the program,
# then starts it in lab/ with the flags given.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --program
cd lab
exec ../build/respiro "$@"
