// Where the nodes of script-value trees come from (see ScriptNodes.cpp).
#pragma once

// Whether this build takes nodes of up to 128 bytes from the free lists; false under the address
// sanitizer, where every node comes from the heap so that a use after release is caught.
bool ScriptNodesArePooled();
