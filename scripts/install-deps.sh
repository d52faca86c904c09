#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: packages already present are skipped, and nothing runs when all are there.
# Works as root or through sudo. With --fuzz, also clang 19 and its sanitizer and libFuzzer
# runtimes (make fuzz). With --web, what the browser build and its tests need: Debian's emscripten,
# tclsh (SQLite's amalgamation is generated on the host), Node.js with npm, and chromium.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libglm-dev
  libbullet-dev librecast-dev
  libsqlite3-dev nlohmann-json3-dev libcpp-httplib-dev
  libimgui-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth clang-format
  dpkg-dev file help2man lintian
)
case "${1:-}" in
  --fuzz) packages+=(clang-19 libclang-rt-19-dev) ;;
  --web)
    packages+=(emscripten tcl nodejs chromium)
    # A Node.js from outside Debian brings its own npm; Debian's comes as a package of its own.
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps.sh: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi

echo "install-deps.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
