// Calling the callables this platform layer keeps (dialog, menu and popup
// callbacks): a callable that is not valid is not called, and a failed call
// is reported with the callback's kind and the call-error text, then ignored.
#pragma once

#include "core/variant/callable.h"

// p_format holds one "%s", for the call-error text ("Failed to execute menu
// callback: %s.").
void call_reporting_failure(const Callable &p_callable, const Variant **p_args, int p_argcount, const char *p_format);
