// Index creation not written yet: the command does nothing.
#include "addon/index/IndexCommands.h"

void RunIndexWizard() {}
