#include "modules/vxscript/vxscript_parser.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/mutex.h"
#include "core/variant/variant_glue.h"

#include <climits>

using Token = VXScriptTokenizer::Token;

namespace {

// The warning settings every parse reads: replaced as a whole under the lock
// by update_project_settings, copied by each parse at its start.
struct WarningSettings {
	struct DirectoryRule {
		String dir_prefix;
		bool exclude = false;
	};

	bool project_ignoring_warnings = false;
	int levels[VXScriptWarning::WARNING_MAX] = {};
	Vector<DirectoryRule> directory_rules;
};

Mutex warning_settings_lock;
WarningSettings warning_settings;

WarningSettings warning_settings_snapshot() {
	MutexLock lock(warning_settings_lock);
	return warning_settings;
}

} // namespace

// --- Warning settings -----------------------------------------------------------

void VXScriptParser::update_project_settings() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	WarningSettings fresh;
	fresh.project_ignoring_warnings = !bool(settings->get_setting_with_override("debug/vxscript/warnings/enable"));
	for (int i = 0; i < VXScriptWarning::WARNING_MAX; i++) {
		const String path = VXScriptWarning::get_setting_path(VXScriptWarning::Code(i));
		fresh.levels[i] = settings->has_setting(path) ? int(settings->get_setting_with_override(path)) : VXScriptWarning::get_default_value(VXScriptWarning::Code(i));
	}

	// The older single setting becomes one directory rule.
	if (settings->has_setting("debug/vxscript/warnings/exclude_addons")) {
		const bool exclude_addons = settings->get_setting("debug/vxscript/warnings/exclude_addons", true);
		settings->clear("debug/vxscript/warnings/exclude_addons");
		Dictionary rules = settings->get_setting("debug/vxscript/warnings/directory_rules", Dictionary());
		rules["res://addons"] = exclude_addons ? 0 : 1;
		settings->set_setting("debug/vxscript/warnings/directory_rules", rules);
	}

	const Dictionary rules = settings->has_setting("debug/vxscript/warnings/directory_rules") ? Dictionary(settings->get_setting_with_override("debug/vxscript/warnings/directory_rules")) : Dictionary();
	const Array keys = rules.keys();
	for (int i = 0; i < keys.size(); i++) {
		String dir = String(keys[i]).simplify_path();
		ERR_CONTINUE_MSG(!dir.begins_with("res://"), "Paths in the project setting \"debug/vxscript/warnings/directory_rules\" keys must start with the \"res://\" prefix.");
		if (!dir.ends_with("/")) {
			dir += "/";
		}
		const int decision = rules[keys[i]];
		ERR_CONTINUE(decision < 0 || decision >= 2);
		fresh.directory_rules.push_back({ dir, decision == 0 });
	}
	// Deeper directories decide before their parents.
	Vector<WarningSettings::DirectoryRule> &sorted = fresh.directory_rules;
	for (int i = 1; i < sorted.size(); i++) {
		for (int j = i; j > 0 && sorted[j].dir_prefix.count("/") > sorted[j - 1].dir_prefix.count("/"); j--) {
			const WarningSettings::DirectoryRule swap = sorted[j];
			sorted.set(j, sorted[j - 1]);
			sorted.set(j - 1, swap);
		}
	}

	MutexLock lock(warning_settings_lock);
	warning_settings = fresh;
}

// --- Construction and clearing ---------------------------------------------------

VXScriptParser::VXScriptParser() {
	_register_annotations();
	for (int &line : warning_ignore_start_lines) {
		line = INT_MAX;
	}
}

VXScriptParser::~VXScriptParser() {
	clear();
}

void *VXScriptParser::_alloc_node_block(size_t p_size) {
	const size_t payload = MAX(p_size, NODE_BLOCK_SIZE - NODE_ALIGN);
	uint8_t *block = static_cast<uint8_t *>(Memory::alloc_static(NODE_ALIGN + payload));
	CRASH_COND_MSG(block == nullptr, "Out of memory for parser nodes.");
	NodeBlock *header = memnew_placement(block, NodeBlock);
	header->previous = node_blocks;
	node_blocks = header;
	uint8_t *storage = block + NODE_ALIGN;
	if (payload == p_size) {
		// An oversized node: the open block keeps its free tail.
		return storage;
	}
	node_block_cursor = storage + p_size;
	node_block_end = storage + payload;
	return storage;
}

// One loop along the chain (no recursion over the tree, whatever its depth),
// then the blocks all at once. Within a block the chain runs down through
// memory, so the nodes a few links on lie just below the one destroyed: they
// are fetched ahead instead of stalling on each next link in turn (a fetch
// past the block's start reads nothing and cannot fault).
void VXScriptParser::_free_nodes() {
	while (list != nullptr) {
		Node *element = list;
		list = list->next;
		__builtin_prefetch(reinterpret_cast<const uint8_t *>(element) - NODE_PREFETCH_DISTANCE);
		element->~Node();
	}
	while (node_blocks != nullptr) {
		NodeBlock *block = node_blocks;
		node_blocks = block->previous;
		Memory::free_static(block);
	}
	node_block_cursor = nullptr;
	node_block_end = nullptr;
}

