# Shared settings of the build scripts; sourced, not run.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=true
jobs=${VQ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# configure DIR [cmake args...]: configures a Ninja build tree once, again when asked.
configure() {
  local dir=$1; shift
  cmake -S "$top" -B "$top/$dir" -G Ninja "$@" >/dev/null
}
# The test targets use precompiled headers; ccache caches such compiles only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
