#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> bytes_of(const Ref<PackedDataContainer> &p_c) {
	const Vector<uint8_t> d = p_c->_get_data();
	return std::vector<int>(d.ptr(), d.ptr() + d.size());
}

Variant get(const Object *p_obj, const Variant &p_key, bool *r_valid = nullptr) {
	return p_obj->getvar(p_key, r_valid);
}

TEST(PackedDataContainer, WorkedLayouts) {
	Ref<PackedDataContainer> c;
	c.instantiate();
	Array a;
	a.push_back(int64_t(1));
	a.push_back("a");
	a.push_back("a");
	ASSERT_EQ(c->pack(a), OK);
	EXPECT_EQ(bytes_of(c), std::vector<int>({ 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 20, 0, 0, 0, 28, 0, 0, 0, 28, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0 }));
	EXPECT_EQ(c->size(), 3);

	ASSERT_EQ(c->pack(Dictionary()), OK);
	EXPECT_EQ(bytes_of(c), std::vector<int>({ 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0 }));
	EXPECT_EQ(c->size(), 0);
	Array iter;
	iter.push_back(Variant());
	EXPECT_FALSE(bool(c->call("_iter_init", iter)));

	// Only arrays and dictionaries; the old buffer stays.
	ErrorCapture errors;
	EXPECT_EQ(c->pack(int64_t(5)), ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("PackedDataContainer can pack only Array and Dictionary type."));
	EXPECT_EQ(bytes_of(c).size(), 8u);
}

TEST(PackedDataContainer, ReadsInPlace) {
	Dictionary d;
	Array nested;
	nested.push_back(10);
	nested.push_back(20);
	d["list"] = nested;
	d["name"] = StringName("sn");
	d[int64_t(7)] = Vector3i(1, 2, 3);
	Ref<RefCounted> obj;
	obj.instantiate();
	d["obj"] = Variant(obj.ptr());

	Ref<PackedDataContainer> c;
	c.instantiate();
	ASSERT_EQ(c->pack(d), OK);
	bool valid = false;
	EXPECT_EQ(get(c.ptr(), "name", &valid).get_type(), Variant::STRING_NAME);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Vector3i(get(c.ptr(), int64_t(7))), Vector3i(1, 2, 3));
	EXPECT_EQ(get(c.ptr(), "obj").get_type(), Variant::NIL);

	const Variant first = get(c.ptr(), "list");
	const Variant second = get(c.ptr(), "list");
	PackedDataContainerRef *view = Object::cast_to<PackedDataContainerRef>(first.get_validated_object());
	ASSERT_NE(view, nullptr);
	EXPECT_NE(first.get_validated_object(), second.get_validated_object());
	EXPECT_EQ(view->size(), 2);
	EXPECT_EQ(int(get(view, 1.9)), 20);
	for (const Variant &bad : { Variant(-1), Variant(2), Variant("x") }) {
		valid = true;
		EXPECT_EQ(get(view, bad, &valid).get_type(), Variant::NIL);
		EXPECT_FALSE(valid);
	}

	// Iteration yields the keys in slot (hash) order.
	std::vector<uint32_t> hashes;
	Array iter;
	iter.push_back(Variant());
	ASSERT_TRUE(bool(c->call("_iter_init", iter)));
	do {
		hashes.push_back(c->call("_iter_get", iter[0]).hash());
	} while (bool(c->call("_iter_next", iter)));
	ASSERT_EQ(hashes.size(), 4u);
	for (size_t i = 1; i < hashes.size(); i++) {
		EXPECT_LE(hashes[i - 1], hashes[i]);
	}

	// A missing key falls back to the object's own properties.
	valid = true;
	EXPECT_EQ(get(c.ptr(), "missing", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	EXPECT_EQ(get(c.ptr(), "__data__", &valid).get_type(), Variant::PACKED_BYTE_ARRAY);
	EXPECT_TRUE(valid);

	// The stored property restores an equal container.
	Ref<PackedDataContainer> loaded;
	loaded.instantiate();
	loaded->set("__data__", c->get("__data__"));
	EXPECT_EQ(Vector3i(get(loaded.ptr(), int64_t(7))), Vector3i(1, 2, 3));
	EXPECT_EQ(PackedDataContainerRef::cast_to<PackedDataContainerRef>(get(loaded.ptr(), "list").get_validated_object())->size(), 2);
}

TEST(PackedDataContainer, HostileBuffersStayInside) {
	// Each buffer lies about a count, a slot or an offset.
	const std::vector<std::vector<uint8_t>> buffers = {
		{ 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F }, // array of 2^31-1 slots
		{ 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0xF0, 0xFF, 0, 0 }, // element far past the end
		{ 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 10, 0, 0, 0, 4, 0 }, // element word cut short
		{ 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0 }, // dictionary table cut short
		{ 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 12, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0, 0, 0 }, // string longer than the data
		{ 0xFE, 0xFF }, // root word cut short
	};
	for (size_t i = 0; i < buffers.size(); i++) {
		SCOPED_TRACE(i);
		Ref<PackedDataContainer> c;
		c.instantiate();
		Vector<uint8_t> data;
		for (uint8_t b : buffers[i]) {
			data.push_back(b);
		}
		c->_set_data(data);
		ErrorCapture errors;
		(void)c->size();
		(void)get(c.ptr(), 0);
		(void)get(c.ptr(), "k");
		Array iter;
		iter.push_back(Variant());
		if (bool(c->call("_iter_init", iter))) {
			(void)c->call("_iter_get", iter[0]);
		}
		EXPECT_EQ(get(c.ptr(), 0).get_type(), Variant::NIL);
	}
}

TEST(PackedDataContainer, SelfContainingArraysAreRefused) {
	Array self;
	self.push_back(self);
	Ref<PackedDataContainer> c;
	c.instantiate();
	ErrorCapture errors;
	EXPECT_EQ(c->pack(self), ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("nested this deeply"));
	EXPECT_EQ(c->size(), 0);
	self.clear();
}

} // namespace