void VXScriptParser::clear() {
	_free_nodes();
	head = nullptr;
	// After the tree: its nodes may hold scripts parsed through these.
	depended_parsers.clear();
	is_tool = false;
	for_completion = false;
	parse_body = true;
	panic_mode = false;
	can_break = false;
	can_continue = false;
	multiline_stack.clear();
	errors.clear();
	unsafe_lines.clear();
	if (tokenizer) {
		memdelete(tokenizer);
		tokenizer = nullptr;
	}
	previous = Token();
	current = Token();
	current_class = nullptr;
	current_function = nullptr;
	current_lambda = nullptr;
	current_suite = nullptr;
	in_lambda = false;
	lambda_ended = false;
	nesting_depth = 0;
	annotation_stack.clear();
	nodes_in_progress.clear();
	is_script_ignoring_warnings = false;
	pending_warnings.clear();
	warnings.clear();
	for (int i = 0; i < VXScriptWarning::WARNING_MAX; i++) {
		warning_ignored_lines[i].clear();
		warning_ignore_start_lines[i] = INT_MAX;
	}
}

// --- Entry points ----------------------------------------------------------------

void VXScriptParser::_read_first_token() {
	// The warning settings are read once per parse.
	const WarningSettings settings = warning_settings_snapshot();
	is_script_ignoring_warnings = false;
	for (int64_t i145 = 0; i145 < int64_t(settings.directory_rules.size()); i145++) {
		const WarningSettings::DirectoryRule &rule = settings.directory_rules[i145];
		if (script_path.begins_with(rule.dir_prefix)) {
			is_script_ignoring_warnings = rule.exclude;
			break;
		}
	}
	current = tokenizer->scan();
	while (current.type == Token::TK_ERROR || current.type == Token::TK_NEWLINE) {
		if (current.type == Token::TK_ERROR) {
			push_error(current.literal);
		}
		current = tokenizer->scan();
	}
}

