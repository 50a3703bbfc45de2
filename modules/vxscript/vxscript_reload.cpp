// VXScript: where the source comes from (files, text, token buffers), reload
// through parser, analyzer and compiler, static variable defaults and static
// initializers, and the base-first order of a set of scripts.
#include "modules/vxscript/vxscript.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/error_reporting/error_list.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_call_cache.h"
#include "modules/vxscript/vxscript_compiler.h"
#include "modules/vxscript/vxscript_internal.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

using vxscript_internal::REPORT_FILE;

// ---------------------------------------------------------------------------
// Source

bool VXScript::has_source_code() const {
	return !source_text.is_empty();
}

String VXScript::get_source_code() const {
	return source_text;
}

void VXScript::set_source_code(const String &p_code) {
	if (source_text == p_code) {
		return;
	}
	source_text = p_code;
}

void VXScript::set_token_buffer(const Vector<uint8_t> &p_buffer) {
	token_buffer = p_buffer;
}

Vector<uint8_t> VXScript::token_form() const {
	return VXScriptTokenizerBuffer::parse_code_string(source_text, VXScriptTokenizerBuffer::COMPRESS_NONE);
}

Error VXScript::load_source_code(const String &p_path) {
	if (p_path.is_empty() || p_path.begins_with("vxscript://") || ResourceLoader::get_resource_type(p_path.get_slice("::", 0)) == "PackedScene") {
		return OK;
	}

	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		const char *name = (err < 0 || err > 48) ? "(invalid error code)" : error_names[err];
		_err_print_error("load_source_code", REPORT_FILE, 1127, "Condition \"err\" is true. Returning: err", "Attempt to open script '" + p_path + "' resulted in error '" + name + "'.");
		return err;
	}

	// Lengths are checked in 64 bits before anything is reserved.
	const uint64_t length = file->get_length();
	if (length >= uint64_t(INT32_MAX)) {
		_err_print_error("load_source_code", REPORT_FILE, 1134, "Condition \"r != len\" is true. Returning: ERR_CANT_OPEN");
		return ERR_CANT_OPEN;
	}
	Vector<uint8_t> buffer;
	buffer.resize(int64_t(length) + 1);
	uint8_t *w = buffer.ptrw();
	const uint64_t read = file->get_buffer(w, length);
	if (read != length) {
		_err_print_error("load_source_code", REPORT_FILE, 1134, "Condition \"r != len\" is true. Returning: ERR_CANT_OPEN");
		return ERR_CANT_OPEN;
	}
	w[length] = 0;

	int offset = 0;
	if (length >= 3 && w[0] == 0xEF && w[1] == 0xBB && w[2] == 0xBF) {
		offset = 3;
	}
	String text;
	if (text.append_utf8(reinterpret_cast<const char *>(w) + offset, int(length) - offset) != OK) {
		_err_print_error("load_source_code", REPORT_FILE, 1139, "Method/function failed. Returning: ERR_INVALID_DATA", "Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
		return ERR_INVALID_DATA;
	}
	source_text = text;
	script_path = p_path;
	path_set = true;
	return OK;
}

uint32_t vxscript_internal::source_hash(const Vector<uint8_t> &p_tokens, const String &p_source) {
	if (p_tokens.is_empty()) {
		return p_source.hash();
	}
	uint32_t hash = 5381;
	for (int i = 0; i < p_tokens.size(); i++) {
		hash = (hash * 33) ^ p_tokens[i];
	}
	return hash;
}

// ---------------------------------------------------------------------------
// Reload

namespace {
// Clears reload_in_progress on every way out of reload().
struct ReloadGuard {
	bool &flag;
	explicit ReloadGuard(bool &p_flag) :
			flag(p_flag) { flag = true; }
	~ReloadGuard() { flag = false; }
};
} // namespace

