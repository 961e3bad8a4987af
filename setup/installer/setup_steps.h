// Steps of the installer's start that other modules provide.
#pragma once

#include "setup/installer/silent/silent_install.h"

// Puts the removal of the old client's autorun value into the registry delete list.
void QueueOldAutorunRemoval();