Error VXScriptParser::parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body) {
	clear();
	for_completion = p_for_completion;
	parse_body = p_parse_body;

	String source = p_source_code;
	int cursor_line = -1;
	int cursor_column = -1;
	if (for_completion) {
		// The first U+FFFF marks the completion cursor; a tab counts 4 columns.
		cursor_line = 1;
		cursor_column = 1;
		bool found = false;
		for (int i = 0; i < source.length() && !found; i++) {
			const char32_t c = source[i];
			if (c == 0xFFFF) {
				source = source.substr(0, i) + source.substr(i + 1);
				found = true;
			} else if (c == '\n') {
				cursor_line++;
				cursor_column = 1;
			} else {
				cursor_column += c == '\t' ? 4 : 1;
			}
		}
		if (!found) {
			cursor_line = source.count("\n") + 2;
			cursor_column = 1;
		}
	}

	VXScriptTokenizerText *text_tokenizer = memnew(VXScriptTokenizerText);
	text_tokenizer->set_source(source);
	text_tokenizer->set_cursor_position(cursor_line, cursor_column);
	tokenizer = text_tokenizer;
	script_path = p_script_path.simplify_path();
	_read_first_token();

	if (current.type == Token::TK_EOF) {
		PassNode *placeholder = alloc_recursive_node<PassNode>();
		placeholder->start_line = 1;
		placeholder->end_line = 1;
		push_warning(placeholder, VXScriptWarning::EMPTY_FILE);
	}

	push_multiline(false);
	parse_program();
	pop_multiline();

	memdelete(tokenizer);
	tokenizer = nullptr;

	if (!multiline_stack.is_empty()) {
		ERR_PRINT("Parser bug: Imbalanced multiline stack.");
	}
	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VXScriptParser::parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path) {
	// A parser reused for a second buffer starts from nothing.
	clear();
	VXScriptTokenizerBuffer *buffer_tokenizer = memnew(VXScriptTokenizerBuffer);
	const Error err = buffer_tokenizer->set_code_buffer(p_binary);
	if (err != OK) {
		memdelete(buffer_tokenizer);
		return err;
	}
	tokenizer = buffer_tokenizer;
	script_path = p_script_path.simplify_path();
	_read_first_token();

	push_multiline(false);
	parse_program();
	pop_multiline();

	memdelete(tokenizer);
	tokenizer = nullptr;
	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

// --- Errors and warnings ---------------------------------------------------------

void VXScriptParser::push_error(const String &p_message, const Node *p_origin) {
	panic_mode = true;
	ParserError error;
	error.message = p_message;
	error.line = p_origin ? p_origin->start_line : previous.start_line;
	error.column = p_origin ? p_origin->start_column : previous.start_column;
	errors.push_back(error);
}

void VXScriptParser::push_warning(const Node *p_source, VXScriptWarning::Code p_code, const Vector<String> &p_symbols) {
	ERR_FAIL_NULL(p_source);
	ERR_FAIL_INDEX(p_code, VXScriptWarning::WARNING_MAX);
	if (is_script_ignoring_warnings) {
		return;
	}
	int level = 0;
	{
		MutexLock lock(warning_settings_lock);
		if (warning_settings.project_ignoring_warnings) {
			return;
		}
		level = warning_settings.levels[p_code];
	}
	if (level == VXScriptWarning::IGNORE) {
		return;
	}
	PendingWarning pending;
	pending.source = p_source;
	pending.code = p_code;
	pending.treated_as_error = level == VXScriptWarning::ERROR;
	pending.symbols = p_symbols;
	pending_warnings.push_back(pending);
}

void VXScriptParser::apply_pending_warnings() {
	for (int64_t i250 = 0; i250 < int64_t(pending_warnings.size()); i250++) {
		const PendingWarning &pending = pending_warnings[i250];
		const int line = pending.source->start_line;
		if (warning_ignored_lines[pending.code].has(line) || line >= warning_ignore_start_lines[pending.code]) {
			continue;
		}
		VXScriptWarning warning;
		warning.code = pending.code;
		warning.start_line = pending.source->start_line;
		warning.end_line = pending.source->end_line;
		warning.symbols = pending.symbols;
		if (pending.treated_as_error) {
			push_error(warning.get_message() + " (Warning treated as error.)", pending.source);
			continue;
		}
		// Ordered by line; one line keeps the order of raising.
		uint32_t at = 0;
		while (at < warnings.size() && warnings[at].start_line <= line) {
			at++;
		}
		warnings.insert(at, warning);
	}
	pending_warnings.clear();
}

// --- Token cursor ----------------------------------------------------------------

const Token &VXScriptParser::advance() {
	if (current.type == Token::TK_EOF) {
		ERR_FAIL_V_MSG(current, "VXScript parser bug: Trying to advance past the end of stream.");
	}
	lambda_ended = false;
	previous = std::move(current);
	current = tokenizer->scan();
	while (current.type == Token::TK_ERROR) {
		push_error(current.literal);
		current = tokenizer->scan();
	}
	if (previous.type != Token::TK_DEDENT) {
		for (int64_t i291 = 0; i291 < int64_t(nodes_in_progress.size()); i291++) {
			Node * n = nodes_in_progress[i291];
			update_extents(n);
		}
	}
	return previous;
}

bool VXScriptParser::match(Token::Type p_token_type) {
	if (!check(p_token_type)) {
		return false;
	}
	advance();
	return true;
}

bool VXScriptParser::check(Token::Type p_token_type) const {
	if (p_token_type == Token::TK_IDENTIFIER) {
		return current.can_be_identifier();
	}
	return current.type == p_token_type;
}

bool VXScriptParser::consume(Token::Type p_token_type, const String &p_error_message) {
	if (match(p_token_type)) {
		return true;
	}
	push_error(p_error_message);
	return false;
}

bool VXScriptParser::consume(Token::Type p_token_type, const char *p_error_message) {
	if (match(p_token_type)) {
		return true;
	}
	push_error(p_error_message);
	return false;
}

bool VXScriptParser::is_at_end() const {
	return check(Token::TK_EOF);
}

bool VXScriptParser::is_statement_end_token() const {
	return check(Token::TK_NEWLINE) || check(Token::TK_SEMICOLON) || check(Token::TK_EOF);
}

bool VXScriptParser::is_statement_end() const {
	return lambda_ended || in_lambda || is_statement_end_token();
}

void VXScriptParser::end_statement(const String &p_context) {
	bool found = false;
	while (is_statement_end() && !is_at_end()) {
		// Remove sequential newlines/semicolons.
		if (is_statement_end_token()) {
			found = true;
			advance();
		} else if (lambda_ended) {
			lambda_ended = false;
			return;
		} else {
			if (!found) {
				lambda_ended = true;
			}
			return;
		}
	}
	if (!found && !is_at_end()) {
		push_error(vformat("Expected end of statement after %s, found \"%s\" instead.", p_context, current.get_name()));
	}
}

void VXScriptParser::synchronize() {
	panic_mode = false;
	while (!is_at_end()) {
		if (previous.type == Token::TK_NEWLINE || previous.type == Token::TK_SEMICOLON) {
			return;
		}
		switch (current.type) {
			case Token::TK_ANNOTATION:
			case Token::TK_FOR:
			case Token::TK_WHILE:
			case Token::TK_RETURN:
			case Token::TK_MATCH:
			case Token::TK_CLASS:
			case Token::TK_CONST:
			case Token::TK_FUNC:
			case Token::TK_SIGNAL:
			case Token::TK_STATIC:
			case Token::TK_VAR:
				return;
			default:
				break;
		}
		advance();
	}
}

void VXScriptParser::push_multiline(bool p_state) {
	multiline_stack.push_back(p_state);
	tokenizer->set_multiline_mode(p_state);
	if (p_state) {
		// Layout tokens already read are dropped too.
		while (current.type == Token::TK_NEWLINE || current.type == Token::TK_INDENT || current.type == Token::TK_DEDENT) {
			current = tokenizer->scan();
		}
	}
}

void VXScriptParser::pop_multiline() {
	ERR_FAIL_COND_MSG(multiline_stack.is_empty(), "Parser bug: trying to pop from multiline stack without available value.");
	multiline_stack.remove_at(multiline_stack.size() - 1);
	tokenizer->set_multiline_mode(multiline_stack.is_empty() ? false : multiline_stack[multiline_stack.size() - 1]);
}

bool VXScriptParser::_enter_nesting(bool p_block) {
	if (nesting_depth >= MAX_NESTING) {
		push_error(p_block ? "Block is nested too deeply." : "Expression is nested too deeply.");
		return false;
	}
	nesting_depth++;
	return true;
}

// --- Extents ---------------------------------------------------------------------

void VXScriptParser::reset_extents(Node *p_node, const Token &p_token) {
	p_node->start_line = p_token.start_line;
	p_node->end_line = p_token.end_line;
	p_node->start_column = p_token.start_column;
	p_node->end_column = p_token.end_column;
}

void VXScriptParser::reset_extents(Node *p_node, Node *p_from) {
	if (p_from == nullptr) {
		return;
	}
	p_node->start_line = p_from->start_line;
	p_node->end_line = p_from->end_line;
	p_node->start_column = p_from->start_column;
	p_node->end_column = p_from->end_column;
}

void VXScriptParser::update_extents(Node *p_node) {
	p_node->end_line = previous.end_line;
	p_node->end_column = previous.end_column;
}

void VXScriptParser::complete_extents(Node *p_node) {
	while (!nodes_in_progress.is_empty() && nodes_in_progress[nodes_in_progress.size() - 1] != p_node) {
		ERR_PRINT("Parser bug: Mismatch in extents tracking stack.");
		nodes_in_progress.remove_at(nodes_in_progress.size() - 1);
	}
	if (nodes_in_progress.is_empty()) {
		ERR_PRINT("Parser bug: Extents tracking stack is empty.");
	} else {
		nodes_in_progress.remove_at(nodes_in_progress.size() - 1);
	}
}

// --- Tree queries ----------------------------------------------------------------

VXScriptParser::ClassNode *VXScriptParser::find_class(const String &p_qualified_name) const {
	if (head == nullptr) {
		return nullptr;
	}
	String first = p_qualified_name.get_slice("::", 0);
	Vector<String> class_names;
	const ClassNode *result = nullptr;
	if (first.is_empty() || (head->identifier && first == String(head->identifier->name))) {
		class_names = p_qualified_name.split("::");
		result = head;
	} else if (p_qualified_name.begins_with(script_path)) {
		class_names = p_qualified_name.replace_first(script_path, "").split("::");
		result = head;
	} else if (head->has_member(first)) {
		class_names = p_qualified_name.split("::");
		const ClassNode::Member member = head->get_member(first);
		if (member.type != ClassNode::Member::CLASS) {
			return nullptr;
		}
		result = static_cast<ClassNode *>(member.node);
	} else {
		return nullptr;
	}
	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		const StringName name = class_names[i];
		if (!result->has_member(name)) {
			return nullptr;
		}
		const ClassNode::Member member = result->get_member(name);
		if (member.type != ClassNode::Member::CLASS) {
			return nullptr;
		}
		result = static_cast<ClassNode *>(member.node);
	}
	return const_cast<ClassNode *>(result);
}

