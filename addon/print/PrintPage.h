#pragma once
// Printing one page of the active atlas through its page layout template.
#include <xgo.h>

// Prints a small page (subtype D); false when it was not printed.
bool PrintSmallPage(XGOOBJECT* page);
