#!/usr/bin/env bash
# Builds the libraries of the browser build from Debian's own source packages with Debian's
# emscripten, into a cache outside the clone, and prints the cache's folder (its include/ and
# lib/ are what the web build compiles and links against).
#
# The folder is named after a key of everything that changes the result: emcc's version, the
# exact source package versions apt would fetch, and this script; a second build, another clone
# and CI find it there and build nothing. A source package that apt cannot find (no deb-src line)
# gets a deb-src line for the installed suite, copied from its deb lines.
#
#   scripts/web-libs.sh            build if missing, print the folder
#   JOBS=8 scripts/web-libs.sh     parallel jobs (default: the number of cores)
#   TROOPDASH_WEB_CACHE=DIR        cache root (default ${XDG_CACHE_HOME:-~/.cache}/troopdash-web)
set -euo pipefail

sources=(libsdl2 bullet recastnavigation sqlite3 imgui libstb)
jobs=${JOBS:-$(nproc)}
cache_root=${TROOPDASH_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/troopdash-web}
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

say() { echo "web-libs: [$SECONDS s] $*" >&2; }
die() { echo "web-libs: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else die "needs root or sudo to run: $*"; fi
}

command -v emcc >/dev/null 2>&1 || die "emcc not found: run scripts/install-deps.sh --web"
command -v tclsh >/dev/null 2>&1 || die "tclsh not found: run scripts/install-deps.sh --web"
command -v dpkg-source >/dev/null 2>&1 || die "dpkg-source not found: run scripts/install-deps.sh"

# --- deb-src lines -----------------------------------------------------------------------------
# The deb-src stanzas mirror the enabled deb ones of the installed suite (deb822 .sources files
# and one-line .list files alike), in a file of our own; nothing else of the system's lists changes.
add_deb_src() {
  local codename out tmp
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || die "cannot tell the installed suite from /etc/os-release"
  out=/etc/apt/sources.list.d/troopdash-deb-src.sources
  tmp=$(mktemp)
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$out" ] && continue
    awk -v code="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && suites_ok) {
          print "Types: deb-src"; for (i = 1; i <= n; i++) print lines[i]; print ""
        }
        types = ""; enabled = ""; suites_ok = 0; n = 0
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      {
        key = $1; sub(/:$/, "", key); val = $0; sub(/^[^:]*:[ \t]*/, "", val)
        if (key == "Types") { types = val; next }
        if (key == "Enabled") enabled = val
        if (key == "Suites") { m = split(val, s, " "); for (j = 1; j <= m; j++) { t = s[j]; sub(/-.*/, "", t); if (t == code) suites_ok = 1 } }
        lines[++n] = $0
      }
      END { flush() }' "$f" >> "$tmp"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v code="$codename" '$1 == "deb" { s = $3; sub(/-.*/, "", s); if (s == code) { $1 = "deb-src"; print } }' "$f" |
      while read -r _ rest; do
        # One-line entries become deb822 stanzas too, so the file stays in one format.
        set -- $rest
        opts=""
        if [[ "$1" == \[* ]]; then
          while [[ "$1" != *\] ]]; do opts+=" $1"; shift; done; opts+=" $1"; shift
          opts=${opts# [}; opts=${opts%]}
        fi
        uri=$1 suite=$2; shift 2
        echo "Types: deb-src"; echo "URIs: $uri"; echo "Suites: $suite"; echo "Components: $*"
        for o in $opts; do
          case "$o" in signed-by=*) echo "Signed-By: ${o#signed-by=}" ;; esac
        done
        echo
      done >> "$tmp"
  done
  shopt -u nullglob
  [ -s "$tmp" ] || { rm -f "$tmp"; die "no deb line for suite $codename to mirror as deb-src"; }
  say "adding deb-src lines for $codename in $out"
  as_root install -m 644 "$tmp" "$out"
  rm -f "$tmp"
  as_root apt-get update -qq
}

dsc_of() { # the .dsc file name apt would fetch for source package $1 (name_version.dsc)
  apt-get source --print-uris -qq "$1" 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }'
}

if [ -z "$(dsc_of libsdl2)" ]; then
  add_deb_src
  [ -n "$(dsc_of libsdl2)" ] || die "apt still finds no source package libsdl2 after adding deb-src lines"
fi

# --- the key -----------------------------------------------------------------------------------
manifest=$(
  emcc --version | sed -n 1p  # read whole: a pipe closed early makes emcc print a traceback
  for s in "${sources[@]}"; do
    d=$(dsc_of "$s"); [ -n "$d" ] || die "apt finds no source package $s"
    echo "$d"
  done
  sha256sum < "${BASH_SOURCE[0]}" | cut -d' ' -f1
)
key=$(printf '%s\n' "$manifest" | sha256sum | cut -c1-16)
prefix=$cache_root/$key

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
exec 9> "$cache_root/.lock"
flock 9
# Another build may have finished while we waited for the lock.
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "$cache_root/.build-$key.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Installed in place (the libraries' own config files name their prefix); only .complete, written
# last, makes the folder count as built.
stage=$prefix
rm -rf "$stage"
mkdir -p "$stage/include" "$stage/lib" "$work/src"
say "building into $prefix (key $key) with $jobs jobs"
printf '%s\n' "$manifest" | sed 's/^/web-libs:   /' >&2

# --- sources -----------------------------------------------------------------------------------
cd "$work/src"
for s in "${sources[@]}"; do
  # apt-get source as root cannot drop to its sandbox user in a folder it does not own: harmless.
  apt-get source -qq "$s" > "$work/apt-$s.log" 2>&1 || { cat "$work/apt-$s.log" >&2; die "apt-get source $s failed"; }
