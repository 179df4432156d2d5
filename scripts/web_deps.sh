#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2 with SDL2_ttf, SDL2_image and SDL2_mixer,
# FreeType, HarfBuzz, libpng, libjpeg-turbo, zlib, Box2D, pugixml, libzip, nlohmann-json, CLI11,
# stb) from this release's Debian source packages with Debian's emscripten, into a prefix in the
# cache outside the checkout, and prints that prefix's path. The prefix is named for the versions
# of emscripten, of every source package and of this script, so a later run reuses it and a
# changed version builds a fresh one (the old one is removed once the new one is complete).
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
source scripts/web_env.sh

sources=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer
  box2d pugixml libzip nlohmann-json3 cli11 libstb fontconfig)

# The newest version of a source package the archive offers.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

if [ -z "$(source_version zlib)" ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -q
fi

versions="emscripten $(dpkg-query -W -f='${Version}' emscripten)"$'\n'
for s in "${sources[@]}"; do
  v=$(source_version "$s")
  if [ -z "$v" ]; then
    echo "web-deps: the archive offers no source package $s (is the deb-src line there? run scripts/web_setup.sh)" >&2
    exit 1
  fi
  versions+="$s $v"$'\n'
done
versions+="recipe $(cat scripts/web_deps.sh scripts/web_env.sh web/fontconfig_none.c | sha256sum | cut -c1-16)"$'\n'
key=$(printf '%s' "$versions" | sha256sum | cut -c1-16)
prefix=$web_cache/web-prefix-$key

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
echo "web-deps: building the libraries into $prefix (once per machine and set of versions)" >&2
work=$web_cache/web-deps-work
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix"
cd "$work/src"
for s in "${sources[@]}"; do
  apt-get source -q --download-only "$s=$(source_version "$s")" >"$work/fetch-$s.log" 2>&1 || {
    cat "$work/fetch-$s.log" >&2
    exit 1
  }
done
for dsc in *.dsc; do
  dpkg-source -x --no-check "$dsc" >"$work/unpack-${dsc%.dsc}.log" 2>&1
done

# The folder a source package unpacked into.
src_dir() {
  local dir
  dir=$(find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  [ -n "$dir" ] || { echo "web-deps: $1 did not unpack" >&2; exit 1; }
  echo "$dir"
}

export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
export CFLAGS="-O2"
export CXXFLAGS="-O2 -fexceptions"

# cmake_lib NAME [OPTION...]: configures, builds and installs one CMake project into the prefix.
cmake_lib() {
  local name=$1
  shift
  local dir
  dir=$(src_dir "$name")
  echo "web-deps: $name" >&2
  if ! {
    emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$web_node_emulator" -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" &&
      cmake --build "$work/build-$name" -j "$web_jobs" &&
      cmake --install "$work/build-$name"
  } >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    echo "web-deps: $name failed; its whole log is $work/$name.log" >&2
    exit 1
  fi
}

# zlib builds through its own configure.
echo "web-deps: zlib" >&2
(cd "$(src_dir zlib)" && emconfigure ./configure --static --prefix="$prefix" &&
  emmake make -j "$web_jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 ||
  { tail -n 40 "$work/zlib.log" >&2; exit 1; }

cmake_lib libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
cmake_lib libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF
cmake_lib freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
  -DFT_REQUIRE_ZLIB=ON
cmake_lib harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
cmake_lib libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_lib libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
cmake_lib libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_lib libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_WAVE=ON
cmake_lib box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_lib pugixml -DPUGIXML_BUILD_TESTS=OFF
cmake_lib libzip -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF \
  -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
cmake_lib nlohmann-json3 -DJSON_BuildTests=OFF
cmake_lib cli11 -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF

# write_pc NAME VERSION DESCRIPTION REQUIRES LIBS: a pkg-config file for a library whose build
# writes none here (Box2D never does, SDL's satellites only when shared, fontconfig's stand-in).
write_pc() {
  cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $3
Version: ${2%%-*}
Requires: $4
Libs: -L\${libdir} $5
Cflags: -I\${includedir} -I\${includedir}/SDL2
PC
}
write_pc box2d "$(source_version box2d)" "2D physics engine" "" "-lbox2d"
write_pc SDL2_ttf "$(source_version libsdl2-ttf)" "TrueType fonts for SDL" "sdl2 freetype2 harfbuzz" "-lSDL2_ttf"
write_pc SDL2_image "$(source_version libsdl2-image)" "Images for SDL" "sdl2 libpng16 libjpeg zlib" "-lSDL2_image"
write_pc SDL2_mixer "$(source_version libsdl2-mixer)" "Audio mixing for SDL" "sdl2" "-lSDL2_mixer"

# stb is headers only.
mkdir -p "$prefix/include/stb"
cp "$(src_dir libstb)"/stb_*.h "$prefix/include/stb/"

# fontconfig has no build for the browser, which has no font folders to search: its headers, and
# a library that finds no font, so the game takes its own font file.
echo "web-deps: fontconfig (finds no font)" >&2
mkdir -p "$prefix/include/fontconfig"
cp "$(src_dir fontconfig)"/fontconfig/fontconfig.h "$prefix/include/fontconfig/"
emcc -O2 -I"$prefix/include" -c "$project/web/fontconfig_none.c" -o "$work/fontconfig_none.o"
emar rcs "$prefix/lib/libfontconfig.a" "$work/fontconfig_none.o"
write_pc fontconfig "$(source_version fontconfig)" "Font configuration (none: finds no font)" "" "-lfontconfig"

printf '%s' "$versions" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
for old in "$web_cache"/web-prefix-*; do
  [ "$old" = "$prefix" ] || rm -rf "$old"
done
echo "web-deps: done in $(($(date +%s) - started)) s" >&2
echo "$prefix"
