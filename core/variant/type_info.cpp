// Dotted enumeration names of argument descriptions.
#include "core/variant/type_info.h"

StringName enum_qualified_name_to_class_info_name(const String &p_qualified_name) {
	// Only the last two non-empty parts count: the class and the enumeration.
	String previous;
	String last;
	int found = 0;
	const int count = p_qualified_name.get_slice_count("::");
	for (int i = 0; i < count; i++) {
		const String part = p_qualified_name.get_slice("::", i);
		if (part.is_empty()) {
			continue;
		}
		previous = last;
		last = part;
		found++;
	}
	if (found <= 1) {
		return StringName(last);
	}
	return StringName(previous + "." + last);
}
