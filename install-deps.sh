#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
set -euo pipefail
cd "$(dirname "$0")"
export DEBIAN_FRONTEND=noninteractive
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $(cat packages.txt) 2>/dev/null \
  | awk '$1 != "ii" {print $2}'; for p in $(cat packages.txt); do
    dpkg-query -W "$p" >/dev/null 2>&1 || echo "$p"; done)
if [ -n "$missing" ] || [ -n "${CI:-}" ]; then
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends $(cat packages.txt) >/dev/null
fi
