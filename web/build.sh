#!/bin/sh
# Builds the page into OUTDIR: the programs compiled with Emscripten
# (colreformat.js and colreformat.wasm, in the build folder build-web) and
# the page's own files beside them. Serve OUTDIR as it is, for example
#   python3 -m http.server --bind 127.0.0.1 -d OUTDIR
#
#   web/build.sh OUTDIR
set -eu
out=${1:?usage: web/build.sh OUTDIR}
cd "$(dirname "$0")/.."
# Emscripten's JavaScript optimizer needs acorn, which Debian keeps here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Exceptions as WebAssembly has them: a refusal or a failure report ends a
# run by throwing, which the default build would turn into an abort.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DREFORMAT_LINE_EDITING=OFF \
  -DCMAKE_CXX_FLAGS=-fwasm-exceptions -DCMAKE_EXE_LINKER_FLAGS=-fwasm-exceptions >/dev/null
cmake --build build-web -j2 --target colreformat_web
mkdir -p "$out"
cp build-web/web/colreformat.js build-web/web/colreformat.wasm "$out"/
cp web/index.html web/style.css web/page.js web/worker.js web/plots.js web/zip.js "$out"/
echo "web/build.sh: the page is in $out" >&2
