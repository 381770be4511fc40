#pragma once
// Print layouts travel with their map document (section "layouts").

namespace xgo::layout {

// Registers the layouts' section of the map document. Called when a host
// session is created (the engine is a static library: a registration left to
// a static initialiser would be dropped by the linker).
void registerLayoutDocumentSection();

}  // namespace xgo::layout