bool VXScriptParser::has_class(const ClassNode *p_class) const {
	if (head == nullptr || p_class == nullptr) {
		return false;
	}
	if (head->qualified_name.is_empty() && p_class->qualified_name.get_slice("::", 0).is_empty()) {
		return p_class == head;
	}
	if (!p_class->qualified_name.begins_with(head->qualified_name)) {
		return false;
	}
	return find_class(p_class->qualified_name.substr(head->qualified_name.length())) == p_class;
}

namespace {

Mutex builtin_types_lock;
HashMap<StringName, Variant::Type> builtin_types;

} // namespace

Variant::Type VXScriptParser::get_builtin_type(const StringName &p_type) {
	MutexLock guard(builtin_types_lock);
	if (builtin_types.is_empty()) {
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			if (i != Variant::OBJECT) {
				builtin_types[Variant::get_type_name(Variant::Type(i))] = Variant::Type(i);
			}
		}
	}
	const Variant::Type *found = builtin_types.getptr(p_type);
	return found ? *found : Variant::VARIANT_MAX;
}

void VXScriptParser::cleanup() {
	_valid_annotations().clear();
	MutexLock guard(builtin_types_lock);
	builtin_types.clear();
}

// --- Program, classes and members ----------------------------------------------------

namespace {

String canonical_script_path(const String &p_path) {
	// A compiled script names the source it was exported from.
	if (p_path.get_extension() == "vxc") {
		return p_path.get_basename() + ".vx";
	}
	return p_path;
}

} // namespace

