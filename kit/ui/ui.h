// The kit's public face in one include: windows built from XML layouts, controls, the
// skin's global definitions, string table and resources. See kit/ui/README.md.
#pragma once

#include "ui/control/box.h"
#include "ui/control/button.h"
#include "ui/control/check_box.h"
#include "ui/control/combo.h"
#include "ui/control/control.h"
#include "ui/control/event.h"
#include "ui/control/label.h"
#include "ui/control/progress.h"
#include "ui/control/rich_edit.h"
#include "ui/control/slider.h"
#include "ui/core/dpi_settings.h"
#include "ui/core/global_manager.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_files.h"
#include "ui/window/window.h"
#include "ui/window/window_impl_base.h"
