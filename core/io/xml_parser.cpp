#include "core/io/xml_parser.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <cstring>

String XMLParser::_decode(const uint8_t *p_from, const uint8_t *p_to) {
	String s;
	if (p_to > p_from) {
		s.append_utf8(reinterpret_cast<const char *>(p_from), int(p_to - p_from));
	}
	return s;
}

bool XMLParser::_set_text(const uint8_t *p_start, const uint8_t *p_end) {
	// Short whitespace runs between tags are layout, not content.
	if (p_end - p_start < 3) {
		bool all_white = true;
		for (const uint8_t *p = p_start; p < p_end; p++) {
			if (!_is_white(*p)) {
				all_white = false;
				break;
			}
		}
		if (all_white) {
			return false;
		}
	}
	node_type = NODE_TEXT;
	node_string = _decode(p_start, p_end).xml_unescape();
	return true;
}

void XMLParser::_parse_closing_tag() {
	node_type = NODE_ELEMENT_END;
	empty_element = false;
	attributes.clear();
	_next(); // '/'
	_take_to_tag_end();
}

void XMLParser::_take_to_tag_end() {
	const uint8_t *start = cursor;
	while (_at(cursor) != 0 && *cursor != '>') {
		_next();
	}
	node_string = _decode(start, cursor);
	if (_at(cursor) != 0) {
		_next();
	}
}

void XMLParser::_parse_processing_instruction() {
	node_type = NODE_UNKNOWN;
	_take_to_tag_end(); // the '?' belongs to the node's text
}

void XMLParser::_parse_cdata() {
	node_type = NODE_CDATA;
	// "![CDATA[" is taken by its length alone.
	for (int i = 0; i < 8; i++) {
		if (_at(cursor) == 0) {
			node_string = String();
			return;
		}
		_next();
	}
	const uint8_t *start = cursor;
	while (_at(cursor) != 0) {
		if (*cursor == '>' && cursor - 2 >= data && cursor[-1] == ']' && cursor[-2] == ']') {
			const uint8_t *end = cursor - 2 < start ? start : cursor - 2;
			node_string = _decode(start, end);
			_next();
			return;
		}
		_next();
	}
	node_string = _decode(start, cursor);
}

void XMLParser::_parse_comment() {
	node_type = NODE_COMMENT;
	cursor++; // the '!'; no line to count
	const uint8_t *end = data + length;
	if (_at(cursor) == '-' && _at(cursor + 1) == '-') {
		const uint8_t *start = cursor + 2;
		const uint8_t *p = start;
		// The jump over a comment does not count its lines.
		while (p + 2 < end && p[0] != 0 && !(p[0] == '-' && p[1] == '-' && p[2] == '>')) {
			p++;
		}
		if (p + 2 < end && p[0] == '-') {
			node_string = _decode(start, p);
			cursor = p + 3;
		} else {
			const uint8_t *stop = start;
			while (_at(stop) != 0) {
				stop++;
			}
			node_string = _decode(start, stop);
			cursor = stop;
		}
		return;
	}
	// A declaration: nested markup stays inside the one node.
	const uint8_t *start = cursor;
	int depth = 1;
	while (_at(cursor) != 0) {
		if (*cursor == '<') {
			depth++;
		} else if (*cursor == '>') {
			depth--;
		}
		if (depth == 0) {
			node_string = _decode(start, cursor);
			_next();
			return;
		}
		_next();
	}
	node_string = _decode(start, cursor);
}

void XMLParser::_parse_opening_tag() {
	node_type = NODE_ELEMENT;
	empty_element = false;
	attributes.clear();

	const uint8_t *start = cursor;
	uint8_t c;
	while ((c = _at(cursor)) != 0 && !_is_white(c) && c != '>') {
		_next();
	}
	const uint8_t *name_end = cursor;

	if (_is_white(_at(cursor))) {
		while ((c = _at(cursor)) != 0 && c != '>') {
			if (_is_white(c)) {
				_next();
				continue;
			}
			if (c == '/') {
				empty_element = true;
				_next();
				break;
			}
			const uint8_t *attr_start = cursor;
			while ((c = _at(cursor)) != 0 && !_is_white(c) && c != '=' && c != '>') {
				_next();
			}
			// A name cut by the end of the input or of the tag has no value.
			if (c == 0 || c == '>') {
				break;
			}
			const uint8_t *attr_end = cursor;
			_next();
			while ((c = _at(cursor)) != 0 && c != '"' && c != '\'') {
				_next();
			}
			if (c == 0) {
				break;
			}
			const uint8_t quote = c;
			_next();
			const uint8_t *value_start = cursor;
			while ((c = _at(cursor)) != 0 && c != quote) {
				_next();
			}
			const uint8_t *value_end = cursor;
			if (c != 0) {
				_next();
			}
			XMLAttribute attr;
			attr.name = _decode(attr_start, attr_end);
			attr.value = _decode(value_start, value_end).xml_unescape();
			attributes.push_back(attr);
		}
	}

	if (name_end > start && name_end[-1] == '/') {
		name_end--;
		empty_element = true;
	}
	node_string = _decode(start, name_end);
	if (_at(cursor) != 0) {
		_next();
	}
}

