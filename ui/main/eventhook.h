#pragma once

// The hook moved to the common components, where the record dialogs use it too.
#include "ui/common/eventhook.h"
