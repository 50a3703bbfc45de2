// Checks on the description scripts get of a bound argument or result that is
// a flag set of an enumeration (an INT with the bit-field usage and the dotted
// enumeration name) or a plain enumeration.
#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"

#include <gtest/gtest.h>

// What p_info must say for a flag set of p_class_name ("TextServer.LineBreakFlag"):
// usage 518 is the default usage 6 and the bit-field flag 512.
inline void expect_flag_set_info(const PropertyInfo &p_info, const char *p_class_name, const char *p_where = "") {
	EXPECT_EQ(p_info.type, Variant::INT) << p_where;
	EXPECT_EQ(p_info.hint, PROPERTY_HINT_NONE) << p_where;
	EXPECT_EQ(p_info.usage, 518u) << p_where;
	EXPECT_EQ(p_info.class_name, StringName(p_class_name)) << p_where;
}

// The same for one value of a plain enumeration: usage 65542 is the default
// usage and the enumeration flag 65536.
inline void expect_enum_info(const PropertyInfo &p_info, const char *p_class_name, const char *p_where = "") {
	EXPECT_EQ(p_info.type, Variant::INT) << p_where;
	EXPECT_EQ(p_info.hint, PROPERTY_HINT_NONE) << p_where;
	EXPECT_EQ(p_info.usage, 65542u) << p_where;
	EXPECT_EQ(p_info.class_name, StringName(p_class_name)) << p_where;
}

// A setter whose argument p_argument and a getter whose result are flag sets
// of p_class_name.
inline void expect_flag_set_accessors(const char *p_class, const char *p_setter, int p_argument, const char *p_getter, const char *p_class_name) {
	MethodInfo set;
	ASSERT_TRUE(ClassDB::get_method_info(p_class, p_setter, &set)) << p_setter;
	MethodInfo get;
	ASSERT_TRUE(ClassDB::get_method_info(p_class, p_getter, &get)) << p_getter;
	ASSERT_GT(set.arguments.size(), p_argument) << p_setter;
	expect_flag_set_info(set.arguments[p_argument], p_class_name, p_setter);
	expect_flag_set_info(get.return_info, p_class_name, p_getter);
}