Error VXScript::reload(bool p_keep_state) {
	if (reload_in_progress) {
		return OK;
	}
	ReloadGuard guard(reload_in_progress);

	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	{
		MutexLock lock(language->language_lock);
		if (!p_keep_state && !instance_owners.is_empty()) {
			_err_print_error("reload", REPORT_FILE, 756, "Method/function failed. Returning: ERR_ALREADY_IN_USE", "Cannot reload script while instances exist.");
			return ERR_ALREADY_IN_USE;
		}
	}

	const String source_path = script_path.is_empty() ? get_path() : script_path;
	if (!source_path.is_empty()) {
		vxscript_internal::cache_reload_bookkeeping(this, source_path, vxscript_internal::source_hash(token_buffer, source_text));
	}

	valid = false;
	VXScriptCallCache::invalidate();
	const String report_file = script_path.is_empty() ? String("built-in") : script_path;
	const CharString report_file_utf8 = report_file.utf8();
	const bool debugging = EngineDebugger::is_active();

	VXScriptParser parser;
	Error err = token_buffer.is_empty() ? parser.parse(source_text, script_path, false, true) : parser.parse_binary(token_buffer, script_path);
	if (err != OK) {
		const VXScriptParser::ParserError first = parser.get_errors().is_empty() ? VXScriptParser::ParserError() : parser.get_errors()[0];
		if (debugging) {
			language->debug_break_parse(get_display_name(), first.line, "Parser Error: " + first.message);
		}
		_err_print_error("VXScript::reload", report_file_utf8.get_data(), first.line, ("Parse Error: " + first.message).utf8().get_data(), false, ERROR_TYPE_SCRIPT);
		return ERR_PARSE_ERROR;
	}

	err = vxscript_internal::analyze(parser);
	if (err != OK) {
		const LocalVector<VXScriptParser::ParserError> &errors = parser.get_errors();
		if (debugging && !errors.is_empty()) {
			language->debug_break_parse(get_display_name(), errors[0].line, "Parser Error: " + errors[0].message);
		}
		for (uint32_t i = 0; i < errors.size(); i++) {
			_err_print_error("VXScript::reload", report_file_utf8.get_data(), errors[i].line, ("Parse Error: " + errors[i].message).utf8().get_data(), false, ERROR_TYPE_SCRIPT);
		}
		return ERR_PARSE_ERROR;
	}

	const bool can_run = ScriptRegistry::is_script_execution_enabled() || parser.is_tool_script();

	VXScriptCompiler compiler;
	err = compiler.compile(&parser, this, p_keep_state);
	if (err != OK) {
		_err_print_error("VXScript::reload", report_file_utf8.get_data(), compiler.get_error_line(), ("Compile Error: " + compiler.get_error()).utf8().get_data(), false, ERROR_TYPE_SCRIPT);
		if (can_run) {
			if (debugging) {
				language->debug_break_parse(get_display_name(), compiler.get_error_line(), "Parser Error: " + compiler.get_error());
			}
			return ERR_COMPILATION_FAILED;
		}
		return err;
	}

	if (debugging) {
		ScriptDebugger *debugger = EngineDebugger::get_script_debugger();
		const LocalVector<VXScriptWarning> &warnings = parser.get_warnings();
		for (uint32_t i = 0; i < warnings.size(); i++) {
			debugger->send_error("VXScript::reload", get_script_path(), warnings[i].start_line, warnings[i].get_name(), warnings[i].get_message(), false, ERROR_TYPE_WARNING, Vector<ScriptLanguage::StackInfo>());
		}
	}

	if (can_run) {
		err = run_static_initializers();
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error VXScript::run_static_initializers() {
	if (valid && static_initializer_fn) {
		Callable::CallError ce;
		static_initializer_fn->call(nullptr, nullptr, 0, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			return ERR_CANT_CREATE;
		}
	}
	for (KeyValuePair<StringName, Ref<VXScript>> &E : inner_classes) {
		const Error err = E.value->run_static_initializers();
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

void VXScript::init_static_defaults() {
	for (const KeyValuePair<StringName, MemberRecord> &E : static_member_indices) {
		const VXScriptDataType &type = E.value.declared_type;
		if (type.kind != VXScriptDataType::BUILTIN) {
			continue;
		}
		Variant value;
		if (type.builtin_type == Variant::ARRAY && type.has_container_element_types()) {
			const VXScriptDataType element = type.get_container_element_type(0);
			Array array;
			array.set_typed(element.builtin_type, element.native_type, Variant(element.script_type));
			value = array;
		} else if (type.builtin_type == Variant::DICTIONARY && type.has_container_element_types()) {
			const VXScriptDataType key = type.get_container_element_type(0);
			const VXScriptDataType val = type.get_container_element_type_or_variant(1);
			Dictionary dictionary;
			dictionary.set_typed(key.builtin_type, key.native_type, Variant(key.script_type), val.builtin_type, val.native_type, Variant(val.script_type));
			value = dictionary;
		} else {
			Callable::CallError ce;
			Variant::construct(type.builtin_type, value, nullptr, 0, ce);
		}
		static_variables.write[E.value.slot] = value;
	}
}

namespace {
// p_a is on p_b's chain of bases.
bool _is_base_of(const Ref<VXScript> &p_a, const Ref<VXScript> &p_b) {
	for (const VXScript *s = p_b->base_script.ptr(); s; s = s->base_script.ptr()) {
		if (s == p_a.ptr()) {
			return true;
		}
	}
	return false;
}

// Stable top-down merge sort of [p_from, p_to) through p_scratch.
void _merge_sort(LocalVector<Ref<VXScript>> &p_items, LocalVector<Ref<VXScript>> &p_scratch, uint32_t p_from, uint32_t p_to) {
	if (p_to - p_from < 2) {
		return;
	}
	const uint32_t mid = p_from + (p_to - p_from) / 2;
	_merge_sort(p_items, p_scratch, p_from, mid);
	_merge_sort(p_items, p_scratch, mid, p_to);
	uint32_t l = p_from, r = mid, o = p_from;
	while (l < mid && r < p_to) {
		p_scratch[o++] = _is_base_of(p_items[r], p_items[l]) ? p_items[r++] : p_items[l++];
	}
	while (l < mid) {
		p_scratch[o++] = p_items[l++];
	}
	while (r < p_to) {
		p_scratch[o++] = p_items[r++];
	}
	for (uint32_t i = p_from; i < p_to; i++) {
		p_items[i] = p_scratch[i];
	}
}
} // namespace

void VXScript::sort_bases_first(List<Ref<VXScript>> &p_scripts) {
	LocalVector<Ref<VXScript>> items;
	for (List<Ref<VXScript>>::Element *E = p_scripts.front(); E; E = E->next()) {
		items.push_back(E->get());
	}
	LocalVector<Ref<VXScript>> scratch;
	scratch.resize(items.size());
	_merge_sort(items, scratch, 0, items.size());
	p_scripts.clear();
	for (uint32_t i = 0; i < items.size(); i++) {
		p_scripts.push_back(items[i]);
	}
}
