// The node allocator compiled into this binary without the address sanitizer, so that its free
// lists are used: every other test binary runs under the sanitizer, where nodes come from the
// heap. The library's copy is then not linked in.
#include "core/ScriptNodes.cpp"
