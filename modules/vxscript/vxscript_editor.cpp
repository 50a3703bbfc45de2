// The language's debugger and editor services: stack queries and breaks,
// templates, validation, function lookup and generation, the public lists
// and automatic indentation.
//
// Debugger queries read the calling thread's call stack only; they are
// made from inside a break on that thread. Editor services build their own
// parser, analyzer or tokenizer per call and share no state beyond the
// delimiter lists (built once) and the parser's annotation registry.
#include "modules/vxscript/vxscript.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include <cmath>
#include <limits>

namespace {

// Reports name this file as debugger tools know it.
constexpr const char *EDITOR_REPORT_FILE = "modules/vxscript/vxscript_editor.cpp";

// Reports a level outside the thread's call stack; true when p_level is bad.
bool bad_level(const char *p_function, int p_level) {
	const int size = int(VXScriptLanguage::_call_stack_size);
	if (p_level >= 0 && p_level < size) {
		return false;
	}
	_err_print_index_error(p_function, EDITOR_REPORT_FILE, 0, p_level, size, "p_level", "(int)_call_stack_size");
	return true;
}

bool in_parse_error_mode() {
	return VXScriptLanguage::_debug_parse_err_line >= 0;
}

} // namespace

// --- Breaks ------------------------------------------------------------------------

bool VXScriptLanguage::debug_break(const String &p_error, bool p_allow_continue) {
	if (!EngineDebugger::is_active()) {
		return false;
	}
	_debug_parse_err_line = -1;
	_debug_parse_err_file = String();
	_debug_error = p_error;
	EngineDebugger::get_script_debugger()->debug(this, p_allow_continue, p_error != "Breakpoint");
	_debug_parse_err_file = String();
	_debug_error = String();
	return true;
}

bool VXScriptLanguage::debug_break_parse(const String &p_file, int p_line, const String &p_error) {
	if (!EngineDebugger::is_active() || !Thread::is_main_thread()) {
		return false;
	}
	_debug_parse_err_line = p_line;
	_debug_parse_err_file = p_file;
	_debug_error = p_error;
	EngineDebugger::get_script_debugger()->debug(this, false, true);
	// The parse error stays the stack until the next runtime break.
	_debug_parse_err_file = String();
	_debug_error = String();
	return true;
}

// --- Stack queries --------------------------------------------------------------------

String VXScriptLanguage::debug_get_error() const {
	return _debug_error;
}

int VXScriptLanguage::debug_get_stack_level_count() const {
	return in_parse_error_mode() ? 1 : int(_call_stack_size);
}

int VXScriptLanguage::debug_get_stack_level_line(int p_level) const {
	if (in_parse_error_mode()) {
		return _debug_parse_err_line;
	}
	if (bad_level("debug_get_stack_level_line", p_level)) {
		return -1;
	}
	const CallLevel *level = const_cast<VXScriptLanguage *>(this)->_get_stack_level(p_level);
	return level->line ? *level->line : -1;
}

String VXScriptLanguage::debug_get_stack_level_function(int p_level) const {
	if (in_parse_error_mode() || bad_level("debug_get_stack_level_function", p_level)) {
		return String();
	}
	const CallLevel *level = const_cast<VXScriptLanguage *>(this)->_get_stack_level(p_level);
	return level->function ? String(level->function->get_name()) : String();
}

String VXScriptLanguage::debug_get_stack_level_source(int p_level) const {
	if (in_parse_error_mode()) {
		return _debug_parse_err_file;
	}
	if (bad_level("debug_get_stack_level_source", p_level)) {
		return String();
	}
	const CallLevel *level = const_cast<VXScriptLanguage *>(this)->_get_stack_level(p_level);
	return level->function ? String(level->function->get_source()) : String();
}

void VXScriptLanguage::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	if (in_parse_error_mode() || bad_level("debug_get_stack_level_locals", p_level)) {
		return;
	}
	const CallLevel *level = _get_stack_level(p_level);
	if (level->function == nullptr) {
		return;
	}
	List<KeyValuePair<StringName, int>> visible;
	level->function->debug_get_stack_member_state(level->line ? *level->line : 0, &visible);
	for (const List<KeyValuePair<StringName, int>>::Element *e = visible.front(); e; e = e->next()) {
		p_locals->push_back(e->get().key);
		p_values->push_back(level->stack[e->get().value]);
	}
}

void VXScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	if (in_parse_error_mode() || bad_level("debug_get_stack_level_members", p_level)) {
		return;
	}
	const VXScriptInstance *instance = _get_stack_level(p_level)->instance;
	if (instance == nullptr) {
		return;
	}
	const Ref<Script> script = instance->get_script();
	const Ref<VXScript> scr = script;
	if (scr.is_null()) {
		_err_print_error("debug_get_stack_level_members", EDITOR_REPORT_FILE, 0, "Condition \"scr.is_null()\" is true.");
		return;
	}
	for (const KeyValuePair<StringName, VXScript::MemberRecord> &member : scr->member_indices) {
		p_members->push_back(member.key);
		const int slot = member.value.slot;
		p_values->push_back(slot >= 0 && slot < instance->members.size() ? instance->members[slot] : Variant());
	}
}

ScriptInstance *VXScriptLanguage::debug_get_stack_level_instance(int p_level) {
	if (in_parse_error_mode() || bad_level("debug_get_stack_level_instance", p_level)) {
		return nullptr;
	}
	return _get_stack_level(p_level)->instance;
}

void VXScriptLanguage::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	List<PublicConstant> constants;
	get_public_constants(&constants);
	const Variant *values = get_global_values();
	for (const KeyValuePair<StringName, int> &global : globals) {
		const Variant &value = values[global.value];
		if (ClassDB::class_exists(global.key) && ClassDB::is_class_exposed(global.key)) {
			continue;
		}
		if (Engine::get_singleton() && Engine::get_singleton()->has_singleton(global.key)) {
			continue;
		}
		bool is_public_constant = false;
		for (const List<PublicConstant>::Element *c = constants.front(); c && !is_public_constant; c = c->next()) {
			is_public_constant = c->get().name == String(global.key);
		}
		if (is_public_constant) {
			continue;
		}
		bool freed = false;
		if (Object::cast_to<VXScriptNativeClass>(value.get_validated_object_with_check(freed)) != nullptr) {
			continue;
		}
		bool is_engine_constant = false;
		for (int i = 0; i < CoreConstants::get_global_constant_count() && !is_engine_constant; i++) {
			is_engine_constant = global.key == StringName(CoreConstants::get_global_constant_name(i));
		}
		if (is_engine_constant) {
			continue;
		}
		p_globals->push_back(global.key);
		p_values->push_back(value);
	}
}

String VXScriptLanguage::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	List<String> names;
	List<Variant> values;
	debug_get_stack_level_locals(p_level, &names, &values, p_max_subitems, p_max_depth);
	Vector<String> input_names;
	Array input_values;
	for (const List<String>::Element *name = names.front(); name; name = name->next()) {
		input_names.push_back(name->get());
	}
	for (const List<Variant>::Element *value = values.front(); value; value = value->next()) {
		input_values.push_back(value->get());
	}

	Ref<Expression> expression;
	expression.instantiate();
	if (expression->parse(p_expression, input_names) != OK) {
		return String();
	}
	ScriptInstance *instance = debug_get_stack_level_instance(p_level);
	if (instance == nullptr) {
		return String();
	}
	return String(expression->execute(input_values, instance->get_owner(), true, false));
}

// --- Templates and generated code --------------------------------------------------------

String VXScriptLanguage::get_indent_string() const {
	return "\t";
}

Vector<String> VXScriptLanguage::get_comment_delimiters() const {
	static const Vector<String> delimiters = { "#" };
	return delimiters;
}

Vector<String> VXScriptLanguage::get_doc_comment_delimiters() const {
	static const Vector<String> delimiters = { "##" };
	return delimiters;
}

Vector<String> VXScriptLanguage::get_string_delimiters() const {
	static const Vector<String> delimiters = { "\" \"", "' '", "\"\"\" \"\"\"", "''' '''" };
	return delimiters;
}

