#include "core/templates/paged_allocator.h"

bool leak_reporting_enabled = true;