void VXScriptParser::_move_pending_annotations_to_head() {
	while (!annotation_stack.is_empty()) {
		head->annotations.push_back(annotation_stack[0]);
		annotation_stack.remove_at(0);
	}
}

void VXScriptParser::_standalone_annotation(AnnotationNode *p_annotation, bool p_group_allowed) {
	if (previous.type != Token::TK_NEWLINE) {
		push_error("Expected newline after a standalone annotation.");
	}
	const String name = p_annotation->name;
	if (p_group_allowed && (name == "@export_category" || name == "@export_group" || name == "@export_subgroup")) {
		current_class->add_export_group_member(p_annotation);
	} else if (name == "@warning_ignore_start" || name == "@warning_ignore_restore") {
		p_annotation->apply(this, nullptr, nullptr);
	} else {
		push_error("Unexpected standalone annotation.");
	}
}

void VXScriptParser::parse_program() {
	head = create_node<ClassNode>();
	head->start_line = 1;
	head->end_line = 1;
	head->qualified_name = canonical_script_path(script_path);
	current_class = head;
	bool can_have_class_or_extends = true;

	while (!check(Token::TK_EOF)) {
		if (match(Token::TK_ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::SCRIPT | AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->applies_to(AnnotationInfo::CLASS)) {
				// The main class's or the first inner class's: decided later.
				annotation_stack.push_back(annotation);
			} else if (annotation->applies_to(AnnotationInfo::SCRIPT)) {
				_move_pending_annotations_to_head();
				if (annotation->name == "@tool" || annotation->name == "@icon" || annotation->name == "@static_unload") {
					annotation->apply(this, head, nullptr);
				} else {
					head->annotations.push_back(annotation);
				}
			} else if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
				const String name = annotation->name;
				const bool is_group = name == "@export_category" || name == "@export_group" || name == "@export_subgroup";
				_standalone_annotation(annotation, true);
				if (is_group) {
					can_have_class_or_extends = false;
					break;
				}
			} else {
				annotation_stack.push_back(annotation);
				can_have_class_or_extends = false;
				break;
			}
		} else if (check(Token::TK_LITERAL) && current.literal.get_type() == Variant::STRING) {
			// A string alone on a line is a comment.
			advance();
			if (!match(Token::TK_NEWLINE)) {
				push_error("Expected newline after comment string.");
			}
		} else {
			break;
		}
	}

	if (current.type == Token::TK_CLASS_NAME || current.type == Token::TK_EXTENDS) {
		// The class range begins at its declaration line.
		reset_extents(head, current);
	}

	while (can_have_class_or_extends) {
		switch (current.type) {
			case Token::TK_CLASS_NAME:
				_move_pending_annotations_to_head();
				advance();
				if (head->identifier != nullptr) {
					push_error("\"class_name\" can only be used once.");
				} else {
					parse_class_name();
				}
				break;
			case Token::TK_EXTENDS:
				_move_pending_annotations_to_head();
				advance();
				if (head->extends_used) {
					push_error("\"extends\" can only be used once.");
				} else {
					parse_extends();
					end_statement("superclass");
				}
				break;
			case Token::TK_LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					advance();
					if (!match(Token::TK_NEWLINE)) {
						push_error("Expected newline after comment string.");
					}
					break;
				}
				can_have_class_or_extends = false;
				break;
			case Token::TK_EOF:
				_move_pending_annotations_to_head();
				can_have_class_or_extends = false;
				break;
			default:
				can_have_class_or_extends = false;
				break;
		}
		if (panic_mode) {
			synchronize();
		}
	}

	for (int64_t i654 = 0; i654 < int64_t(head->annotations.size()); i654++) {
		AnnotationNode * annotation = head->annotations[i654];
		if (annotation->name == "@abstract") {
			annotation->apply(this, head, nullptr);
		}
	}

	if (!parse_body) {
		return;
	}

	parse_class_body(true);
	head->end_line = current.end_line;
	head->end_column = current.end_column;
	complete_extents(head);

	if (!check(Token::TK_EOF)) {
		push_error("Expected end of file.");
	}
	clear_unused_annotations();
}

