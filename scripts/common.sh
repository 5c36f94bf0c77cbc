# Shared settings of the build scripts; sourced, not run.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=true
jobs=${VQ_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The test tree's settings (scripts/test, tools/make_music.sh). -g1 keeps the line tables and the
# inlined frames that the sanitizers' stack traces print, and drops the variables and types a
# debugger shows, which cost about a fifth of a sanitized compile and most of the linkers' input.
# For a debugging session, configure a tree of your own with -g.
test_tree_flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DVQ_SANITIZE=ON -DVQ_TESTS=ON)

# configure DIR [cmake args...]: configures a Ninja build tree once, again when asked.
configure() {
  local dir=$1; shift
  cmake -S "$top" -B "$top/$dir" -G Ninja "$@" >/dev/null
}
# The test targets use precompiled headers; ccache caches such compiles only with these.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
