#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

constinit SafeNumeric<uint64_t> RID_AllocBase::base_id { 1 };

void RID_AllocBase::_report_leaks(uint32_t p_count, const char *p_type_name) {
	print_error(vformat("ERROR: %d RID allocations of type '%s' were leaked at exit.", p_count, p_type_name));
}

String RID_AllocBase::_limit_message(const char *p_description) {
	if (!p_description) {
		return "Element limit reached.";
	}
	return vformat("Element limit for RID of type '%s' reached.", p_description);
}