VXScriptParser::ClassNode *VXScriptParser::parse_class(bool p_is_static) {
	ClassNode *n_class = create_node<ClassNode>();
	ClassNode *previous_class = current_class;
	current_class = n_class;
	n_class->outer = previous_class;

	if (consume(Token::TK_IDENTIFIER, "Expected identifier for the class name after \"class\".")) {
		n_class->identifier = parse_identifier();
		if (n_class->outer) {
			const String outer_name = n_class->outer->qualified_name.is_empty() ? canonical_script_path(script_path) : n_class->outer->qualified_name;
			n_class->qualified_name = outer_name + "::" + String(n_class->identifier->name);
		} else {
			n_class->qualified_name = n_class->identifier->name;
		}
	}

	if (match(Token::TK_EXTENDS)) {
		parse_extends();
	}

	consume(Token::TK_COLON, "Expected \":\" after class declaration.");

	const bool multiline = match(Token::TK_NEWLINE);
	if (multiline && !consume(Token::TK_INDENT, "Expected indented block after class declaration.")) {
		current_class = previous_class;
		complete_extents(n_class);
		return n_class;
	}

	if (match(Token::TK_EXTENDS)) {
		if (n_class->extends_used) {
			push_error("Cannot use \"extends\" more than once in the same class.");
		}
		parse_extends();
		end_statement("superclass");
	}

	parse_class_body(multiline);
	complete_extents(n_class);

	if (multiline) {
		consume(Token::TK_DEDENT, "Missing unindent at the end of the class body.");
	}

	current_class = previous_class;
	return n_class;
}

void VXScriptParser::parse_class_name() {
	if (match(Token::TK_IDENTIFIER)) {
		current_class->identifier = parse_declaration_identifier();
		current_class->qualified_name = String(current_class->identifier->name);
	} else {
		push_error("Expected identifier for the global class name after \"class_name\".");
	}

	if (match(Token::TK_EXTENDS)) {
		// Allow extends on the same line.
		parse_extends();
		end_statement("superclass");
	} else {
		end_statement("class_name statement");
	}
}

void VXScriptParser::parse_extends() {
	current_class->extends_used = true;

	if (match(Token::TK_LITERAL)) {
		if (previous.literal.get_type() != Variant::STRING) {
			push_error(vformat("Only strings or identifiers can be used after \"extends\", found \"%s\" instead.", Variant::get_type_name(previous.literal.get_type())));
		}
		current_class->extends_path = previous.literal;
		if (!match(Token::TK_PERIOD)) {
			return;
		}
	}

	if (!consume(Token::TK_IDENTIFIER, "Expected superclass name after \"extends\".")) {
		return;
	}
	current_class->extends.push_back(parse_declaration_identifier());

	while (match(Token::TK_PERIOD)) {
		if (!consume(Token::TK_IDENTIFIER, "Expected superclass name after \".\".")) {
			return;
		}
		current_class->extends.push_back(parse_declaration_identifier());
	}
}

