#include "core/core_bind.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

Vector<uint8_t> bytes(std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> v;
	for (uint8_t b : p_bytes) {
		v.push_back(b);
	}
	return v;
}

class MarshallsTest : public testing::Test {
protected:
	CoreBind::Marshalls m;
};

TEST_F(MarshallsTest, ValuesRoundTrip) {
	Array arr;
	arr.push_back(1.5);
	arr.push_back("two");
	Dictionary dict;
	dict["k"] = Vector2(1, 2);
	const Variant values[] = { true, int64_t(-7), 2.25, String("text"), Color(1, 0, 0, 1), arr, dict, bytes({ 1, 2, 3 }) };
	for (const Variant &v : values) {
		ErrorCapture errors;
		const String b64 = m.variant_to_base64(v);
		EXPECT_FALSE(b64.is_empty());
		EXPECT_TRUE(m.base64_to_variant(b64) == v) << str(b64);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	// Integer header then the value, little-endian.
	EXPECT_EQ(str(m.variant_to_base64(int64_t(1))), str(m.raw_to_base64(bytes({ 2, 0, 0, 0, 1, 0, 0, 0 }))));
	// Bytes after the first value are ignored.
	EXPECT_TRUE(m.base64_to_variant(m.raw_to_base64(bytes({ 2, 0, 0, 0, 1, 0, 0, 0, 9, 9 }))) == Variant(int64_t(1)));
}

TEST_F(MarshallsTest, ObjectsOnlyWhenAllowed) {
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	if (!ClassDB::class_exists("EncodedObjectAsID")) {
		ClassDB::register_class<EncodedObjectAsID>();
	}
	Ref<RefCounted> obj;
	obj.instantiate();
	const String as_id = m.variant_to_base64(Variant(obj.ptr()));
	for (bool allow : { false, true }) {
		const Variant decoded = m.base64_to_variant(as_id, allow);
		const EncodedObjectAsID *id = Object::cast_to<EncodedObjectAsID>(decoded.get_validated_object());
		ASSERT_NE(id, nullptr);
		EXPECT_EQ(id->get_object_id(), obj->get_instance_id());
	}

	const String whole = m.variant_to_base64(Variant(obj.ptr()), true);
	ErrorCapture errors;
	EXPECT_EQ(m.base64_to_variant(whole).get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Error when trying to decode Variant."));
}

TEST_F(MarshallsTest, RawAndUtf8) {
	{
		ErrorCapture errors;
		EXPECT_TRUE(m.base64_to_raw("").is_empty());
		EXPECT_EQ(str(m.utf8_to_base64("")), "");
		EXPECT_EQ(str(m.base64_to_utf8("")), "");
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(str(m.raw_to_base64(Vector<uint8_t>())), "");
		EXPECT_TRUE(errors.contains("Condition \"ret.is_empty()\" is true. Returning: ret"));
	}
	String accented;
	accented.append_utf8("h\xC3\xA9");
	EXPECT_EQ(str(m.utf8_to_base64(accented)), "aMOp");
	EXPECT_EQ(str(m.base64_to_utf8("aMOp")), "h\xC3\xA9");
	EXPECT_EQ(str(m.base64_to_utf8(m.raw_to_base64(bytes({ 0x41, 0x00, 0x42 })))), "A");
	EXPECT_EQ(str(m.base64_to_utf8(m.raw_to_base64(bytes({ 0xEF, 0xBB, 0xBF, 0x41 })))), "A");
	EXPECT_EQ(m.base64_to_raw("AAEC\nAwQF\r\nBg=="), bytes({ 0, 1, 2, 3, 4, 5, 6 }));
}

TEST_F(MarshallsTest, BadBase64IsRefusedByEveryDecoder) {
	const char *bad[] = { "QUI", "QU=I", "QUJD====", "QU JD", "QUJ*" };
	for (const char *text : bad) {
		ErrorCapture errors;
		EXPECT_TRUE(m.base64_to_raw(text).is_empty()) << text;
		EXPECT_EQ(m.base64_to_variant(text).get_type(), Variant::NIL) << text;
		EXPECT_EQ(str(m.base64_to_utf8(text)), "") << text;
		EXPECT_EQ(errors.count_reports(), 3u) << text;
		EXPECT_TRUE(errors.contains("CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK")) << text;
	}
	// Spaces before a line break or at the very end are allowed.
	EXPECT_EQ(m.base64_to_raw("QUJD \nREVG "), bytes({ 'A', 'B', 'C', 'D', 'E', 'F' }));
}

} // namespace
