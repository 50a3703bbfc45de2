#include "core/core_constants.h"

#include "core/error_reporting/error_list.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/os/midi_driver.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The table is filled once per test and emptied after it, as start-up and
// shutdown do.
class CoreConstantsTest : public ::testing::Test {
protected:
	void SetUp() override { CoreConstants::register_global_constants(); }
	void TearDown() override { CoreConstants::unregister_global_constants(); }

	static std::vector<std::pair<std::string, int64_t>> enum_values(const char *p_enum) {
		HashMap<StringName, int64_t> values;
		CoreConstants::get_enum_values(StringName(p_enum), &values);
		std::vector<std::pair<std::string, int64_t>> out;
		for (const KeyValuePair<StringName, int64_t> &kv : values) {
			out.emplace_back(String(kv.key).utf8().get_data(), kv.value);
		}
		return out;
	}
};

// Callers count positions from 0 to the count; anything else is a caller
// error that ends the program with a fatal index report.
TEST_F(CoreConstantsTest, PositionOutsideTheTableIsFatal) {
	const int count = CoreConstants::get_global_constant_count();
	EXPECT_STREQ(CoreConstants::get_global_constant_name(count - 1), "OP_MAX");
	EXPECT_DEATH(CoreConstants::get_global_constant_value(count), "FATAL: .*p_index.*size\\(\\)");
	EXPECT_DEATH(CoreConstants::get_global_constant_name(-1), "FATAL: .*p_index");
	EXPECT_DEATH(CoreConstants::is_global_constant_bitfield(count), "FATAL: ");
}

TEST_F(CoreConstantsTest, FindsConstantsByNameWithValueEnumAndIndex) {
	struct Case {
		const char *name;
		int index;
		int64_t value;
		const char *enum_name;
		bool bitfield;
	};
	const Case cases[] = {
		{ "SIDE_LEFT", 0, 0, "Side", false },
		{ "KEY_ESCAPE", 41, 4194305, "Key", false },
		{ "KEY_A", 194, 65, "Key", false },
		{ "KEY_MASK_SHIFT", 235, 0x2000000, "KeyModifierMask", true },
		{ "JOY_BUTTON_INVALID", 259, -1, "JoyButton", false },
		{ "ERR_BUG", 358, 47, "Error", false },
		{ "TYPE_NIL", 446, 0, "Variant.Type", false },
		{ "TYPE_INT", 448, 2, "Variant.Type", false },
		{ "OP_ADD", 492, 6, "Variant.Operator", false },
		{ "OP_MAX", 511, 25, "Variant.Operator", false },
		{ "PROPERTY_USAGE_NONE", 405, 0, "PropertyUsageFlags", true },
		{ "METHOD_FLAGS_DEFAULT", 445, 1, "MethodFlags", true },
	};
	ASSERT_EQ(CoreConstants::get_global_constant_count(), 512);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(CoreConstants::is_global_constant(StringName(c.name)));
		const int index = CoreConstants::get_global_constant_index(StringName(c.name));
		EXPECT_EQ(index, c.index);
		EXPECT_STREQ(CoreConstants::get_global_constant_name(index), c.name);
		EXPECT_EQ(CoreConstants::get_global_constant_value(index), c.value);
		EXPECT_EQ(CoreConstants::get_global_constant_enum(index), StringName(c.enum_name));
		EXPECT_EQ(CoreConstants::is_global_constant_bitfield(index), c.bitfield);
	}
}

// The published numbers must be the engine's own, or scripts would compare
// against values the engine never returns.
TEST_F(CoreConstantsTest, ValuesMatchTheEngineEnums) {
	const std::pair<const char *, int64_t> cases[] = {
		{ "KEY_A", KEY_A },
		{ "KEY_ESCAPE", KEY_ESCAPE },
		{ "KEY_KP_9", KEY_KP_9 },
		{ "KEY_JIS_KANA", KEY_JIS_KANA },
		{ "KEY_SECTION", KEY_SECTION },
		{ "KEY_MASK_GROUP_SWITCH", KEY_MASK_GROUP_SWITCH },
		{ "MIDI_MESSAGE_SYSTEM_RESET", MIDI_MESSAGE_SYSTEM_RESET },
		{ "ERR_BUG", ERR_BUG },
		{ "ERR_PRINTER_ON_FIRE", ERR_PRINTER_ON_FIRE },
		{ "PROPERTY_HINT_FILE_PATH", PROPERTY_HINT_FILE_PATH },
		{ "PROPERTY_USAGE_SECRET", PROPERTY_USAGE_SECRET },
		{ "METHOD_FLAG_VIRTUAL_REQUIRED", METHOD_FLAG_VIRTUAL_REQUIRED },
		{ "TYPE_PACKED_VECTOR4_ARRAY", Variant::PACKED_VECTOR4_ARRAY },
		{ "TYPE_MAX", Variant::VARIANT_MAX },
		{ "OP_ADD", Variant::OP_ADD },
		{ "OP_MAX", Variant::OP_MAX },
	};
	for (const auto &[name, value] : cases) {
		SCOPED_TRACE(name);
		const int index = CoreConstants::get_global_constant_index(StringName(name));
		ASSERT_GE(index, 0);
		EXPECT_EQ(CoreConstants::get_global_constant_value(index), value);
	}
}