Ref<Script> VXScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<VXScript> script;
	script.instantiate();
	const String source = p_template.replace("_BASE_", p_base_class_name)
								  .replace("_CLASS_SNAKE_CASE_", p_class_name.to_snake_case().validate_unicode_identifier())
								  .replace("_CLASS_", p_class_name.to_pascal_case().validate_unicode_identifier())
								  .replace("_TS_", get_indent_string());
	script->set_source_code(source);
	return script;
}

Vector<ScriptLanguage::ScriptTemplate> VXScriptLanguage::get_built_in_templates(const StringName &p_object) {
	return Vector<ScriptTemplate>();
}

bool VXScriptLanguage::is_using_templates() {
	return true;
}

bool VXScriptLanguage::supports_builtin_mode() const {
	return true;
}

bool VXScriptLanguage::supports_documentation() const {
	return true;
}

bool VXScriptLanguage::can_inherit_from_file() const {
	return true;
}

int VXScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	typedef VXScriptTokenizer::Token Token;
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source(p_code);
	int depth = 0;
	while (true) {
		const Token token = tokenizer.scan();
		switch (token.type) {
			case Token::TK_ERROR:
			case Token::TK_EOF:
				return -1;
			case Token::TK_INDENT:
				depth++;
				break;
			case Token::TK_DEDENT:
				depth--;
				break;
			case Token::TK_FUNC:
				if (depth == 0) {
					const Token name = tokenizer.scan();
					if (name.type == Token::TK_IDENTIFIER && String(name.literal) == p_function) {
						return name.start_line;
					}
				}
				break;
			default:
				break;
		}
	}
}

String VXScriptLanguage::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String text = "func " + p_name + "(";
	for (int i = 0; i < p_args.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		const String &argument = p_args[i];
		const int colon = argument.find_char(':');
		text += (colon < 0 ? argument : argument.substr(0, colon)).strip_edges();
		const String type = colon < 0 ? String() : argument.substr(colon + 1).strip_edges();
		if (!type.is_empty()) {
			text += ": " + type;
		}
	}
	return text + ") -> void:\n" + get_indent_string() + "pass # Replace with function body.\n";
}

// --- Validation ----------------------------------------------------------------------

namespace {

// Every function of p_class and its inner classes, keyed by first line.
void collect_function_names(const VXScriptParser::ClassNode *p_class, const String &p_prefix, HashMap<int, String> &r_functions) {
	typedef VXScriptParser::ClassNode::Member Member;
	for (int i = 0; i < p_class->members.size(); i++) {
		const Member &member = p_class->members[i];
		if (member.type == Member::FUNCTION) {
			const VXScriptParser::FunctionNode *function = static_cast<const VXScriptParser::FunctionNode *>(member.node);
			const String name = function->identifier ? String(function->identifier->name) : String();
			r_functions[function->start_line] = p_prefix.is_empty() ? name : p_prefix + "." + name;
		} else if (member.type == Member::CLASS) {
			const VXScriptParser::ClassNode *inner = static_cast<const VXScriptParser::ClassNode *>(member.node);
			const String name = inner->identifier ? String(inner->identifier->name) : String();
			collect_function_names(inner, p_prefix.is_empty() ? name : p_prefix + "." + name, r_functions);
		}
	}
}

void append_errors(const VXScriptParser &p_parser, const String &p_path, List<ScriptLanguage::ScriptError> *r_errors) {
	for (uint32_t i = 0; i < p_parser.get_errors().size(); i++) {
		const VXScriptParser::ParserError &error = p_parser.get_errors()[i];
		ScriptLanguage::ScriptError record;
		record.path = p_path;
		record.line = error.line;
		record.column = error.column;
		record.message = error.message;
		r_errors->push_back(record);
	}
}

} // namespace

