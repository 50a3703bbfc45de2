#include "core/io/xml_parser.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

Ref<XMLParser> parser_on(const char *p_text) {
	Ref<XMLParser> p;
	p.instantiate();
	Vector<uint8_t> buf;
	buf.resize(int64_t(strlen(p_text)));
	memcpy(buf.ptrw(), p_text, strlen(p_text));
	EXPECT_EQ(p->open_buffer(buf), OK);
	return p;
}

// One line per node: type, then name or text.
std::vector<std::string> nodes(const Ref<XMLParser> &p) {
	std::vector<std::string> out;
	while (p->read() == OK) {
		std::string line = std::to_string(int(p->get_node_type())) + ":";
		line += s(p->get_node_type() == XMLParser::NODE_TEXT ? p->get_node_data() : p->get_node_name());
		out.push_back(line);
	}
	return out;
}

} // namespace

TEST(XMLParser, ReadsElementsTextAndEndTags) {
	Ref<XMLParser> p = parser_on("<root><item>hi &amp; bye</item></root>");
	EXPECT_EQ(nodes(p), (std::vector<std::string>{ "1:root", "1:item", "3:hi & bye", "2:item", "2:root" }));
}

TEST(XMLParser, NodeKindsTable) {
	struct Case {
		const char *input;
		XMLParser::NodeType type;
		const char *text;
	};
	const Case cases[] = {
		{ "<?xml version=\"1.0\"?>", XMLParser::NODE_UNKNOWN, "?xml version=\"1.0\"?" },
		{ "<![CDATA[x]]y]]>", XMLParser::NODE_CDATA, "x]]y" },
		{ "<![CDATA[a&lt;b]]>", XMLParser::NODE_CDATA, "a&lt;b" },
		{ "<!-- one", XMLParser::NODE_COMMENT, " one" },
		{ "<!-- a &amp; b -->", XMLParser::NODE_COMMENT, " a &amp; b " },
		{ "<!DOCTYPE d [<!ELEMENT e (f)>]>", XMLParser::NODE_COMMENT, "DOCTYPE d [<!ELEMENT e (f)>]" },
		{ "</a >", XMLParser::NODE_ELEMENT_END, "a " },
		{ "<a&amp;>", XMLParser::NODE_ELEMENT, "a&amp;" },
	};
	for (const Case &c : cases) {
		Ref<XMLParser> p = parser_on(c.input);
		ASSERT_EQ(p->read(), OK) << c.input;
		EXPECT_EQ(p->get_node_type(), c.type) << c.input;
		EXPECT_EQ(s(p->get_node_name()), c.text) << c.input;
	}
}

TEST(XMLParser, AttributesTable) {
	struct Case {
		const char *input;
		std::vector<std::pair<std::string, std::string>> attrs;
		bool empty;
	};
	const Case cases[] = {
		{ "<a x=\"1\" y='2'/>", { { "x", "1" }, { "y", "2" } }, true },
		{ "<a x='say \"hi\"'>", { { "x", "say \"hi\"" } }, false },
		{ "<a x = \"1\">", { { "x", "1" } }, false },
		{ "<a x \"1\">", { { "x", "1" } }, false },
		{ "<a b c=\"1\">", { { "b", "1" } }, false },
		{ "<a =\"1\">", { { "", "1" } }, false },
		{ "<a x=\"&lt;&#65;&#x42;&bogus;\">", { { "x", "<AB&bogus;" } }, false },
		{ "<a x=\"1\" x=\"2\">", { { "x", "1" }, { "x", "2" } }, false },
		{ "<br/>", {}, true },
	};
	for (const Case &c : cases) {
		Ref<XMLParser> p = parser_on(c.input);
		ASSERT_EQ(p->read(), OK) << c.input;
		EXPECT_EQ(p->get_node_type(), XMLParser::NODE_ELEMENT) << c.input;
		ASSERT_EQ(p->get_attribute_count(), int(c.attrs.size())) << c.input;
		for (size_t i = 0; i < c.attrs.size(); i++) {
			EXPECT_EQ(s(p->get_attribute_name(int(i))), c.attrs[i].first) << c.input;
			EXPECT_EQ(s(p->get_attribute_value(int(i))), c.attrs[i].second) << c.input;
		}
		EXPECT_EQ(p->is_empty(), c.empty) << c.input;
	}
}

TEST(XMLParser, AttributeNameStopsAtTagEnd) {
	// A bare attribute name must not swallow the rest of the document.
	Ref<XMLParser> p = parser_on("<a b>text</a>");
	EXPECT_EQ(nodes(p), (std::vector<std::string>{ "1:a", "3:text", "2:a" }));
}

TEST(XMLParser, EmptyElementHasNoEndNode) {
	Ref<XMLParser> p = parser_on("<r><a/><b></b></r>");
	EXPECT_EQ(nodes(p), (std::vector<std::string>{ "1:r", "1:a", "1:b", "2:b", "2:r" }));
}

TEST(XMLParser, LastByteOfInputIsRead) {
	Ref<XMLParser> p = parser_on("<a>b");
	EXPECT_EQ(nodes(p), (std::vector<std::string>{ "1:a", "3:b" }));
}