TEST_F(CoreConstantsTest, EveryConstantBelongsToARegisteredEnumAndNamesAreUnique) {
	const int count = CoreConstants::get_global_constant_count();
	int bitfields = 0;
	for (int i = 0; i < count; i++) {
		const StringName name(CoreConstants::get_global_constant_name(i));
		EXPECT_EQ(CoreConstants::get_global_constant_index(name), i) << CoreConstants::get_global_constant_name(i);
		EXPECT_TRUE(CoreConstants::is_global_enum(CoreConstants::get_global_constant_enum(i)));
		EXPECT_FALSE(CoreConstants::get_global_constant_reserved_flag(i));
		bitfields += CoreConstants::is_global_constant_bitfield(i) ? 1 : 0;
	}
	// KeyModifierMask 9 + MouseButtonMask 5 + PropertyUsageFlags 32 + MethodFlags 9.
	EXPECT_EQ(bitfields, 55);
}

TEST_F(CoreConstantsTest, EnumNamesAreTheDottedFormsOnly) {
	const std::pair<const char *, bool> cases[] = {
		{ "Variant.Type", true },
		{ "Variant.Operator", true },
		{ "Side", true },
		{ "MIDIMessage", true },
		{ "Variant::Type", false },
		{ "Type", false },
		{ "Operator", false },
		{ "KEY_A", false },
	};
	for (const auto &[name, is_enum] : cases) {
		EXPECT_EQ(CoreConstants::is_global_enum(StringName(name)), is_enum) << name;
	}
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("Key")));
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("ERR_OK")));
}

TEST_F(CoreConstantsTest, EnumValuesFollowRegistrationOrderNotValueOrder) {
	using Values = std::vector<std::pair<std::string, int64_t>>;
	EXPECT_EQ(enum_values("Side"), (Values { { "SIDE_LEFT", 0 }, { "SIDE_TOP", 1 }, { "SIDE_RIGHT", 2 }, { "SIDE_BOTTOM", 3 } }));
	EXPECT_EQ(enum_values("Orientation"), (Values { { "VERTICAL", 1 }, { "HORIZONTAL", 0 } }));

	const Values hints = enum_values("PropertyHint");
	ASSERT_EQ(hints.size(), 45u);
	EXPECT_EQ(hints[13], (std::pair<std::string, int64_t>("PROPERTY_HINT_LAYERS_AVOIDANCE", 37)));

	// Shared values keep their own names.
	const Values usage = enum_values("PropertyUsageFlags");
	ASSERT_EQ(usage.size(), 32u);
	EXPECT_EQ(usage[1], (std::pair<std::string, int64_t>("PROPERTY_USAGE_STORAGE", 2)));
	EXPECT_EQ(usage[31], (std::pair<std::string, int64_t>("PROPERTY_USAGE_NO_EDITOR", 2)));

	const Values keys = enum_values("Key");
	ASSERT_EQ(keys.size(), 193u);
	EXPECT_EQ(keys.front().first, "KEY_NONE");
	EXPECT_EQ(keys.back().first, "KEY_SECTION");
	EXPECT_EQ(enum_values("Error").size(), 49u);
	EXPECT_EQ(enum_values("Variant.Type").size(), 40u);
	EXPECT_EQ(enum_values("JoyAxis").front(), (std::pair<std::string, int64_t>("JOY_AXIS_INVALID", -1)));
}

TEST_F(CoreConstantsTest, EnumValuesMergeIntoTheCallersMap) {
	HashMap<StringName, int64_t> values;
	values[StringName("SIDE_LEFT")] = 7;
	values[StringName("OTHER")] = 9;
	CoreConstants::get_enum_values(StringName("Side"), &values);
	EXPECT_EQ(values.size(), 5u);
	EXPECT_EQ(values[StringName("SIDE_LEFT")], 0);
	EXPECT_EQ(values[StringName("OTHER")], 9);
}

TEST_F(CoreConstantsTest, MissesAreReportedAndChangeNothing) {
	{
		ErrorCapture capture;
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("NO_SUCH_CONSTANT")), -1);
		EXPECT_TRUE(capture.contains("Trying to get index of non-existing constant."));
	}
	{
		ErrorCapture capture;
		CoreConstants::get_enum_values(StringName("Side"), nullptr);
		EXPECT_TRUE(capture.contains("Trying to get enum values with null map."));
	}
	{
		ErrorCapture capture;
		HashMap<StringName, int64_t> values;
		values[StringName("KEEP")] = 1;
		CoreConstants::get_enum_values(StringName("Variant::Type"), &values);
		EXPECT_TRUE(capture.contains("Trying to get values of non-existing enum."));
		EXPECT_EQ(values.size(), 1u);
	}
}

TEST_F(CoreConstantsTest, SecondRegistrationIsRefusedAndUnregisterEmptiesTheTable) {
	{
		ErrorCapture capture;
		CoreConstants::register_global_constants();
		EXPECT_EQ(capture.count_reports(), 1u);
	}
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 512);
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("KEY_A")), 194);

	CoreConstants::unregister_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("KEY_A")));
	EXPECT_FALSE(CoreConstants::is_global_enum(StringName("Key")));
	{
		ErrorCapture capture;
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("KEY_A")), -1);
		EXPECT_TRUE(capture.contains("Trying to get index of non-existing constant."));
	}
	CoreConstants::register_global_constants(); // TearDown empties it again
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 512);
}

} // namespace