bool VXScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	VXScriptParser parser;
	VXScriptAnalyzer analyzer(&parser);
	bool failed = parser.parse(p_script, p_path, false) != OK;
	if (!failed) {
		failed = analyzer.analyze() != OK;
	}

	if (r_warnings) {
		for (uint32_t i = 0; i < parser.get_warnings().size(); i++) {
			const VXScriptWarning &warning = parser.get_warnings()[i];
			Warning record;
			record.start_line = warning.start_line;
			record.end_line = warning.end_line;
			record.code = int(warning.code);
			record.string_code = VXScriptWarning::get_name_from_code(warning.code);
			record.message = warning.get_message();
			r_warnings->push_back(record);
		}
	}

	if (failed) {
		if (r_errors) {
			append_errors(parser, p_path, r_errors);
			for (const KeyValuePair<String, Ref<VXScriptParserRef>> &dependency : parser.get_depended_parsers()) {
				if (dependency.value.is_valid()) {
					append_errors(*dependency.value->get_parser(), dependency.key, r_errors);
				}
			}
		}
		return false;
	}

	if (r_functions) {
		HashMap<int, String> functions;
		collect_function_names(parser.get_tree(), String(), functions);
		for (const KeyValuePair<int, String> &function : functions) {
			r_functions->push_back(function.value + ":" + itos(function.key));
		}
	}
	if (r_safe_lines) {
		const HashSet<int> &unsafe = parser.get_unsafe_lines();
		for (int line = 1; line <= parser.get_last_line_number(); line++) {
			if (!unsafe.has(line)) {
				r_safe_lines->insert(line);
			}
		}
	}
	return true;
}

// --- Public lists, completion, indentation --------------------------------------------

Error VXScriptLanguage::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionCandidate> *r_options, bool &r_force, String &r_call_hint) {
	return OK;
}

void VXScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
	List<StringName> utilities;
	VXScriptUtilityFunctions::get_function_list(&utilities);
	for (const List<StringName>::Element *name = utilities.front(); name; name = name->next()) {
		p_functions->push_back(VXScriptUtilityFunctions::get_function_info(name->get()));
	}

	MethodInfo preload("preload", PropertyInfo(Variant::STRING, "path"));
	preload.return_info = PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource");
	preload.return_info.class_name = "Resource";
	p_functions->push_back(preload);

	MethodInfo assert_info("assert", PropertyInfo(Variant::BOOL, "condition"), PropertyInfo(Variant::STRING, "message"));
	assert_info.default_args.push_back(String());
	p_functions->push_back(assert_info);
}

void VXScriptLanguage::get_public_constants(List<PublicConstant> *p_constants) const {
	const PublicConstant constants[] = {
		{ "PI", 3.141592653589793 },
		{ "TAU", 6.283185307179586 },
		{ "INF", std::numeric_limits<double>::infinity() },
		{ "NAN", std::numeric_limits<double>::quiet_NaN() },
	};
	for (const PublicConstant &constant : constants) {
		p_constants->push_back(constant);
	}
}

void VXScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
	VXScriptParser parser;
	List<MethodInfo> annotations;
	VXScriptParser::get_annotation_list(&annotations);
	for (const List<MethodInfo>::Element *annotation = annotations.front(); annotation; annotation = annotation->next()) {
		p_annotations->push_back(annotation->get());
	}
}

void VXScriptLanguage::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	Vector<String> lines = p_code.split("\n");
	const String unit = get_indent_string();
	LocalVector<int> levels;
	for (int i = 0; i < lines.size(); i++) {
		const String &line = lines[i];
		int tc = 0;
		while (tc < line.length() && (line[tc] == ' ' || line[tc] == '\t')) {
			tc++;
		}
		const String st = line.substr(tc).strip_edges();
		if (st.is_empty() || st.begins_with("#")) {
			continue;
		}
		if (levels.is_empty()) {
			if (tc > 0) {
				levels.push_back(tc);
			}
		} else if (levels[levels.size() - 1] < tc) {
			levels.push_back(tc);
		} else if (levels[levels.size() - 1] > tc) {
			while (!levels.is_empty() && levels[levels.size() - 1] > tc) {
				levels.remove_at(levels.size() - 1);
			}
			if (!levels.is_empty() && levels[levels.size() - 1] < tc) {
				levels.push_back(tc);
			}
		}
		if (i < p_from_line) {
			continue;
		}
		if (i > p_to_line) {
			break;
		}
		lines.write[i] = unit.repeat(int(levels.size())) + st;
	}
	String joined;
	for (int i = 0; i < lines.size(); i++) {
		if (i > 0) {
			joined += "\n";
		}
		joined += lines[i];
	}
	p_code = joined;
}
