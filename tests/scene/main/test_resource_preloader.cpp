#include "scene/main/resource_preloader.h"

#include "tests/scene/main/scene_test_nodes.h"

namespace {

class ResourcePreloaderTest : public SceneTreeTest {
protected:
	void SetUp() override {
		SceneTreeTest::SetUp();
		ClassDB::register_class<ResourcePreloader>();
		preloader = memnew(ResourcePreloader);
	}
	void TearDown() override {
		memdelete(preloader);
		SceneTreeTest::TearDown();
	}
	static Ref<Resource> res() {
		Ref<Resource> r;
		r.instantiate();
		return r;
	}
	std::vector<std::string> names() const {
		std::vector<std::string> out;
		const PackedStringArray list = preloader->get_resource_list();
		for (int i = 0; i < list.size(); i++) {
			out.push_back(list[i].utf8().get_data());
		}
		return out;
	}
	ResourcePreloader *preloader = nullptr;
};

TEST_F(ResourcePreloaderTest, TakenNamesGetAFreeVariant) {
	for (int i = 0; i < 3; i++) {
		preloader->add_resource("icon", res());
	}
	EXPECT_EQ(names(), Log({ "icon", "icon 2", "icon 3" }));
	preloader->remove_resource("icon 2");
	preloader->add_resource("icon", res());
	EXPECT_EQ(names(), Log({ "icon", "icon 3", "icon 2" }));
	preloader->add_resource("icon 2", res());
	EXPECT_TRUE(preloader->has_resource("icon 2 2"));

	const Ref<Resource> a = res();
	preloader->add_resource("a", a);
	preloader->add_resource("b", res());
	preloader->rename_resource("a", "b");
	EXPECT_FALSE(preloader->has_resource("a"));
	EXPECT_EQ(preloader->get_resource("b 2"), a);
	{
		ErrorCapture errors;
		EXPECT_TRUE(preloader->get_resource("missing").is_null());
		preloader->add_resource("null", Ref<Resource>());
		preloader->remove_resource("missing");
		EXPECT_EQ(errors.count_reports(), 3u);
	}
	EXPECT_FALSE(preloader->has_resource("null"));
}

TEST_F(ResourcePreloaderTest, SavedFormIsSortedByNameAndRestores) {
	const Ref<Resource> b = res();
	const Ref<Resource> a = res();
	preloader->add_resource("b", b);
	preloader->add_resource("a", a);
	const Array saved = preloader->_get_resources();
	const PackedStringArray saved_names = saved[0];
	ASSERT_EQ(saved_names.size(), 2);
	EXPECT_EQ(saved_names[0], String("a"));
	EXPECT_EQ(Array(saved[1])[0].get_validated_object(), a.ptr());
	EXPECT_EQ(names(), Log({ "b", "a" }));

	PackedStringArray twice;
	twice.push_back("x");
	twice.push_back("x");
	twice.push_back("y");
	Array values;
	values.push_back(Variant(a.ptr()));
	values.push_back(Variant(b.ptr()));
	values.push_back(Variant());
	Array data;
	data.push_back(twice);
	data.push_back(values);
	{
		ErrorCapture errors;
		preloader->_set_resources(data);
		EXPECT_TRUE(errors.contains("Continuing."));
	}
	EXPECT_EQ(names(), Log({ "x" }));
	EXPECT_EQ(preloader->get_resource("x"), b);

	// Malformed saved forms leave the preloader empty.
	Array three;
	three.push_back(PackedStringArray());
	three.push_back(Array());
	three.push_back(Array());
	Array uneven;
	uneven.push_back(twice);
	uneven.push_back(Array());
	for (const Array &bad : { Array(), three, uneven }) {
		preloader->add_resource("keep", a);
		ErrorCapture errors;
		preloader->_set_resources(bad);
		EXPECT_TRUE(names().empty());
	}
}

} // namespace
