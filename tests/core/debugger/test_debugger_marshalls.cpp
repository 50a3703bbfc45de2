#include "core/debugger/debugger_marshalls.h"

#include "core/object/object.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using ScriptStackVariable = DebuggerMarshalls::ScriptStackVariable;
using ScriptStackDump = DebuggerMarshalls::ScriptStackDump;
using OutputError = DebuggerMarshalls::OutputError;

TEST(DebuggerMarshalls, OutputErrorRoundTripsInItsFlatLayout) {
	OutputError e;
	e.hr = 1;
	e.min = 2;
	e.sec = 3;
	e.msec = 4;
	e.source_file = "res://a.vx";
	e.source_func = "f";
	e.source_line = 9;
	e.error = "boom";
	e.error_descr = "it broke";
	e.warning = true;
	e.callstack.push_back({ "res://a.vx", "f", 9 });
	e.callstack.push_back({ "res://b.vx", "g", 2 });

	const Array arr = e.serialize();
	const Array expected = { 1, 2, 3, 4, "res://a.vx", "f", 9, "boom", "it broke", true, 6,
		"res://a.vx", "f", 9, "res://b.vx", "g", 2 };
	EXPECT_EQ(arr, expected);

	OutputError back;
	ASSERT_TRUE(back.deserialize(arr));
	EXPECT_EQ(back.serialize(), expected);

	// An empty call stack ends the array at element 10 = 0.
	OutputError empty;
	EXPECT_EQ(empty.serialize().size(), 11);
	EXPECT_EQ(int(empty.serialize()[10]), 0);
}

TEST(DebuggerMarshalls, StackDumpCarriesFileLineFunction) {
	ScriptStackDump d;
	EXPECT_EQ(d.serialize(), Array{ 0 });
	d.frames.push_back({ "res://a.vx", "f", 3 });
	const Array arr = d.serialize();
	EXPECT_EQ(arr, (Array{ 3, "res://a.vx", 3, "f" }));
	ScriptStackDump back;
	ASSERT_TRUE(back.deserialize(arr));
	ASSERT_EQ(back.frames.size(), 1);
	EXPECT_EQ(back.frames.front()->get().func, "f");
	EXPECT_EQ(back.frames.front()->get().line, 3);
}

TEST(DebuggerMarshalls, StackVariableDropsFreedObjectsAndOversizedValues) {
	ScriptStackVariable v;
	v.name = "node";
	v.type = 0;
	Object *obj = memnew(Object);
	v.value = Variant(obj);
	memdelete(obj);
	Array arr = v.serialize();
	EXPECT_EQ(int(arr[2]), int(Variant::OBJECT));
	EXPECT_EQ(arr[3].get_type(), Variant::NIL);

	// A byte array of n bytes encodes to 8 bytes of header and length plus n
	// rounded up to 4: 1,048,568 bytes make exactly 1 MiB, one more goes over.
	struct {
		int bytes;
		bool sent;
	} cases[] = { { 1048568, true }, { 1048569, false } };
	for (const auto &c : cases) {
		PackedByteArray data;
		data.resize(c.bytes);
		v.value = data;
		arr = v.serialize(1 << 20);
		EXPECT_EQ(int(arr[2]), int(Variant::PACKED_BYTE_ARRAY));
		EXPECT_EQ(arr[3].get_type() == Variant::PACKED_BYTE_ARRAY, c.sent) << c.bytes;
	}

	ScriptStackVariable back;
	ASSERT_TRUE(back.deserialize(Array{ "x", 1, int(Variant::INT), 5 }));
	EXPECT_EQ(back.name, "x");
	EXPECT_EQ(back.type, 1);
	EXPECT_EQ(back.var_type, int(Variant::INT));
	EXPECT_EQ(int(back.value), 5);
}

