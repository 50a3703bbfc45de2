#include "platform/windows/windows_callbacks.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

void call_reporting_failure(const Callable &p_callable, const Variant **p_args, int p_argcount, const char *p_format) {
	if (!p_callable.is_valid()) {
		return;
	}
	Variant ret;
	Callable::CallError ce;
	p_callable.callp(p_args, p_argcount, ret, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT(vformat(String(p_format), Variant::get_callable_error_text(p_callable, p_args, p_argcount, ce)));
	}
}
