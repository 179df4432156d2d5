#!/usr/bin/env bash
# Installs the game's Debian package in a clean Debian 12 and starts the game there, from /,
# headless to the start menu: the package's dependencies must be all the game needs. The clean
# system is a minimal chroot made once by debootstrap from Debian's archive and kept in a cache
# outside the checkout; every run works on a fresh copy of it. Needs root (chroot, mount).
#   scripts/test_deb_in_chroot.sh [BUILD]      `make package-test` builds the package and runs it
# NOLT_CHROOT_CACHE: where the clean chroot is kept (default ~/.cache/nolt-story);
# NOLT_DEBIAN_MIRROR: the archive debootstrap and apt use (default http://deb.debian.org/debian).
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
say() { echo "package-test: $*" >&2; }

if [ "$(id -u)" -ne 0 ]; then
  say "needs root for debootstrap, chroot and mount; run it as root (sudo make package-test)"
  exit 1
fi
shopt -s nullglob
debs=("$build"/packages/nolt-story_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  say "wants exactly one package in $build/packages/, found ${#debs[@]}; run make package first"
  exit 1
fi
deb=$(realpath "${debs[0]}")
if ! command -v debootstrap >/dev/null; then
  say "installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap >&2
fi

cache=${NOLT_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nolt-story}
mirror=${NOLT_DEBIAN_MIRROR:-http://deb.debian.org/debian}
clean=$cache/bookworm
mkdir -p "$cache"
if [ ! -e "$clean/.complete" ]; then
  say "making a clean Debian 12 in $clean (once; later runs reuse it)"
  rm -rf --one-file-system "$clean.partial"
  debootstrap --variant=minbase bookworm "$clean.partial" "$mirror" >&2
  touch "$clean.partial/.complete"
  rm -rf --one-file-system "$clean"
  mv "$clean.partial" "$clean"
fi

work=$(mktemp -d "$cache/run-XXXXXX")
root=$work/root
cleanup() {
  if mountpoint -q "$root/proc"; then umount "$root/proc" || { say "cannot unmount $root/proc; $work is left"; return; }; fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
cp -a "$clean" "$root"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
package=/tmp/$(basename "$deb")

say "installing $(basename "$deb") with apt"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -q >&2
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$package" >&2

say "starting the game from / headless"
version=$(in_root nolt-game --version)
dump=$(in_root sh -c 'cd / && echo dump | nolt-game --headless')
if ! grep -q '"windows":\[{"kind":"StartMenuWnd","shown":true}\]' <<<"$dump"; then
  say "the installed game did not boot to the start menu; its dump:"
  echo "$dump" >&2
  exit 1
fi
for file in /usr/share/applications/org.noltstory.NoltStory.desktop /usr/share/man/man6/nolt-game.6.gz \
            /usr/share/icons/hicolor/256x256/apps/org.noltstory.NoltStory.png; do
  [ -e "$root$file" ] || { say "the package installed no $file"; exit 1; }
done
say "$version installs with apt in a clean Debian 12 and boots to the start menu from /"
say "Depends: $(dpkg-deb -f "$deb" Depends)"
