#include "core/io/marshalls.h"

#include "core/object/class_db.h"
#include "core/variant/callable.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

// Encodes twice (measuring, then writing) and checks both passes agree.
Bytes encode(const Variant &p_value, bool p_full_objects = false, Error *r_err = nullptr) {
	int measured = -1;
	const Error first = encode_variant(p_value, nullptr, measured, p_full_objects);
	if (r_err) {
		*r_err = first;
	}
	if (first != OK) {
		return Bytes();
	}
	Bytes out(size_t(measured), 0xEE);
	int written = -1;
	EXPECT_EQ(encode_variant(p_value, out.data(), written, p_full_objects), OK);
	EXPECT_EQ(written, measured);
	return out;
}

struct Decoded {
	Error err;
	Variant value;
	int len;
};

Decoded decode(const Bytes &p_bytes, bool p_allow_objects = false, int p_len = -1) {
	Decoded d{ OK, Variant(), -1 };
	d.value = String("untouched");
	d.err = decode_variant(d.value, p_bytes.data(), p_len < 0 ? int(p_bytes.size()) : p_len, &d.len, p_allow_objects);
	return d;
}

std::string hex(const Bytes &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < p_bytes.size(); i++) {
		if (i && i % 4 == 0) {
			out += ' ';
		}
		out += digits[p_bytes[i] >> 4];
		out += digits[p_bytes[i] & 15];
	}
	return out;
}

Bytes words(std::initializer_list<uint32_t> p_words) {
	Bytes out;
	for (uint32_t w : p_words) {
		for (int i = 0; i < 4; i++) {
			out.push_back(uint8_t(w >> (8 * i)));
		}
	}
	return out;
}

// A stored class with a few properties for the full-object form.
class EncodedThing : public RefCounted {
	VXCLASS(EncodedThing, RefCounted);

	int64_t count = 0;
	String label;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_count", "count"), &EncodedThing::set_count);
		ClassDB::bind_method(D_METHOD("get_count"), &EncodedThing::get_count);
		ClassDB::bind_method(D_METHOD("set_label", "label"), &EncodedThing::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &EncodedThing::get_label);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "count"), "set_count", "get_count");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
	}

public:
	void set_count(int64_t p_count) { count = p_count; }
	int64_t get_count() const { return count; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
};

// Known to the class database but not instantiable.
class UnmadeThing : public Object {
	VXCLASS(UnmadeThing, Object);
};

class Marshalls : public testing::Test {
protected:
	static void SetUpTestSuite() {
		if (!ClassDB::class_exists("EncodedObjectAsID")) {
			ClassDB::register_class<EncodedObjectAsID>();
			ClassDB::register_class<EncodedThing>();
			ClassDB::register_abstract_class<UnmadeThing>();
		}
	}
};

Array nested_arrays(int p_levels) {
	Array inner;
	for (int i = 1; i < p_levels; i++) {
		Array outer;
		outer.push_back(inner);
		inner = outer;
	}
	return inner;
}

TEST_F(Marshalls, WorkedByteLayouts) {
	PackedStringArray abc;
	abc.push_back("abc");
	Array one_a;
	one_a.push_back(int64_t(1));
	one_a.push_back("a");
	PackedByteArray five;
	for (int i = 1; i <= 5; i++) {
		five.push_back(uint8_t(i));
	}
	NodePath path("/root/a:b");
	struct Case {
		Variant value;
		const char *bytes;
	} cases[] = {
		{ Variant(), "00000000" },
		{ true, "01000000 01000000" },
		{ int64_t(1), "02000000 01000000" },
		{ int64_t(2147483647), "02000000 ffffff7f" },
		{ int64_t(-2147483648LL), "02000000 00000080" },
		{ int64_t(2147483648LL), "02000100 00000080 00000000" },
		{ int64_t(-2147483649LL), "02000100 ffffff7f ffffffff" },
		{ 0.5, "03000000 0000003f" },
		{ 0.1, "03000100 9a999999 9999b93f" },
		{ std::numeric_limits<double>::infinity(), "03000000 0000807f" },
		{ String(), "04000000 00000000" },
		{ "abc", "04000000 03000000 61626300" },
		{ StringName("abcd"), "15000000 04000000 61626364" },
		{ abc, "22000000 01000000 04000000 61626300" },
		{ PackedStringArray({ "" }), "22000000 01000000 01000000 00000000" },
		{ one_a, "1c000000 02000000 02000000 01000000 04000000 01000000 61000000" },
		{ Callable(), "19000000" },
		{ Vector2i(-1, 2), "06000000 ffffffff 02000000" },
		{ Color(1, 0, 0, 1), "14000000 0000803f 00000000 00000000 0000803f" },
		{ five, "1d000000 05000000 01020304 05000000" },
		{ ::RID::from_uint64(0x0102030405060708ULL), "17000000 08070605 04030201" },
		{ path, "16000000 02000080 01000000 01000000 04000000 726f6f74 01000000 61000000 01000000 62000000" },
		{ Variant(static_cast<const Object *>(nullptr)), "00000000" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bytes);
		EXPECT_EQ(hex(encode(c.value)), c.bytes);
	}
}