template <typename T>
void VXScriptParser::parse_annotated_member(T *(VXScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const String &p_member_kind, ClassNode::Member::Type p_member_type, bool p_is_static) {
	advance();

	// Annotations that reach this member, in source order.
	LocalVector<AnnotationNode *> annotations;
	while (!annotation_stack.is_empty()) {
		AnnotationNode *last_annotation = annotation_stack[annotation_stack.size() - 1];
		if (last_annotation->applies_to(p_target)) {
			annotations.insert(0, last_annotation);
			annotation_stack.remove_at(annotation_stack.size() - 1);
		} else {
			push_error(vformat("Annotation \"%s\" cannot be applied to a %s.", last_annotation->name, p_member_kind));
			clear_unused_annotations();
		}
	}

	T *member = (this->*p_parse_function)(p_is_static);
	if (member == nullptr) {
		return;
	}
	for (int64_t i = 0; i < int64_t(annotations.size()); i++) {
		member->annotations.push_back(annotations[i]);
	}

	if (member->identifier == nullptr) {
		return;
	}
	const StringName member_name = member->identifier->name;
	if (member_name != StringName() && current_class->has_member(member_name)) {
		push_error(vformat("%s \"%s\" has the same name as a previously declared %s.", p_member_kind.capitalize(), member_name, current_class->get_member(member_name).get_type_name()), member->identifier);
		return;
	}
	ClassNode::Member record;
	record.type = p_member_type;
	record.node = member;
	current_class->add_member(record, member_name);
}

void VXScriptParser::parse_class_body(bool p_is_multiline) {
	bool class_end = false;
	bool next_is_static = false;
	while (!class_end && !is_at_end()) {
		const Token token = current;
		switch (token.type) {
			case Token::TK_VAR:
				parse_annotated_member(static_cast<VariableNode *(VXScriptParser::*)(bool)>(&VXScriptParser::parse_variable), AnnotationInfo::VARIABLE, "variable", ClassNode::Member::VARIABLE, next_is_static);
				if (next_is_static) {
					current_class->has_static_data = true;
				}
				break;
			case Token::TK_CONST:
				parse_annotated_member(&VXScriptParser::parse_constant, AnnotationInfo::CONSTANT, "constant", ClassNode::Member::CONSTANT);
				break;
			case Token::TK_SIGNAL:
				parse_annotated_member(&VXScriptParser::parse_signal, AnnotationInfo::SIGNAL, "signal", ClassNode::Member::SIGNAL);
				break;
			case Token::TK_FUNC:
				parse_annotated_member(&VXScriptParser::parse_function, AnnotationInfo::FUNCTION, "function", ClassNode::Member::FUNCTION, next_is_static);
				break;
			case Token::TK_CLASS:
				parse_annotated_member(&VXScriptParser::parse_class, AnnotationInfo::CLASS, "class", ClassNode::Member::CLASS);
				break;
			case Token::TK_ENUM:
				// Enums take no annotations.
				parse_annotated_member(&VXScriptParser::parse_enum, AnnotationInfo::NONE, "enum", ClassNode::Member::ENUM);
				break;
			case Token::TK_STATIC: {
				advance();
				if (!check(Token::TK_FUNC) && !check(Token::TK_VAR)) {
					push_error("Expected \"func\" or \"var\" after \"static\".");
				}
			} break;
			case Token::TK_ANNOTATION: {
				advance();
				AnnotationNode *annotation = parse_annotation(AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
				if (annotation != nullptr) {
					if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
						_standalone_annotation(annotation, true);
					} else {
						annotation_stack.push_back(annotation);
					}
				}
			} break;
			case Token::TK_PASS:
				advance();
				end_statement("\"pass\"");
				break;
			case Token::TK_DEDENT:
				class_end = true;
				break;
			case Token::TK_LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					advance();
					if (!match(Token::TK_NEWLINE)) {
						push_error("Expected newline after comment string.");
					}
					break;
				}
				[[fallthrough]];
			default: {
				advance();
				static const char *removed[][2] = {
					{ "export", "The \"export\" keyword was removed in Orvex 4. Use an export annotation (\"@export\", \"@export_range\", etc.) instead." },
					{ "tool", "The \"tool\" keyword was removed in Orvex 4. Use the \"@tool\" annotation instead." },
					{ "onready", "The \"onready\" keyword was removed in Orvex 4. Use the \"@onready\" annotation instead." },
					{ "remote", "The \"remote\" keyword was removed in Orvex 4. Use the \"@rpc\" annotation with \"any_peer\" instead." },
					{ "remotesync", "The \"remotesync\" keyword was removed in Orvex 4. Use the \"@rpc\" annotation with \"any_peer\" and \"call_local\" instead." },
					{ "puppet", "The \"puppet\" keyword was removed in Orvex 4. Use the \"@rpc\" annotation with \"authority\" instead." },
					{ "puppetsync", "The \"puppetsync\" keyword was removed in Orvex 4. Use the \"@rpc\" annotation with \"authority\" and \"call_local\" instead." },
					{ "master", "The \"master\" keyword was removed in Orvex 4. Use the \"@rpc\" annotation with \"any_peer\" and perform a check inside the function instead." },
					{ "mastersync", "The \"mastersync\" keyword was removed in Orvex 4. Use the \"@rpc\" annotation with \"any_peer\" and \"call_local\", and perform a check inside the function instead." },
				};
				String message;
				if (previous.type == Token::TK_IDENTIFIER) {
					const String word = previous.literal;
					for (const auto &entry : removed) {
						if (word == entry[0]) {
							message = entry[1];
							break;
						}
					}
				}
				if (message.is_empty()) {
					message = vformat("Unexpected %s in class body.", previous.get_debug_name());
				}
				push_error(message);
			} break;
		}
		if (token.type != Token::TK_STATIC) {
			next_is_static = false;
		} else {
			next_is_static = true;
		}
		if (panic_mode) {
			synchronize();
		}
		if (!p_is_multiline) {
			class_end = true;
		}
	}
}

// --- Members and locals ---------------------------------------------------------------

void VXScriptParser::ClassNode::add_member(const Member &p_member, const StringName &p_key) {
	member_indices[p_key] = members.size();
	members.push_back(p_member);
}

void VXScriptParser::ClassNode::add_export_group_member(AnnotationNode *p_annotation) {
	Member member;
	member.type = Member::GROUP;
	member.node = p_annotation;
	add_member(member, StringName(vformat("@group_%d_%s", members.size(), p_annotation->export_info.name)));
}

bool VXScriptParser::ClassNode::has_function(const StringName &p_name) const {
	return has_member(p_name) && get_member(p_name).type == Member::FUNCTION;
}

StringName VXScriptParser::ClassNode::get_global_name() const {
	return (outer == nullptr && identifier != nullptr) ? identifier->name : StringName();
}