TEST(XMLParser, ShortLayoutIsSkippedLongerWhitespaceIsText) {
	EXPECT_EQ(nodes(parser_on("<a>\n<b>")), (std::vector<std::string>{ "1:a", "1:b" }));
	EXPECT_EQ(nodes(parser_on("<a>  <b>")), (std::vector<std::string>{ "1:a", "1:b" }));
	EXPECT_EQ(nodes(parser_on("<a>\n  <b>")), (std::vector<std::string>{ "1:a", "3:\n  ", "1:b" }));

	// Trailing layout: one more OK read with the element still current, then EOF.
	Ref<XMLParser> p = parser_on("<a/>  ");
	EXPECT_EQ(p->read(), OK);
	EXPECT_EQ(p->read(), OK);
	EXPECT_EQ(s(p->get_node_name()), "a");
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
}

TEST(XMLParser, ByteOrderMarkGivesEmptyText) {
	Ref<XMLParser> p = parser_on("\xEF\xBB\xBF<a>");
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(p->get_node_type(), XMLParser::NODE_TEXT);
	EXPECT_EQ(s(p->get_node_data()), "");
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(s(p->get_node_name()), "a");
}

TEST(XMLParser, LinesAreCountedOutsideComments) {
	Ref<XMLParser> plain = parser_on("<a>\n\n\n</a><b/>");
	nodes(plain);
	Ref<XMLParser> commented = parser_on("<a><!--\n\n--></a><b/>");
	nodes(commented);
	EXPECT_EQ(plain->get_current_line(), 3);
	EXPECT_EQ(commented->get_current_line(), 0);
}

TEST(XMLParser, SkipSectionAndSeek) {
	Ref<XMLParser> p = parser_on("<r><s><t/><u>x</u></s><v/></r>");
	ASSERT_EQ(p->read(), OK); // r
	ASSERT_EQ(p->read(), OK); // s
	p->skip_section();
	EXPECT_EQ(p->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(s(p->get_node_name()), "s");
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(s(p->get_node_name()), "v");
	EXPECT_EQ(p->get_node_offset(), 22u);

	EXPECT_EQ(p->seek(0), OK);
	EXPECT_EQ(s(p->get_node_name()), "r");
	ErrorCapture errors;
	EXPECT_EQ(p->seek(30), ERR_FILE_EOF);
	EXPECT_TRUE(errors.contains("p_pos >= length"));
}

TEST(XMLParser, InPlaceBufferStaysWithinItsLength) {
	// The caller's bytes continue past the given size: nothing beyond it is read.
	const char text[] = "<a>xy<b>";
	Ref<XMLParser> p;
	p.instantiate();
	ASSERT_EQ(p->_open_buffer(reinterpret_cast<const uint8_t *>(text), 5), OK);
	EXPECT_EQ(nodes(p), (std::vector<std::string>{ "1:a", "3:xy" }));

	// A comment cut by the length ends there too.
	const char comment[] = "<!-- ab -->";
	ASSERT_EQ(p->_open_buffer(reinterpret_cast<const uint8_t *>(comment), 7), OK);
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(s(p->get_node_name()), " ab");
}

TEST(XMLParser, RefusalsAreReported) {
	Ref<XMLParser> p;
	p.instantiate();
	ErrorCapture errors;
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
	EXPECT_EQ(p->seek(0), ERR_FILE_EOF);
	EXPECT_EQ(p->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	EXPECT_EQ(p->_open_buffer(nullptr, 3), ERR_INVALID_DATA);
	uint8_t byte = '<';
	EXPECT_EQ(p->_open_buffer(&byte, 0), ERR_INVALID_DATA);

	p = parser_on("<a x=\"1\">text");
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(s(p->get_node_data()), "");
	EXPECT_EQ(s(p->get_attribute_name(1)), "");
	EXPECT_EQ(s(p->get_named_attribute_value("y")), "");
	EXPECT_TRUE(errors.contains("Attribute not found: 'y'."));
	EXPECT_EQ(s(p->get_named_attribute_value_safe("x")), "1");
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(s(p->get_node_name()), "");
	// The text node leaves the tag's attributes in place.
	EXPECT_EQ(p->get_attribute_count(), 1);
}

TEST(XMLParser, OpensFiles) {
	IoTestDir dir;
	dir.write("doc.xml", "<a>\n<b c=\"d\"/>\n</a>");
	dir.write("empty.xml", "");
	Ref<XMLParser> p = parser_on("<old/>");
	ASSERT_EQ(p->open(dir.path("doc.xml")), OK);
	EXPECT_EQ(nodes(p), (std::vector<std::string>{ "1:a", "1:b", "2:a" }));
	EXPECT_EQ(p->get_current_line(), 2);

	ErrorCapture errors;
	EXPECT_NE(p->open(dir.path("missing.xml")), OK);
	EXPECT_TRUE(errors.contains("Cannot open file"));
	EXPECT_EQ(p->open(dir.path("empty.xml")), ERR_FILE_CORRUPT);
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
}