TEST_F(Marshalls, NanTravelsAsDouble) {
	const Bytes b = encode(std::nan(""));
	ASSERT_EQ(b.size(), 12u);
	EXPECT_EQ(decode_uint32(b.data()), 0x10003u);
	const Decoded d = decode(b);
	ASSERT_EQ(d.err, OK);
	EXPECT_TRUE(std::isnan(double(d.value)));
}

TEST_F(Marshalls, EveryTypeRoundTrips) {
	Dictionary dict;
	dict["b"] = int64_t(2);
	dict[int64_t(1)] = Vector3(1, 2, 3);
	Array arr;
	arr.push_back(dict);
	arr.push_back(PackedInt32Array({ -1, 2 }));
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(int64_t(7));
	Dictionary typed_dict;
	typed_dict.set_typed(ContainerElementType(Variant::STRING), ContainerElementType(Variant::FLOAT));
	typed_dict["x"] = 1.5;
	Projection proj;
	proj.columns[3] = Vector4(1, 2, 3, 4);

	const Variant values[] = {
		Variant(),
		false,
		int64_t(-5),
		int64_t(1) << 50,
		2.25,
		1e300,
		from_utf8("ünïcode ✓"),
		Vector2(1.5, -2),
		Vector2i(3, -4),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(1, 2, 3),
		Vector3i(1, -2, 3),
		Transform2D(0.5, Vector2(3, 4)),
		Vector4(1, 2, 3, 4),
		Vector4i(1, 2, 3, -4),
		Plane(Vector3(0, 1, 0), 5),
		Quaternion(0.5, 0.5, 0.5, 0.5),
		::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)),
		Transform3D(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), Vector3(10, 11, 12)),
		proj,
		Color(0.25, 0.5, 0.75, 1),
		StringName("name"),
		NodePath("a/b:c:d"),
		NodePath("/abs"),
		::RID::from_uint64(42),
		Signal(ObjectID(uint64_t(77)), "pressed"),
		dict,
		arr,
		typed,
		typed_dict,
		PackedByteArray({ 1, 2, 3 }),
		PackedInt32Array({ 1, -2, 3 }),
		PackedInt64Array({ int64_t(1) << 40, -1 }),
		PackedFloat32Array({ 0.5f, -1.0f }),
		PackedFloat64Array({ 0.1, 1e-300 }),
		PackedStringArray({ String(), String("a"), String("abcd"), from_utf8("é") }),
		PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(1, 0, 0, 1) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
	for (const Variant &v : values) {
		SCOPED_TRACE(std::string(Variant::get_type_name(v.get_type()).utf8().get_data()));
		const Bytes b = encode(v);
		ASSERT_FALSE(b.empty());
		EXPECT_EQ(b.size() % 4, 0u);
		const Decoded d = decode(b);
		ASSERT_EQ(d.err, OK);
		EXPECT_EQ(d.len, int(b.size()));
		EXPECT_EQ(d.value.get_type(), v.get_type());
		EXPECT_TRUE(d.value.hash_compare(v));
		// Every shorter prefix is refused, never read past.
		for (size_t cut = 0; cut < b.size(); cut++) {
			ErrorCapture errors;
			Bytes prefix(b.begin(), b.begin() + long(cut));
			const Decoded short_d = decode(prefix);
			const bool only_padding_missing = v.get_type() == Variant::PACKED_BYTE_ARRAY && cut >= b.size() - 1;
			if (only_padding_missing) {
				EXPECT_EQ(short_d.err, OK) << cut;
				continue;
			}
			EXPECT_NE(short_d.err, OK) << cut;
			EXPECT_GT(errors.count_reports(), 0u) << cut;
			EXPECT_EQ(String(short_d.value), "untouched") << cut;
		}
	}
	// Typings survive.
	const Decoded t = decode(encode(typed));
	EXPECT_EQ(Array(t.value).get_typed_builtin(), uint32_t(Variant::INT));
	const Decoded td = decode(encode(typed_dict));
	EXPECT_EQ(Dictionary(td.value).get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(Dictionary(td.value).get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

TEST_F(Marshalls, ByteArrayPaddingPastTheEnd) {
	// Five bytes and no padding: the value reports its full 16 bytes...
	const Bytes five = words({ 29, 5, 0x04030201 });
	Bytes data = five;
	data.push_back(5);
	const Decoded d = decode(data);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(d.len, 16);
	EXPECT_EQ(PackedByteArray(d.value).size(), 5);

	// ...but inside a container it would leave less than nothing for the
	// rest, so the container refuses it.
	Bytes in_array = words({ 28, 1 });
	in_array.insert(in_array.end(), data.begin(), data.end());
	ErrorCapture errors;
	EXPECT_EQ(decode(in_array).err, ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("sub.used > r.left"));
}

TEST_F(Marshalls, HostileCountsAreRefusedBeforeAllocating) {
	struct Case {
		const char *what;
		Bytes bytes;
		Error err;
	} cases[] = {
		{ "array of 2^31-1", words({ 28, 0x7FFFFFFF }), ERR_INVALID_DATA },
		{ "array count with bit 31", words({ 28, 0xFFFFFFFF, 0 }), ERR_INVALID_DATA },
		{ "dictionary of 2^31-1", words({ 27, 0x7FFFFFFF, 0 }), ERR_INVALID_DATA },
		{ "dictionary entry without value", words({ 27, 1, 0 }), ERR_INVALID_DATA },
		{ "string array of 2^31-1", words({ 34, 0x7FFFFFFF, 0 }), ERR_INVALID_DATA },
		{ "int32 array larger than data", words({ 30, 3, 1, 2 }), ERR_INVALID_DATA },
		{ "int64 array overflowing", words({ 31, 0x7FFFFFFF, 0 }), ERR_INVALID_DATA },
		{ "negative byte count", words({ 29, 0xFFFFFFFF }), ERR_INVALID_DATA },
		{ "negative string length", words({ 4, 0xFFFFFFFF }), ERR_FILE_EOF },
		{ "string longer than data", words({ 4, 5, 0x61616161 }), ERR_FILE_EOF },
		{ "string padding missing", Bytes{ 4, 0, 0, 0, 1, 0, 0, 0, 'a' }, ERR_FILE_EOF },
		{ "node path of many names", words({ 22, 0x80000000 | 1000, 0, 0 }), ERR_INVALID_DATA },
		{ "object properties past data", words({ 24, 0, 0x7FFFFFFF }), ERR_UNAUTHORIZED },
		{ "unknown type", words({ 39 }), ERR_INVALID_DATA },
		{ "bad typing builtin", words({ 28 | (1 << 16), 39, 0 }), ERR_INVALID_DATA },
		{ "short header", Bytes{ 1, 0, 0 }, ERR_INVALID_DATA },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture errors;
		const Decoded d = decode(c.bytes);
		EXPECT_EQ(d.err, c.err);
		EXPECT_GT(errors.count_reports(), 0u);
		EXPECT_EQ(String(d.value), "untouched");
	}
}

TEST_F(Marshalls, HeaderAndLayoutDetails) {
	// Stray bits outside the flag fields are ignored.
	Decoded d = decode(words({ 2 | 0xFF00 | 0xFFF00000u, 9 }));
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(int64_t(d.value), 9);

	// Counts of arrays and dictionaries drop bit 31.
	d = decode(words({ 28, 0x80000001, 2, 3 }));
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(Array(d.value).size(), 1);

	// A repeated key keeps the later value.
	d = decode(words({ 27, 2, 2, 1, 2, 10, 2, 1, 2, 20 }));
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(Dictionary(d.value).size(), 1);
	EXPECT_EQ(int64_t(Dictionary(d.value)[int64_t(1)]), 20);

	// Reals may arrive as doubles and are narrowed.
	Bytes wide = words({ 5 | (1 << 16) });
	uint8_t field[8];
	encode_double(1.5, field);
	wide.insert(wide.end(), field, field + 8);
	encode_double(-2.0, field);
	wide.insert(wide.end(), field, field + 8);
	d = decode(wide);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(d.len, 20);
	EXPECT_EQ(Vector2(d.value), Vector2(1.5, -2));

	// A node path without bit 31 (the old text layout) is refused; flags
	// bit 1 brings one more subname.
	ErrorCapture errors;
	EXPECT_EQ(decode(words({ 22, 1, 0, 0, 1, 0x61 })).err, ERR_INVALID_DATA);
	d = decode(words({ 22, 0x80000001, 0, 2, 1, 0x61, 1, 0x62 }));
	ASSERT_EQ(d.err, OK);
	const NodePath np = d.value;
	EXPECT_EQ(np.get_name_count(), 1);
	EXPECT_EQ(np.get_subname_count(), 1);
	EXPECT_EQ(String(np.get_subnames()[0]), "b");

	// The text of a terminated string ends at its zero byte.
	d = decode(words({ 34, 1, 4, 0x00636261 }));
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(PackedStringArray(d.value)[0], "abc");
	// A zero or negative string-array count is empty.
	d = decode(words({ 34, 0xFFFFFFFF }));
	ASSERT_EQ(d.err, OK);
	EXPECT_TRUE(PackedStringArray(d.value).is_empty());
}

TEST_F(Marshalls, NestingDepthLimit) {
	// 1025 arrays: the innermost sits at depth 1024 and still encodes.
	const Bytes ok = encode(nested_arrays(Variant::MAX_RECURSION_DEPTH + 1));
	ASSERT_FALSE(ok.empty());
	EXPECT_EQ(decode(ok).err, OK);

	ErrorCapture errors;
	Error err;
	encode(nested_arrays(Variant::MAX_RECURSION_DEPTH + 2), false, &err);
	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(errors.contains("Potential infinite recursion detected. Bailing."));

	// The same chain written by hand decodes no further.
	Bytes deep;
	for (int i = 0; i < Variant::MAX_RECURSION_DEPTH + 1; i++) {
		const Bytes level = words({ 28, 1 });
		deep.insert(deep.end(), level.begin(), level.end());
	}
	const Bytes empty = words({ 28, 0 });
	deep.insert(deep.end(), empty.begin(), empty.end());
	EXPECT_EQ(decode(deep).err, ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(errors.contains("Variant is too deep. Bailing."));
}

TEST_F(Marshalls, ObjectsAsIds) {
	Ref<EncodedThing> thing;
	thing.instantiate();
	const uint64_t id = uint64_t(thing->get_instance_id());
	const Bytes b = encode(Variant(thing.ptr()));
	ASSERT_EQ(b.size(), 12u);
	EXPECT_EQ(decode_uint32(b.data()), 0x10018u);
	EXPECT_EQ(decode_uint64(b.data() + 4), id);

	const Decoded d = decode(b);
	ASSERT_EQ(d.err, OK);
	const EncodedObjectAsID *as_id = Object::cast_to<EncodedObjectAsID>(d.value.get_validated_object());
	ASSERT_NE(as_id, nullptr);
	EXPECT_EQ(uint64_t(as_id->get_object_id()), id);

	// Id 0 is an object value that refers to nothing.
	const Decoded zero = decode(words({ 0x10018, 0, 0 }));
	ASSERT_EQ(zero.err, OK);
	EXPECT_EQ(zero.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(zero.value.get_validated_object(), nullptr);

	// A freed object is written as a bare Nil word.
	Object *gone = memnew(Object);
	const Variant stale(gone);
	memdelete(gone);
	EXPECT_EQ(hex(encode(stale)), "00000000");
	EXPECT_EQ(decode(words({ 0 })).value.get_type(), Variant::NIL);
}

TEST_F(Marshalls, FullObjects) {
	Ref<EncodedThing> thing;
	thing.instantiate();
	thing->set_count(12);
	thing->set_label("hi");
	const Bytes b = encode(Variant(thing.ptr()), true);
	ASSERT_FALSE(b.empty());
	EXPECT_EQ(decode_uint32(b.data()), 24u);

	{
		ErrorCapture errors;
		const Decoded refused = decode(b, false);
		EXPECT_EQ(refused.err, ERR_UNAUTHORIZED);
		EXPECT_EQ(String(refused.value), "untouched");
	}
	const Decoded d = decode(b, true);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(d.len, int(b.size()));
	EncodedThing *copy = Object::cast_to<EncodedThing>(d.value.get_validated_object());
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, thing.ptr());
	EXPECT_EQ(copy->get_count(), 12);
	EXPECT_EQ(copy->get_label(), "hi");

	ErrorCapture errors;
	// A class nobody can make is refused on both sides.
	EXPECT_EQ(decode(words({ 24, 1, 0x5A, 0 }), true).err, ERR_INVALID_DATA);
	UnmadeThing *unmade = memnew(UnmadeThing);
	Error err;
	encode(Variant(unmade), true, &err);
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	memdelete(unmade);
	// An empty class name is an object value referring to nothing.
	const Decoded empty = decode(words({ 24, 0 }), true);
	ASSERT_EQ(empty.err, OK);
	EXPECT_EQ(empty.value.get_type(), Variant::OBJECT);
	// A script property must be a "res://" path of an existing script.
	Bytes with_script = words({ 24, 12 });
	const char name[] = "EncodedThing";
	with_script.insert(with_script.end(), name, name + 12);
	const Bytes rest = words({ 1, 6, 0x69726373, 0x7470, 4, 3, 0x00612F2F });
	with_script.insert(with_script.end(), rest.begin(), rest.end());
	EXPECT_EQ(decode(with_script, true).err, ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("Invalid script path \"//a\"."));
}

TEST_F(Marshalls, ContainerTypingsOfClasses) {
	Array things;
	things.set_typed(Variant::OBJECT, "EncodedThing", Variant());
	// Full objects off: the class travels as the placeholder name.
	const Bytes off = encode(things);
	EXPECT_EQ(hex(off), "1c000200 11000000 456e636f 6465644f 626a6563 74417349 44000000 00000000");
	Decoded d = decode(off);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(Array(d.value).get_typed_class_name(), StringName("EncodedObjectAsID"));

	const Bytes on = encode(things, true);
	d = decode(on, true);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(Array(d.value).get_typed_class_name(), StringName("EncodedThing"));
	// Read without objects, the class name is replaced.
	d = decode(on, false);
	ASSERT_EQ(d.err, OK);
	EXPECT_EQ(Array(d.value).get_typed_class_name(), StringName("EncodedObjectAsID"));
}

TEST_F(Marshalls, EncodedObjectAsIDHoldsItsId) {
	Ref<EncodedObjectAsID> e;
	e.instantiate();
	EXPECT_EQ(uint64_t(e->get_object_id()), 0u);
	e->set_object_id(ObjectID(std::numeric_limits<uint64_t>::max()));
	EXPECT_EQ(uint64_t(e->get_object_id()), std::numeric_limits<uint64_t>::max());
	e->set("object_id", int64_t(5));
	EXPECT_EQ(uint64_t(e->get_object_id()), 5u);
	EXPECT_EQ(int64_t(e->get("object_id")), 5);
}

} // namespace