done
srcdir() { # the unpacked tree of source package $1
  local d; d=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1)
  [ -n "$d" ] || die "no unpacked tree for $1"
  echo "$d"
}

# Debian's emscripten ships its system libraries prebuilt in a frozen cache of its own: keep
# EM_CACHE pointing there.
# Debian's emscripten runs its JS optimiser through node modules packaged under /usr/share/nodejs.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
cflags="-O2 -ffp-contract=off"

# name source-dir targets cmake-args...: configures, builds `targets` (a blank-separated list;
# "install" installs the whole project), and leaves the copying of the rest to the caller.
cmake_build() {
  local name=$1 src=$2 targets=$3; shift 3
  say "$name: configure"
  emcmake cmake -S "$src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" "$@" > "$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; die "$name: configure failed (log above)"; }
  say "$name: build"
  if [ "$targets" = install ]; then
    cmake --build "$work/build-$name" -j "$jobs" >> "$work/$name.log" 2>&1 &&
      cmake --install "$work/build-$name" >> "$work/$name.log" 2>&1
  else
    # shellcheck disable=SC2086
    cmake --build "$work/build-$name" -j "$jobs" --target $targets >> "$work/$name.log" 2>&1
  fi || { tail -40 "$work/$name.log" >&2; die "$name: build failed (log above)"; }
}

# The headers under `dir` of source tree `src` into include/`dest`, keeping their folders.
copy_headers() { # src dir dest
  (cd "$1" && find "$2" -name '*.h' -exec install -D -m 644 {} "$stage/include/$3/{}" \;)
}

# SDL2: static, no threads (the page runs on one thread); its own Emscripten video, audio and
# touch; the subsystems the game does not use are left out.
cmake_build sdl2 "$(srcdir libsdl2)" install -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
  -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF

# Bullet: the float build, and of it only the three libraries the game links.
bullet_src=$(srcdir bullet)
cmake_build bullet "$bullet_src" "BulletDynamics BulletCollision LinearMath" -DUSE_DOUBLE_PRECISION=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
  -DCMAKE_POLICY_DEFAULT_CMP0077=NEW
for lib in BulletDynamics BulletCollision LinearMath; do
  find "$work/build-bullet" -name "lib$lib.a" -exec install -m 644 {} "$stage/lib/" \;
done
for dir in BulletDynamics BulletCollision LinearMath; do copy_headers "$bullet_src/src" "$dir" bullet; done
install -m 644 "$bullet_src"/src/btBulletDynamicsCommon.h "$bullet_src"/src/btBulletCollisionCommon.h "$stage/include/bullet/"

# Recast/Detour: the two libraries the game links.
recast_src=$(srcdir recastnavigation)
cmake_build recast "$recast_src" "Recast Detour" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF \
  -DRECASTNAVIGATION_EXAMPLES=OFF
for lib in Recast Detour; do
  find "$work/build-recast" -name "lib$lib.a" -exec install -m 644 {} "$stage/lib/" \;
  install -D -m 644 "$recast_src/$lib/Include/"*.h -t "$stage/include/recastnavigation/"
done

# SQLite: Debian's tree has no amalgamation; its own makefile generates one with tclsh on the host.
sqlite_src=$(srcdir sqlite3)
say "sqlite3: amalgamation"
mkdir -p "$work/build-sqlite3"
(cd "$work/build-sqlite3" && "$sqlite_src/configure" --disable-tcl > "$work/sqlite3.log" 2>&1 &&
  make -j "$jobs" sqlite3.c >> "$work/sqlite3.log" 2>&1) ||
  { tail -40 "$work/sqlite3.log" >&2; die "sqlite3: amalgamation failed (log above)"; }
say "sqlite3: build"
emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
  -c "$work/build-sqlite3/sqlite3.c" -o "$work/build-sqlite3/sqlite3.o"
emar rcs "$stage/lib/libsqlite3.a" "$work/build-sqlite3/sqlite3.o"
cp "$work/build-sqlite3/sqlite3.h" "$work/build-sqlite3/sqlite3ext.h" "$stage/include/"

# Dear ImGui: the core only (the game draws through its draw lists and font atlas, no backend).
imgui_src=$(srcdir imgui)
say "imgui: build"
mkdir -p "$work/build-imgui" "$stage/include/imgui"
for f in imgui imgui_draw imgui_tables imgui_widgets; do
  em++ $cflags -std=c++17 -I"$imgui_src" -c "$imgui_src/$f.cpp" -o "$work/build-imgui/$f.o"
done
emar rcs "$stage/lib/libimgui.a" "$work/build-imgui"/*.o
cp "$imgui_src"/imgui.h "$imgui_src"/imgui_internal.h "$imgui_src"/imconfig.h \
   "$imgui_src"/imstb_rectpack.h "$imgui_src"/imstb_textedit.h "$imgui_src"/imstb_truetype.h "$stage/include/imgui/"

# stb: the headers, and the implementations the game uses in a library, as Debian's libstb does.
stb_src=$(srcdir libstb)
say "stb: build"
mkdir -p "$work/build-stb"
cp "$stb_src"/stb_image.h "$stb_src"/stb_image_write.h "$stage/include/"
printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' > "$work/build-stb/stb.c"
emcc $cflags -I"$stage/include" -c "$work/build-stb/stb.c" -o "$work/build-stb/stb.o"
emar rcs "$stage/lib/libstb.a" "$work/build-stb/stb.o"

printf '%s\n' "$manifest" > "$stage/VERSIONS"
touch "$stage/.complete"
say "done: $prefix"
echo "$prefix"
