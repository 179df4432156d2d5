#!/usr/bin/env bash
# Installs what the browser build and its test need from Debian: emscripten, the tools that fetch
# and unpack source packages (with a deb-src line for this release), the font subsetter and
# Chromium. Idempotent: nothing is fetched when everything is already there.
set -euo pipefail

packages=(emscripten dpkg-dev python3-fonttools chromium nodejs npm)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# The source packages of this release, beside its binary ones.
src_list=/etc/apt/sources.list.d/nolt-story-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "setup-web: adding the deb-src lines of $codename ($src_list)" >&2
  "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  # A node and npm of another origin (not Debian's packages) serve as well.
  if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  "${sudo_cmd[@]}" apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}" >&2
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