namespace {

// The identifier of a member's declaring node, for kinds CLASS to ENUM.
VXScriptParser::IdentifierNode *member_identifier(const VXScriptParser::ClassNode::Member &p_member) {
	using Member = VXScriptParser::ClassNode::Member;
	switch (p_member.type) {
		case Member::CLASS:
			return static_cast<VXScriptParser::ClassNode *>(p_member.node)->identifier;
		case Member::CONSTANT:
		case Member::VARIABLE:
			return static_cast<VXScriptParser::AssignableNode *>(p_member.node)->identifier;
		case Member::FUNCTION:
			return static_cast<VXScriptParser::FunctionNode *>(p_member.node)->identifier;
		case Member::SIGNAL:
			return static_cast<VXScriptParser::SignalNode *>(p_member.node)->identifier;
		case Member::ENUM:
			return static_cast<VXScriptParser::EnumNode *>(p_member.node)->identifier;
		default:
			return nullptr;
	}
}

} // namespace

String VXScriptParser::ClassNode::Member::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined member>";
		case ENUM_VALUE:
			return enum_value.identifier ? String(enum_value.identifier->name) : String();
		case GROUP:
			return static_cast<AnnotationNode *>(node)->export_info.name;
		default: {
			const IdentifierNode *declared = member_identifier(*this);
			return declared ? String(declared->name) : String();
		}
	}
}

String VXScriptParser::ClassNode::Member::get_type_name() const {
	static const char *names[] = { "???", "class", "constant", "function", "signal", "variable", "enum", "enum value", "group" };
	if (type < 0 || type > GROUP) {
		return "";
	}
	return names[type];
}

int VXScriptParser::ClassNode::Member::get_line() const {
	switch (type) {
		case UNDEFINED:
			ERR_FAIL_V_MSG(-1, "Reaching undefined member type.");
		case ENUM_VALUE:
			return enum_value.line;
		case CLASS:
		case CONSTANT:
		case FUNCTION:
		case SIGNAL:
		case VARIABLE:
		case ENUM:
		case GROUP:
			return node->start_line;
	}
	ERR_FAIL_V_MSG(-1, "Reaching unhandled type.");
}

VXScriptParser::DataType VXScriptParser::ClassNode::Member::get_datatype() const {
	switch (type) {
		case UNDEFINED:
		case GROUP:
			return DataType();
		case ENUM_VALUE:
			return enum_value.identifier ? enum_value.identifier->get_datatype() : DataType();
		case CLASS:
		case CONSTANT:
		case FUNCTION:
		case SIGNAL:
		case VARIABLE:
		case ENUM:
			return node->get_datatype();
	}
	ERR_FAIL_V_MSG(DataType(), "Reaching unhandled type.");
}

VXScriptParser::Node *VXScriptParser::ClassNode::Member::get_source_node() const {
	switch (type) {
		case UNDEFINED:
			return nullptr;
		case ENUM_VALUE:
			return enum_value.identifier;
		case CLASS:
		case CONSTANT:
		case FUNCTION:
		case SIGNAL:
		case VARIABLE:
		case ENUM:
		case GROUP:
			return node;
	}
	ERR_FAIL_V_MSG(nullptr, "Reaching unhandled type.");
}

VXScriptParser::SuiteNode::Local::Local(Type p_type, Node *p_node, const StringName &p_name, FunctionNode *p_source_function) :
		type(p_type), node(p_node), name(p_name), source_function(p_source_function) {
	if (p_node) {
		start_line = p_node->start_line;
		end_line = p_node->end_line;
		start_column = p_node->start_column;
		end_column = p_node->end_column;
	}
}

String VXScriptParser::SuiteNode::Local::get_name() const {
	static const char *names[] = { "<undefined>", "constant", "variable", "parameter", "for loop iterator", "pattern bind" };
	if (type < 0 || type > PATTERN_BIND) {
		return String();
	}
	return names[type];
}

VXScriptParser::DataType VXScriptParser::SuiteNode::Local::get_datatype() const {
	if (type == UNDEFINED || type > PATTERN_BIND || node == nullptr) {
		return DataType();
	}
	return node->get_datatype();
}

bool VXScriptParser::SuiteNode::has_local(const StringName &p_name) const {
	for (const SuiteNode *suite = this; suite != nullptr; suite = suite->parent_block) {
		if (suite->locals_indices.has(p_name)) {
			return true;
		}
	}
	return false;
}

const VXScriptParser::SuiteNode::Local &VXScriptParser::SuiteNode::get_local(const StringName &p_name) const {
	for (const SuiteNode *suite = this; suite != nullptr; suite = suite->parent_block) {
		const int *index = suite->locals_indices.getptr(p_name);
		if (index) {
			return suite->locals[*index];
		}
	}
	return Local::undefined();
}

const VXScriptParser::SuiteNode::Local &VXScriptParser::SuiteNode::Local::undefined() {
	static const Local empty;
	return empty;
}

void VXScriptParser::SuiteNode::add_local(const Local &p_local) {
	locals_indices[p_local.name] = locals.size();
	locals.push_back(p_local);
}
