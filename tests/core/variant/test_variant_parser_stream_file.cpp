#include "core/variant/variant_parser.h"

#include "tests/support/io_test_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VariantParserStreamFile, ReadsTagsAndUtf8ValuesFromAFile) {
	IoTestDir dir;
	std::string text = "[section]\nname = \"\xC5\xBC\xC3\xB3\xC5\x82w\"\ncount = 42\n";
	text += "list = [" + std::string(3000, ' ') + "1, 2]\n"; // beyond one read-ahead block
	dir.write("values.cfg", text);

	VariantParser::StreamFile stream;
	stream.file = FileAccess::open(dir.path("values.cfg"), FileAccess::READ);
	ASSERT_TRUE(stream.file.is_valid());

	int line = 1;
	String err;
	VariantParser::Tag tag;
	String key;
	Variant value;
	ASSERT_EQ(VariantParser::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, true), OK) << err.utf8().get_data();
	EXPECT_EQ(tag.name, String("section"));
	ASSERT_EQ(VariantParser::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(key, String("name"));
	String expected;
	expected.append_utf8("\xC5\xBC\xC3\xB3\xC5\x82w");
	EXPECT_EQ(String(value), expected);
	ASSERT_EQ(VariantParser::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(int64_t(value), 42);
	ASSERT_EQ(VariantParser::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, true), OK);
	EXPECT_EQ(Array(value).size(), 2);
	EXPECT_EQ(VariantParser::parse_tag_or_assignment(&stream, line, err, tag, key, value, nullptr, true), ERR_FILE_EOF);
	EXPECT_EQ(line, 5);
}

TEST(VariantParserStreamFile, WithoutReadAheadTheFileStopsAfterTheTag) {
	IoTestDir dir;
	dir.write("tagged", "[tag]rest of the file");
	VariantParser::StreamFile stream(false);
	stream.file = FileAccess::open(dir.path("tagged"), FileAccess::READ);
	int line = 1;
	String err;
	VariantParser::Tag tag;
	ASSERT_EQ(VariantParser::parse_tag(&stream, line, err, tag), OK);
	EXPECT_EQ(stream.file->get_position(), 5u);
}

} // namespace
