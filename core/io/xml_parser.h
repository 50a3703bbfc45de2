// XMLParser: a forward-only pull reader of XML text. The caller opens a file
// or a byte buffer, then calls read() again and again; each call parses the
// next node and leaves its kind, name or text, attributes, byte offset and
// empty-element flag in the object. No tree is built, nothing is validated
// and malformed input is never rejected: a broken document yields odd nodes.
//
// Input: open() and open_buffer() keep a private copy of the bytes followed
// by one zero byte; _open_buffer() parses the caller's bytes in place (the
// caller keeps them alive and unchanged while it reads). Every scan is
// bounded by the input length as well as by a zero byte, so in-place input
// needs no terminator.
//
// Lines: get_current_line() counts the line feeds the cursor moved past,
// except those inside <!-- --> comments, which are skipped in one jump.
//
// Threads: no lock; one object is used by one thread at a time. Costs: one
// forward pass; each node allocates its name or text and its attributes.
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/type_info.h"

class XMLParser : public RefCounted {
	VXCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN,
	};

private:
	struct XMLAttribute {
		String name;
		String value;
	};

	uint8_t *owned_copy = nullptr;
	const uint8_t *data = nullptr;
	const uint8_t *cursor = nullptr;
	uint64_t length = 0;
	uint64_t line_count = 0;
	String node_string;
	bool empty_element = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_start_offset = 0;
	Vector<XMLAttribute> attributes;

	// The byte under p, or 0 at or past the end of the input.
	_FORCE_INLINE_ uint8_t _at(const uint8_t *p) const { return (p < data + length) ? *p : 0; }
	_FORCE_INLINE_ void _next() {
		if (*cursor == '\n') {
			line_count++;
		}
		cursor++;
	}
	static bool _is_white(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
	static String _decode(const uint8_t *p_from, const uint8_t *p_to);

	void _parse_current_node();
	bool _set_text(const uint8_t *p_start, const uint8_t *p_end);
	// node_string = the bytes up to the next '>', then past it.
	void _take_to_tag_end();
	void _parse_closing_tag();
	void _parse_opening_tag();
	void _parse_processing_instruction();
	void _parse_cdata();
	void _parse_comment();
	void _free_copy();

protected:
	static void _bind_methods();

public:
	Error read();
	NodeType get_node_type() const { return node_type; }
	String get_node_name() const;
	String get_node_data() const;
	uint64_t get_node_offset() const { return node_start_offset; }
	int get_attribute_count() const { return int(attributes.size()); }
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const { return empty_element; }
	int get_current_line() const { return int(line_count); }

	void skip_section();
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Parses the caller's bytes in place; they must outlive the reading.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);
	void close_input();

	XMLParser() {}
	~XMLParser() override;
};

VARIANT_ENUM_CAST(XMLParser::NodeType);
