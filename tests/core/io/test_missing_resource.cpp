#include "core/io/missing_resource.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

int own_properties(const MissingResource &p_res) {
	List<PropertyInfo> props;
	p_res.get_property_list(&props);
	int count = 0;
	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		count += E->get().name == "size" || E->get().name == "label";
	}
	return count;
}

TEST(MissingResource, RecordsThenGuardsItsProperties) {
	Ref<MissingResource> res;
	res.instantiate();
	EXPECT_EQ(res->get_save_class(), "");
	EXPECT_EQ(own_properties(**res), 0);

	res->set_original_class("FancyMesh");
	EXPECT_EQ(res->get_save_class(), "FancyMesh");
	res->set_recording_properties(true);
	res->set("size", 3);
	res->set("label", "first");
	res->set("size", 4); // keeps its place, takes the last value
	res->set_recording_properties(false);

	bool valid = false;
	EXPECT_EQ(int(res->get("size", &valid)), 4);
	EXPECT_TRUE(valid);
	List<PropertyInfo> props;
	res->get_property_list(&props);
	std::vector<std::string> names;
	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		if (E->get().name == "size" || E->get().name == "label") {
			names.push_back(std::string(String(E->get().name).utf8().get_data()));
			EXPECT_EQ(E->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
	EXPECT_EQ(names, std::vector<std::string>({ "size", "label" }));

	// New names are refused; recorded ones may change type.
	res->set("other", 1, &valid);
	EXPECT_FALSE(valid);
	res->get("other", &valid);
	EXPECT_FALSE(valid);
	res->set("size", "text", &valid);
	EXPECT_TRUE(valid);
	props.clear();
	res->get_property_list(&props);
	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		if (E->get().name == "size") {
			EXPECT_EQ(E->get().type, Variant::STRING);
		}
		// Its own two properties are neither stored nor shown.
		if (E->get().name == "original_class" || E->get().name == "recording_properties") {
			EXPECT_EQ(E->get().usage, uint32_t(PROPERTY_USAGE_NONE));
		}
	}
}

} // namespace
