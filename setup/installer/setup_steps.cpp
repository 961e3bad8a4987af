#include "installer/setup_steps.h"

#include "setup_data.h"

void QueueOldAutorunRemoval() { CSetupData::QueueOldAutorunRemoval(); }
