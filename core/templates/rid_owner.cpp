#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"

#include <cstdio>

constinit SafeNumeric<uint64_t> RID_AllocBase::base_id { 1 };

void RID_AllocBase::_report_leaks(uint32_t p_count, const char *p_type_name) {
	char text[512];
	snprintf(text, sizeof(text), "ERROR: %d RID allocations of type '%s' were leaked at exit.", int(p_count), p_type_name);
	print_error(String(text));
}

const char *RID_AllocBase::_limit_message(const char *p_description, char *r_buffer, size_t p_size) {
	if (!p_description) {
		return "Element limit reached.";
	}
	snprintf(r_buffer, p_size, "Element limit for RID of type '%s' reached.", p_description);
	return r_buffer;
}
