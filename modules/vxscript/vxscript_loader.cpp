#include "modules/vxscript/vxscript_loader.h"

#include "core/error_reporting/error_list.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_internal.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_tokenizer.h"

using vxscript_internal::REPORT_FILE;

// ---------------------------------------------------------------------------
// Loader

Ref<Resource> ResourceFormatLoaderVXScript::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	// The script is known by the path it was asked for, before any remap.
	const String path = p_original_path.is_empty() ? p_path : p_original_path;
	const bool reread = p_cache_mode == CACHE_MODE_IGNORE || p_cache_mode == CACHE_MODE_IGNORE_DEEP;
	Error err = OK;
	Ref<VXScript> script = vxscript_internal::get_full_script(path, err, reread);
	if (err != OK && script.is_null()) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	if (err != OK) {
		_err_print_error("load", REPORT_FILE, 2907, vformat("Failed to load script \"%s\" with error \"%s\".", path, error_names[err]), true);
	}
	if (r_error) {
		*r_error = OK;
	}
	return script;
}

void ResourceFormatLoaderVXScript::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vx");
	p_extensions->push_back("vxc");
}

bool ResourceFormatLoaderVXScript::handles_type(const String &p_type) const {
	return p_type == "Script" || p_type == "VXScript";
}

String ResourceFormatLoaderVXScript::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "vx" || extension == "vxc") {
		return "VXScript";
	}
	return String();
}

void ResourceFormatLoaderVXScript::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Ref<VXScript> script = ResourceLoader::load(p_path);
	if (script.is_null()) {
		return;
	}
	ScriptLanguage *language = script->get_language();
	const String source = script->get_source_code();
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source(source);
	for (VXScriptTokenizer::Token token = tokenizer.scan(); token.type != VXScriptTokenizer::Token::TK_EOF; token = tokenizer.scan()) {
		if (token.type != VXScriptTokenizer::Token::TK_IDENTIFIER) {
			continue;
		}
		// The source with a cursor mark at the identifier.
		int pos = 0;
		for (int line = 1; line < token.start_line && pos >= 0; line++) {
			pos = source.find("\n", pos);
			if (pos >= 0) {
				pos++;
			}
		}
		if (pos < 0) {
			continue;
		}
		pos += token.start_column;
		const String marked = source.substr(0, pos) + String(U"\uFFFF") + source.substr(pos);
		ScriptLanguage::LookupResult result;
		if (language->lookup_code(marked, token.literal, p_path, nullptr, result) != OK) {
			continue;
		}
		if (ClassDB::class_exists(result.class_name)) {
			r_classes->insert(result.class_name);
		}
		PropertyInfo info;
		if (result.type == ScriptLanguage::LOOKUP_RESULT_CLASS_PROPERTY && ClassDB::get_property_info(result.class_name, result.class_member, &info)) {
			if (ClassDB::class_exists(info.class_name)) {
				r_classes->insert(info.class_name);
			}
			if (ClassDB::class_exists(info.hint_string)) {
				r_classes->insert(info.hint_string);
			}
		}
		MethodInfo method;
		if (result.type == ScriptLanguage::LOOKUP_RESULT_CLASS_METHOD && ClassDB::get_method_info(result.class_name, result.class_member, &method)) {
			if (ClassDB::class_exists(method.return_info.class_name)) {
				r_classes->insert(method.return_info.class_name);
			}
			if (ClassDB::class_exists(method.return_info.hint_string)) {
				r_classes->insert(method.return_info.hint_string);
			}
		}
	}
}

void ResourceFormatLoaderVXScript::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		_err_print_error("get_dependencies", REPORT_FILE, 2937, "Condition \"file.is_null()\" is true.", "Cannot open file '" + p_path + "'.");
		return;
	}
	const String source = file->get_as_utf8_string();
	if (!source.is_empty()) {
		VXScriptParser parser;
		parser.parse(source, p_path, false);
	}
}

// ---------------------------------------------------------------------------
// Saver

Error ResourceFormatSaverVXScript::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Ref<VXScript> script = p_resource;
	if (script.is_null()) {
		_err_print_error("save", REPORT_FILE, 3012, "Condition \"sqscr.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
		return ERR_INVALID_PARAMETER;
	}
	const String source = script->get_source_code();
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	if (err != OK) {
		_err_print_error("save", REPORT_FILE, 3020, "Condition \"err\" is true. Returning: err", "Cannot save VXScript file '" + p_path + "'.");
		return err;
	}
	file->store_string(source);
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		file->close();
		return ERR_CANT_CREATE;
	}
	file->close();
	if (ScriptRegistry::is_reload_on_save_enabled()) {
		VXScriptLanguage::get_singleton()->reload_tool_script(p_resource, true);
	}
	return OK;
}

bool ResourceFormatSaverVXScript::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<VXScript>(p_resource.ptr()) != nullptr;
}

void ResourceFormatSaverVXScript::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<VXScript>(p_resource.ptr())) {
		p_extensions->push_back("vx");
	}
}
