#pragma once
// Printing one page of the active atlas through its page layout template:
// what atlas generation asks of the print subsystem. Declared here and
// defined in addon/print, which sits above atlas, so that generation needs
// no include of the print folder.
#include <xgo.h>

// Prints a small page (subtype D); false when it was not printed.
bool PrintSmallPage(XGOOBJECT* page);
