# Sourced by the browser build's scripts: where their caches live (outside the checkout, reused by
# every later run on this machine) and how Debian's emscripten is run.
web_cache=${NOLT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nolt-story}
# emcc's JavaScript tools need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3
# The output JavaScript run under node (CMake's try_run): node's own fetch would take the place
# of reading the wasm file.
web_node_emulator="/usr/bin/node;--no-experimental-fetch"
web_jobs=${JOBS:-$(nproc)}
