#pragma once
// Map documents keep the subtypes' draw layers (section "draw-layers").

namespace xgo {

// Registers the section; called once per session start.
void registerDrawLayerDocumentSection();

}  // namespace xgo