TEST(DebuggerMarshalls, MalformedRecordsAreRefused) {
	struct {
		const char *what;
		bool (*read)(const Array &);
		Array arr;
		const char *report;
	} cases[] = {
		{ "variable short", [](const Array &a) { ScriptStackVariable v; return v.deserialize(a); }, Array{ "x", 1, 2 },
				"Malformed ScriptStackVariable message from script debugger, message too short. Expected size: 4, actual size: 3" },
		{ "variable long", [](const Array &a) { ScriptStackVariable v; return v.deserialize(a); }, Array{ "x", 1, 2, 3, 4 },
				"Malformed ScriptStackVariable message from script debugger, message too long. Expected size: 4, actual size: 5" },
		{ "dump empty", [](const Array &a) { ScriptStackDump d; return d.deserialize(a); }, Array(),
				"Malformed ScriptStackDump message from script debugger, message too short. Expected size: 1, actual size: 0" },
		{ "dump short", [](const Array &a) { ScriptStackDump d; return d.deserialize(a); }, Array{ 3, "f", 1 },
				"Malformed ScriptStackDump message from script debugger, message too short. Expected size: 4, actual size: 3" },
		{ "dump long", [](const Array &a) { ScriptStackDump d; return d.deserialize(a); }, Array{ 4, "a", 1, "b", "x" },
				"Malformed ScriptStackDump message from script debugger, message too long. Expected size: 4, actual size: 5" },
		// A count near 2^32 must not wrap past the array's end.
		{ "dump huge count", [](const Array &a) { ScriptStackDump d; return d.deserialize(a); }, Array{ int64_t(0xFFFFFFFF), "a", 1, "f" },
				"Malformed ScriptStackDump message from script debugger, message too short. Expected size: 4294967296, actual size: 4" },
		{ "error short", [](const Array &a) { OutputError e; return e.deserialize(a); }, Array{ 0, 0, 0, 0, "", "", 0, "", "", false },
				"Malformed OutputError message from script debugger, message too short. Expected size: 11, actual size: 10" },
		{ "error huge count", [](const Array &a) { OutputError e; return e.deserialize(a); }, Array{ 0, 0, 0, 0, "", "", 0, "", "", false, int64_t(0xFFFFFFF6), "a" },
				"Malformed OutputError message from script debugger, message too short. Expected size: 4294967297, actual size: 12" },
		{ "error long", [](const Array &a) { OutputError e; return e.deserialize(a); }, Array{ 0, 0, 0, 0, "", "", 0, "", "", false, 0, "extra" },
				"Malformed OutputError message from script debugger, message too long. Expected size: 11, actual size: 12" },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		EXPECT_FALSE(c.read(c.arr)) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
	}
}

} // namespace

#include "core/input/input_event.h"
#include "core/input/shortcut.h"

namespace {

TEST(DebuggerMarshalls, KeyShortcutsTravelAsFlaggedKeyCodes) {
	Ref<Shortcut> shortcut;
	shortcut.instantiate();
	Ref<InputEventJoypadButton> pad;
	pad.instantiate();
	const Ref<InputEventKey> a = InputEventKey::create_reference(KEY_A);
	const Ref<InputEventKey> b = InputEventKey::create_reference(KEY_B, true);
	shortcut->set_events(Array{ Variant(a.ptr()), Variant(pad.ptr()), Variant(b.ptr()) });
	Array keys;
	{
		ErrorCapture errors;
		keys = DebuggerMarshalls::serialize_key_shortcut(shortcut);
		EXPECT_GT(errors.count_reports(), 0u) << "the joypad event is left out";
	}
	EXPECT_EQ(keys, (Array{ false, int64_t(KEY_A), true, int64_t(KEY_B) }));

	Ref<Shortcut> back = DebuggerMarshalls::deserialize_key_shortcut(keys);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(DebuggerMarshalls::serialize_key_shortcut(back), keys);

	ErrorCapture errors;
	back = DebuggerMarshalls::deserialize_key_shortcut(Array{ true, 65, "x", 66 });
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_events().size(), 1);
	EXPECT_GT(errors.count_reports(), 0u);
	EXPECT_TRUE(DebuggerMarshalls::deserialize_key_shortcut(Array()).is_null());
	EXPECT_TRUE(DebuggerMarshalls::deserialize_key_shortcut(Array{ true }).is_null());
	EXPECT_TRUE(DebuggerMarshalls::serialize_key_shortcut(Ref<Shortcut>()).is_empty());
}

} // namespace