void XMLParser::_parse_current_node() {
	node_start_offset = uint64_t(cursor - data);
	const uint8_t *start = cursor;
	while (_at(cursor) != 0 && *cursor != '<') {
		_next();
	}
	if (cursor > start && _set_text(start, cursor)) {
		return;
	}
	if (_at(cursor) == 0) {
		return; // nothing but layout was left: the previous node stays current
	}
	_next(); // '<'
	switch (_at(cursor)) {
		case '/':
			_parse_closing_tag();
			break;
		case '?':
			_parse_processing_instruction();
			break;
		case '!':
			if (_at(cursor + 1) == '[') {
				_parse_cdata();
			} else {
				_parse_comment();
			}
			break;
		default:
			_parse_opening_tag();
			break;
	}
}

Error XMLParser::read() {
	if (cursor == nullptr || uint64_t(cursor - data) >= length || *cursor == 0) {
		return ERR_FILE_EOF;
	}
	_parse_current_node();
	return OK;
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, String());
	return node_string;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, String());
	return node_string;
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), String());
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (int64_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (int64_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = int(i);
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, String(), "Attribute not found: '" + p_name + "'.");
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (int64_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return attributes[i].value;
		}
	}
	return String();
}

void XMLParser::skip_section() {
	if (empty_element) {
		return;
	}
	int depth = 1;
	while (depth > 0 && read() == OK) {
		if (node_type == NODE_ELEMENT && !empty_element) {
			depth++;
		} else if (node_type == NODE_ELEMENT_END) {
			depth--;
		}
	}
}

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	cursor = data + p_pos;
	return read();
}

void XMLParser::_free_copy() {
	if (owned_copy) {
		memfree(owned_copy);
		owned_copy = nullptr;
	}
}

Error XMLParser::open(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot open file '" + p_path + "'.");
	length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);
	_free_copy();
	owned_copy = static_cast<uint8_t *>(memalloc(length + 1));
	// A file that shrank since its length was read leaves zeros behind.
	memset(owned_copy, 0, length + 1);
	file->get_buffer(owned_copy, length);
	data = owned_copy;
	cursor = owned_copy;
	line_count = 0;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);
	_free_copy();
	length = uint64_t(p_buffer.size());
	owned_copy = static_cast<uint8_t *>(memalloc(length + 1));
	memcpy(owned_copy, p_buffer.ptr(), length);
	owned_copy[length] = 0;
	data = owned_copy;
	cursor = owned_copy;
	line_count = 0;
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);
	_free_copy();
	length = p_size;
	data = p_buffer;
	cursor = p_buffer;
	line_count = 0;
	return OK;
}

void XMLParser::close_input() {
	_free_copy();
	length = 0;
	data = nullptr;
	cursor = nullptr;
	empty_element = false;
	node_type = NODE_NONE;
	node_start_offset = 0;
}

XMLParser::~XMLParser() {
	_free_copy();
}

void XMLParser::_bind_methods() {
	ClassDB::bind_method(D_METHOD("read"), &XMLParser::read);
	ClassDB::bind_method(D_METHOD("get_node_type"), &XMLParser::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name"), &XMLParser::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_data"), &XMLParser::get_node_data);
	ClassDB::bind_method(D_METHOD("get_node_offset"), &XMLParser::get_node_offset);
	ClassDB::bind_method(D_METHOD("get_attribute_count"), &XMLParser::get_attribute_count);
	ClassDB::bind_method(D_METHOD("get_attribute_name", "idx"), &XMLParser::get_attribute_name);
	ClassDB::bind_method(D_METHOD("get_attribute_value", "idx"), &XMLParser::get_attribute_value);
	ClassDB::bind_method(D_METHOD("has_attribute", "name"), &XMLParser::has_attribute);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value", "name"), &XMLParser::get_named_attribute_value);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value_safe", "name"), &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method(D_METHOD("is_empty"), &XMLParser::is_empty);
	ClassDB::bind_method(D_METHOD("get_current_line"), &XMLParser::get_current_line);
	ClassDB::bind_method(D_METHOD("skip_section"), &XMLParser::skip_section);
	ClassDB::bind_method(D_METHOD("seek", "position"), &XMLParser::seek);
	ClassDB::bind_method(D_METHOD("open", "file"), &XMLParser::open);
	ClassDB::bind_method(D_METHOD("open_buffer", "buffer"), &XMLParser::open_buffer);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "NodeType", "NODE_NONE", NODE_NONE);
	ClassDB::bind_integer_constant(cls, "NodeType", "NODE_ELEMENT", NODE_ELEMENT);
	ClassDB::bind_integer_constant(cls, "NodeType", "NODE_ELEMENT_END", NODE_ELEMENT_END);
	ClassDB::bind_integer_constant(cls, "NodeType", "NODE_TEXT", NODE_TEXT);
	ClassDB::bind_integer_constant(cls, "NodeType", "NODE_COMMENT", NODE_COMMENT);
	ClassDB::bind_integer_constant(cls, "NodeType", "NODE_CDATA", NODE_CDATA);
	ClassDB::bind_integer_constant(cls, "NodeType", "NODE_UNKNOWN", NODE_UNKNOWN);
}
