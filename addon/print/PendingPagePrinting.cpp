// Page printing is not written yet: the test page offered after an atlas is
// created prints nothing. Delete this file when PrintSmallPage lands.
#include "addon/atlas/PagePrinting.h"

bool PrintSmallPage(XGOOBJECT*) {
    return false;
}
