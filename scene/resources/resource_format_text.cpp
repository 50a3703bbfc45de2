#include "scene/resources/resource_format_text.h"

#include "core/io/dir_access.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

ResourceFormatLoaderText *ResourceFormatLoaderText::singleton = nullptr;

namespace {

// A reference's argument: a string, or a number of the older numeric ids.
bool read_reference_id(VariantParser::Stream *p_stream, int &r_line, String &r_err_str, String &r_id) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == VariantParser::TK_NUMBER) {
		r_id = itos(int64_t(token.value));
		return true;
	}
	if (token.kind == VariantParser::TK_STRING) {
		r_id = token.value;
		return true;
	}
	return false;
}

bool read_closing_parenthesis(VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	VariantParser::Token token;
	VariantParser::get_token(p_stream, token, r_line, r_err_str);
	if (token.kind != VariantParser::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return false;
	}
	return true;
}

String id_text(const Variant &p_id) {
	if (p_id.get_type() == Variant::INT || p_id.get_type() == Variant::FLOAT) {
		return itos(int64_t(p_id));
	}
	return p_id;
}

} // namespace

ResourceLoaderText::ResourceLoaderText(bool p_read_ahead) :
		stream(p_read_ahead) {
	resource_parser.context = this;
	resource_parser.ext_resource_hook = &ResourceLoaderText::_parse_ext_resources;
	resource_parser.sub_resource_hook = &ResourceLoaderText::_parse_sub_resources;
}

void ResourceLoaderText::_printerr() {
	ERR_PRINT(vformat("%s:%d - Parse Error: %s.", res_path, lines, error_text));
}

Error ResourceLoaderText::_parse_sub_resources(void *p_self, VariantParser::Stream *p_stream, VariantParser::ResourceRef &r_res, int &r_line, String &r_err_str) {
	Ref<Resource> res;
	const Error err = static_cast<ResourceLoaderText *>(p_self)->_parse_sub_resource(p_stream, res, r_line, r_err_str);
	r_res = res;
	return err;
}

Error ResourceLoaderText::_parse_ext_resources(void *p_self, VariantParser::Stream *p_stream, VariantParser::ResourceRef &r_res, int &r_line, String &r_err_str) {
	Ref<Resource> res;
	const Error err = static_cast<ResourceLoaderText *>(p_self)->_parse_ext_resource(p_stream, res, r_line, r_err_str);
	r_res = res;
	return err;
}

Error ResourceLoaderText::_parse_sub_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	String id;
	if (!read_reference_id(p_stream, r_line, r_err_str, id)) {
		r_err_str = "Expected number (old style sub-resource index) or string";
		return ERR_PARSE_ERROR;
	}
	const Ref<Resource> *res = int_resources.getptr(id);
	ERR_FAIL_NULL_V(res, ERR_INVALID_PARAMETER);
	r_res = *res;
	return read_closing_parenthesis(p_stream, r_line, r_err_str) ? OK : ERR_PARSE_ERROR;
}

Error ResourceLoaderText::_parse_ext_resource(VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str) {
	String id;
	if (!read_reference_id(p_stream, r_line, r_err_str, id)) {
		r_err_str = "Expected number (old style sub-resource index) or String (ext-resource ID)";
		return ERR_PARSE_ERROR;
	}
	Error result = OK;
	if (!ignore_resource_parsing) {
		const ExtResource *ext = ext_resources.getptr(id);
		if (!ext) {
			r_err_str = "Can't load cached ext-resource id: " + id;
			return ERR_PARSE_ERROR;
		}
		if (ext->load_token.is_valid()) {
			Error err = OK;
			const Ref<Resource> res = ResourceLoader::await_load(ext->load_token, &err);
			if (res.is_valid()) {
				r_res = res;
			} else if (!ResourceLoader::is_cleaning_up()) {
				error = ERR_FILE_MISSING_DEPENDENCIES;
				error_text = "[ext_resource] referenced non-existent resource at: " + ext->path;
				_printerr();
				result = ERR_FILE_MISSING_DEPENDENCIES;
			}
		}
	}
	if (!read_closing_parenthesis(p_stream, r_line, r_err_str)) {
		return ERR_PARSE_ERROR;
	}
	return result;
}

void ResourceLoaderText::open(Ref<FileAccess> p_f, bool p_skip_first_tag) {
	error = OK;
	lines = 1;
	f = p_f;
	stream.file = p_f;
	is_scene = false;
	ignore_resource_parsing = false;
	resource_current = 0;

	VariantParser::Tag tag;
	Error err = VariantParser::parse_tag(&stream, lines, error_text, tag);
	if (err) {
		error = err;
		_printerr();
		return;
	}
	if (tag.fields.has("format")) {
		format_version = tag.fields["format"];
		if (format_version > 4) {
			error_text = "Saved with newer format version";
			_printerr();
			error = ERR_FILE_UNRECOGNIZED;
			return;
		}
	} else {
		format_version = 4;
	}
	if (tag.name == "vx_scene") {
		is_scene = true;
	} else if (tag.name == "vx_resource") {
		if (!tag.fields.has("type")) {
			error_text = "Missing 'type' field in 'vx_resource' tag";
			_printerr();
			error = ERR_PARSE_ERROR;
			return;
		}
		if (tag.fields.has("script_class")) {
			script_class = tag.fields["script_class"];
		}
		res_type = tag.fields["type"];
	} else {
		error_text = vformat("Unrecognized file type '%s'", tag.name);
		_printerr();
		error = ERR_PARSE_ERROR;
		return;
	}
	res_uid = tag.fields.has("uid") ? ResourceUID::text_to_id(tag.fields["uid"]) : ResourceUID::INVALID_ID;

	if (!p_skip_first_tag) {
		err = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &resource_parser);
		if (err) {
			error_text = "Unexpected end of file";
			_printerr();
			error = ERR_FILE_CORRUPT;
		}
	}
}

void ResourceLoaderText::_count_steps() {
	if (!progress || f.is_null()) {
		return;
	}
	const Ref<FileAccess> counter = FileAccess::open(f->get_path(), FileAccess::READ);
	if (counter.is_null()) {
		return;
	}
	resources_total = 0;
	bool main_counted = false;
	while (!counter->eof_reached()) {
		const String line = counter->get_line().strip_edges();
		if (line.begins_with("[sub_resource ")) {
			resources_total++;
		} else if (!main_counted && (line.begins_with("[resource]") || line.begins_with("[node "))) {
			resources_total++;
			main_counted = true;
		}
	}
}

void ResourceLoaderText::_step_done() {
	resource_current++;
	if (progress && resources_total > 0) {
		*progress = float(resource_current) / float(resources_total);
	}
}

Error ResourceLoaderText::_read_next(String &r_assign, Variant &r_value) {
	return VariantParser::parse_tag_or_assignment(&stream, lines, error_text, next_tag, r_assign, r_value, &resource_parser);
}

void ResourceLoaderText::_assign_property(Object *p_object, const StringName &p_name, const Variant &p_value) {
	Variant value = p_value;
	if (value.get_type() == Variant::ARRAY) {
		bool valid = false;
		const Variant current = p_object->get(p_name, &valid);
		if (valid && current.get_type() == Variant::ARRAY) {
			const Array cur = current;
			const Array set_array = value;
			if (!cur.is_same_typed(set_array)) {
				value = Array(set_array, cur.get_typed_builtin(), cur.get_typed_class_name(), cur.get_typed_script());
			}
		}
	} else if (value.get_type() == Variant::DICTIONARY) {
		bool valid = false;
		const Variant current = p_object->get(p_name, &valid);
		if (valid && current.get_type() == Variant::DICTIONARY) {
			const Dictionary cur = current;
			const Dictionary set_dict = value;
			if (!cur.is_same_typed(set_dict)) {
				value = Dictionary(set_dict, cur.get_typed_key_builtin(), cur.get_typed_key_class_name(), cur.get_typed_key_script(), cur.get_typed_value_builtin(), cur.get_typed_value_class_name(), cur.get_typed_value_script());
			}
		}
	}
	p_object->set(p_name, value);
}

Ref<Resource> ResourceLoaderText::_make_resource(const String &p_type) {
	Object *obj = ClassDB::instantiate(p_type);
	if (!obj) {
		error_text = vformat("Can't create sub resource of type '%s'", p_type);
		_printerr();
		error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	}
	Resource *r = Object::cast_to<Resource>(obj);
	if (!r) {
		memdelete(obj);
		error_text = vformat("Can't create sub resource of type '%s' as it's not a resource type", p_type);
		_printerr();
		error = ERR_FILE_CORRUPT;
		return Ref<Resource>();
	}
	return Ref<Resource>(r);
}

Error ResourceLoaderText::load() {
	if (error != OK) {
		return error;
	}
	_count_steps();

	while (next_tag.name == "ext_resource") {
		for (const char *field : { "path", "type", "id" }) {
			if (!next_tag.fields.has(field)) {
				error = ERR_FILE_CORRUPT;
				error_text = vformat("Missing '%s' in external resource tag", field);
				_printerr();
				return error;
			}
		}
		String path = next_tag.fields["path"];
		const String type = next_tag.fields["type"];
		const String id = id_text(next_tag.fields["id"]);
		if (next_tag.fields.has("uid")) {
			const String uidt = next_tag.fields["uid"];
			const ResourceUID::ID uid = ResourceUID::text_to_id(uidt);
			ResourceUID *uids = ResourceUID::get_singleton();
			if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
				path = uids->get_id_path(uid);
			} else {
				WARN_PRINT(vformat("%s:%d - ext_resource, invalid UID: %s - using text path instead: %s", res_path, lines, uidt, path));
			}
		}
		if (!path.contains("://") && path.is_relative_path()) {
			path = resource_loader_internal::localize_path(local_path.get_base_dir().path_join(path));
		}
		ExtResource ext;
		ext.path = path;
		ext.type = type;
		ext.load_token = ResourceLoader::_load_start(path, type, use_sub_threads ? ResourceLoader::THREADING_SUB_TASKS : ResourceLoader::THREADING_CALLER, cache_mode_for_external);
		if (ext.load_token.is_null()) {
			error = ERR_FILE_CORRUPT;
			error_text = "[ext_resource] referenced non-existent resource at: " + path;
			_printerr();
			return error;
		}
		ext_resources[id] = ext;
		const Error err = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &resource_parser);
		if (err) {
			error = err;
			_printerr();
			return error;
		}
	}

	while (next_tag.name == "sub_resource") {
		if (!next_tag.fields.has("type")) {
			error = ERR_FILE_CORRUPT;
			error_text = "Missing 'type' in external resource tag";
			_printerr();
			return error;
		}
		if (!next_tag.fields.has("id")) {
			error = ERR_FILE_CORRUPT;
			error_text = "Missing 'id' in external resource tag";
			_printerr();
			return error;
		}
		const String type = next_tag.fields["type"];
		const String id = id_text(next_tag.fields["id"]);
		const String path = local_path + "::" + id;

		Ref<Resource> res;
		bool do_assign = false;
		const Ref<Resource> cached = cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE ? Ref<Resource>() : ResourceCache::lookup(path);
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && cached.is_valid() && cached->get_class() == type) {
			res = cached;
			res->reset_state();
			do_assign = true;
		} else if (cached.is_valid()) {
			res = cached;
		} else {
			res = _make_resource(type);
			if (res.is_null()) {
				return error;
			}
			do_assign = true;
		}
		_step_done();
		int_resources[id] = res;
		if (do_assign) {
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
				res->set_path_cache(path);
			} else {
				res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
			}
			res->set_scene_unique_id(id);
		}

		while (true) {
			String assign;
			Variant value;
			const Error err = _read_next(assign, value);
			if (err) {
				error = err;
				_printerr();
				return error;
			}
			if (!assign.is_empty()) {
				if (do_assign) {
					_assign_property(res.ptr(), assign, value);
				}
			} else if (!next_tag.name.is_empty()) {
				break;
			} else {
				error = ERR_FILE_CORRUPT;
				error_text = "Premature end of file while parsing [sub_resource]";
				_printerr();
				return error;
			}
		}
	}

	if (next_tag.name == "resource") {
		if (is_scene) {
			error_text = "Unexpected 'resource' tag in a scene file";
			_printerr();
			error = ERR_FILE_CORRUPT;
			return error;
		}
		resource = ResourceLoader::get_resource_override(local_path);
		if (resource.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE) {
			const Ref<Resource> cached = ResourceCache::lookup(local_path);
			if (cached.is_valid() && cached->get_class() == res_type) {
				cached->reset_state();
				resource = cached;
			}
		}
		if (resource.is_null()) {
			resource = _make_resource(res_type);
			if (resource.is_null()) {
				return error;
			}
		}
		while (true) {
			String assign;
			Variant value;
			const Error err = _read_next(assign, value);
			if (err == ERR_FILE_EOF) {
				if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE) {
					if (!ResourceCache::contains(res_path)) {
						resource->set_path(res_path);
					}
					ResourceLoader::set_translation_remapped(resource.ptr(), false);
				} else {
					resource->set_path_cache(res_path);
				}
				break;
			}
			if (err != OK) {
				error = err;
				_printerr();
				resource.unref();
				return error;
			}
			if (!assign.is_empty()) {
				_assign_property(resource.ptr(), assign, value);
			} else if (!next_tag.name.is_empty()) {
				error = ERR_FILE_CORRUPT;
				error_text = "Extra tag found when parsing main resource file";
				_printerr();
				resource.unref();
				return error;
			} else {
				break;
			}
		}
		_step_done();
		error = OK;
		return OK;
	}

	if (next_tag.name == "node") {
		if (!is_scene) {
			error_text = "Unexpected 'node' tag in a resource file";
			_printerr();
			error = ERR_FILE_CORRUPT;
			return error;
		}
		const Ref<PackedScene> packed_scene = _parse_node_tag(resource_parser);
		if (packed_scene.is_null()) {
			return error;
		}
		error = OK;
		resource = packed_scene;
		if (cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE) {
			packed_scene->set_path_cache(res_path);
		} else if (!ResourceCache::contains(res_path)) {
			packed_scene->set_path(res_path);
		}
		_step_done();
		return OK;
	}

	error_text = vformat("Unknown tag '%s' in file", next_tag.name);
	_printerr();
	error = ERR_FILE_CORRUPT;
	return error;
}

// --- Scene section -------------------------------------------------------------

namespace {

Vector<int32_t> int_list(const Variant &p_value) {
	return PackedInt32Array(p_value);
}

NodePath parent_path(const Variant &p_value) {
	NodePath np = p_value;
	if (np.get_name_count() == 0 || np.get_name(0) != StringName(".")) {
		Vector<StringName> names;
		names.push_back(".");
		for (int i = 0; i < np.get_name_count(); i++) {
			names.push_back(np.get_name(i));
		}
		np = NodePath(names, false);
	}
	return np;
}

} // namespace

Ref<PackedScene> ResourceLoaderText::_parse_node_tag(VariantParser::ResourceHooks &p_parser) {
	Ref<PackedScene> packed_scene = ResourceLoader::get_resource_override(local_path);
	if (packed_scene.is_null()) {
		packed_scene.instantiate();
	}
	const Ref<SceneState> state = packed_scene->get_state();
	// The field names of a node tag, made once per file: a look-up by a
	// literal would build a String for every field of every node.
	const struct {
		const String name = "name";
		const String parent = "parent";
		const String parent_id_path = "parent_id_path";
		const String unique_id = "unique_id";
		const String type = "type";
		const String node_paths = "node_paths";
		const String instance = "instance";
		const String instance_placeholder = "instance_placeholder";
		const String owner = "owner";
		const String owner_uid_path = "owner_uid_path";
		const String index = "index";
		const String groups = "groups";
	} keys;

	while (true) {
		if (next_tag.name == "node") {
			HashMap<String, Variant> &fields = next_tag.fields;
			int parent = -1;
			int owner = -1;
			int type = -1;
			int name = -1;
			int instance = -1;
			int index = -1;

			if (fields.has(keys.name)) {
				name = state->add_name(StringName(fields[keys.name]));
			}
			if (fields.has(keys.parent)) {
				const Vector<int32_t> id_path = fields.has(keys.parent_id_path) ? int_list(fields[keys.parent_id_path]) : Vector<int32_t>();
				parent = state->add_node_path(parent_path(fields[keys.parent]), id_path);
			}
			const int32_t unique_id = fields.has(keys.unique_id) ? int32_t(fields[keys.unique_id]) : 0;
			if (fields.has(keys.type)) {
				type = state->add_name(StringName(fields[keys.type]));
			} else {
				type = SceneState::TYPE_INSTANTIATED;
			}
			HashSet<StringName> path_properties;
			if (fields.has(keys.node_paths)) {
				const Vector<String> node_paths = PackedStringArray(fields[keys.node_paths]);
				for (int i = 0; i < node_paths.size(); i++) {
					path_properties.insert(node_paths[i]);
				}
			}
			if (fields.has(keys.instance)) {
				instance = state->add_value(fields[keys.instance]);
				if (state->get_node_count() == 0 && parent == -1) {
					state->set_base_scene(instance);
					instance = -1;
				}
			}
			if (fields.has(keys.instance_placeholder)) {
				if (state->get_node_count() == 0) {
					error = ERR_FILE_CORRUPT;
					error_text = "Instance Placeholder can't be used for inheritance";
					_printerr();
					return Ref<PackedScene>();
				}
				instance = state->add_value(String(fields[keys.instance_placeholder])) | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER;
			}
			if (fields.has(keys.owner)) {
				const Vector<int32_t> id_path = fields.has(keys.owner_uid_path) ? int_list(fields[keys.owner_uid_path]) : Vector<int32_t>();
				owner = state->add_node_path(NodePath(fields[keys.owner]), id_path);
			} else if (parent != -1 && !(type == SceneState::TYPE_INSTANTIATED && instance == -1)) {
				owner = 0;
			}
			if (fields.has(keys.index)) {
				index = fields[keys.index];
			}
			const Array groups = fields.has(keys.groups) ? Array(fields[keys.groups]) : Array();

			const int node_id = state->add_node(parent, owner, type, name, instance, index, unique_id);
			for (int64_t i = 0; i < groups.size(); i++) {
				state->add_node_group(node_id, state->add_name(StringName(groups[i])));
			}

			while (true) {
				String assign;
				Variant value;
				error = VariantParser::parse_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, &p_parser);
				if (error == OK || error == ERR_FILE_MISSING_DEPENDENCIES) {
					if (!assign.is_empty()) {
						const int name_idx = state->add_name(assign);
						state->add_node_property(node_id, name_idx, state->add_value(value), path_properties.has(assign));
						continue;
					}
					if (!next_tag.name.is_empty()) {
						break;
					}
					continue;
				}
				if (error == ERR_FILE_EOF) {
					error = OK;
					return _scene_done(packed_scene);
				}
				ERR_PRINT(vformat("Parse Error: %s. [Resource file %s:%d]", error_names[error], res_path, lines));
				return Ref<PackedScene>();
			}
		} else if (next_tag.name == "connection") {
			HashMap<String, Variant> &fields = next_tag.fields;
			for (const char *field : { "from", "to", "signal", "method" }) {
				if (!fields.has(field)) {
					error = ERR_FILE_CORRUPT;
					error_text = vformat("missing '%s' field from connection tag", field);
					return Ref<PackedScene>();
				}
			}
			const NodePath from = fields["from"];
			const NodePath to = fields["to"];
			const StringName method = fields["method"];
			const StringName signal = fields["signal"];
			const int flags = fields.has("flags") ? int(fields["flags"]) : int(Object::CONNECT_PERSIST);
			const int unbinds = fields.has("unbinds") ? int(fields["unbinds"]) : 0;
			const Array binds = fields.has("binds") ? Array(fields["binds"]) : Array();
			const Vector<int32_t> from_id_path = fields.has("from_uid_path") ? int_list(fields["from_uid_path"]) : Vector<int32_t>();
			const Vector<int32_t> to_id_path = fields.has("to_uid_path") ? int_list(fields["to_uid_path"]) : Vector<int32_t>();

			Vector<int32_t> bind_ints;
			for (int64_t i = 0; i < binds.size(); i++) {
				bind_ints.push_back(state->add_value(binds[i]));
			}
			const int method_idx = state->add_name(method);
			const int signal_idx = state->add_name(signal);
			const int to_idx = state->add_node_path(to.simplified(), to_id_path);
			const int from_idx = state->add_node_path(from.simplified(), from_id_path);
			state->add_connection(from_idx, to_idx, signal_idx, method_idx, flags, unbinds, bind_ints);

			error = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &p_parser);
			if (error == ERR_FILE_EOF) {
				error = OK;
				return _scene_done(packed_scene);
			}
			if (error) {
				_printerr();
				return Ref<PackedScene>();
			}
		} else if (next_tag.name == "editable") {
			if (!next_tag.fields.has("path")) {
				error = ERR_FILE_CORRUPT;
				error_text = "Missing 'path' field from editable tag";
				_printerr();
				return Ref<PackedScene>();
			}
			state->add_editable_instance(NodePath(next_tag.fields["path"]).simplified());
			error = VariantParser::parse_tag(&stream, lines, error_text, next_tag, &p_parser);
			if (error == ERR_FILE_EOF) {
				error = OK;
				return _scene_done(packed_scene);
			}
			if (error) {
				_printerr();
				return Ref<PackedScene>();
			}
		} else {
			error = ERR_FILE_CORRUPT;
			error_text = vformat("Unknown tag '%s' in file", next_tag.name);
			_printerr();
			return Ref<PackedScene>();
		}
	}
}

Ref<PackedScene> ResourceLoaderText::_scene_done(const Ref<PackedScene> &p_scene) {
	// The tables are checked once, here: a record naming a table entry
	// that does not exist (a node without "name", a parent after its
	// child) makes the whole file corrupt.
	if (p_scene->get_state()->validate_tables() != OK) {
		error = ERR_FILE_CORRUPT;
		error_text = "Invalid scene structure";
		_printerr();
		p_scene->get_state()->clear();
		return Ref<PackedScene>();
	}
	return p_scene;
}

// --- Format loader ---------------------------------------------------------------

Ref<Resource> ResourceFormatLoaderText::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err = OK;
	const Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), "Cannot open file '" + p_path + "'.");

	ResourceLoaderText loader(true);
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		default:
			loader.cache_mode = p_cache_mode;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
	}
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.local_path = resource_loader_internal::localize_path(path);
	loader.res_path = loader.local_path;
	loader.use_sub_threads = p_use_sub_threads;
	loader.progress = r_progress;
	loader.open(f);
	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return loader.resource;
}

void ResourceFormatLoaderText::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (ClassDB::is_parent_class("PackedScene", p_type)) {
		p_extensions->push_back("tscn");
	}
	if (p_type != "PackedScene" && p_type != "VXExtension") {
		p_extensions->push_back("tres");
	}
}

void ResourceFormatLoaderText::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("tscn");
	p_extensions->push_back("tres");
}

namespace {

// Opens p_path and reads its header only; error set on failure.
bool open_header(const String &p_path, ResourceLoaderText &r_loader, bool p_skip_first_tag) {
	const Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	r_loader.open(f, p_skip_first_tag);
	return true;
}

} // namespace

String ResourceFormatLoaderText::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext == "tscn") {
		return "PackedScene";
	}
	if (ext != "tres") {
		return String();
	}
	ResourceLoaderText loader;
	loader.local_path = resource_loader_internal::localize_path(p_path);
	loader.res_path = loader.local_path;
	if (!open_header(p_path, loader, true) || loader.error != OK) {
		return String();
	}
	return loader.res_type;
}

String ResourceFormatLoaderText::get_resource_script_class(const String &p_path) const {
	if (p_path.get_extension().to_lower() != "tres") {
		return String();
	}
	ResourceLoaderText loader;
	loader.local_path = resource_loader_internal::localize_path(p_path);
	loader.res_path = loader.local_path;
	if (!open_header(p_path, loader, true) || loader.error != OK) {
		return String();
	}
	return loader.script_class;
}

ResourceUID::ID ResourceFormatLoaderText::get_resource_uid(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	if (ext != "tscn" && ext != "tres") {
		return ResourceUID::INVALID_ID;
	}
	ResourceLoaderText loader;
	loader.local_path = resource_loader_internal::localize_path(p_path);
	loader.res_path = loader.local_path;
	if (!open_header(p_path, loader, true) || loader.error != OK) {
		return ResourceUID::INVALID_ID;
	}
	return loader.res_uid;
}

void ResourceFormatLoaderText::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	ResourceLoaderText loader;
	loader.local_path = resource_loader_internal::localize_path(p_path);
	loader.res_path = loader.local_path;
	if (!open_header(p_path, loader, false) || loader.error != OK) {
		return;
	}
	loader.ignore_resource_parsing = true;
	while (loader.next_tag.name == "ext_resource") {
		HashMap<String, Variant> &fields = loader.next_tag.fields;
		if (!fields.has("path") || !fields.has("type") || !fields.has("id")) {
			return;
		}
		String path = fields["path"];
		const String type = fields["type"];
		if (!path.contains("://") && path.is_relative_path()) {
			path = resource_loader_internal::localize_path(loader.local_path.get_base_dir().path_join(path));
		}
		const ResourceUID::ID uid = fields.has("uid") ? ResourceUID::text_to_id(fields["uid"]) : ResourceUID::INVALID_ID;
		if (uid != ResourceUID::INVALID_ID) {
			// The unique id names the file even after it moved; the path is
			// the fallback.
			path = ResourceUID::id_to_text(uid) + "::" + (p_add_types ? type : String()) + "::" + String(fields["path"]);
		} else if (p_add_types && !type.is_empty()) {
			path += "::" + type;
		}
		p_dependencies->push_back(path);
		if (VariantParser::parse_tag(&loader.stream, loader.lines, loader.error_text, loader.next_tag, &loader.resource_parser) != OK) {
			return;
		}
	}
}

namespace {

// Copies the bytes from the reader's position to the end.
void copy_rest(const Ref<FileAccess> &p_from, const Ref<FileAccess> &p_to) {
	uint8_t buffer[4096];
	while (true) {
		const uint64_t got = p_from->get_buffer(buffer, sizeof(buffer));
		if (got == 0 || got == uint64_t(-1)) {
			break;
		}
		p_to->store_buffer(buffer, got);
		if (got < sizeof(buffer)) {
			break;
		}
	}
}

} // namespace

namespace {

// Text inside a tag's double quotes: backslash and double quote escaped.
String quoted(const String &p_text) {
	return "\"" + p_text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

} // namespace

// Writes a copy named p_path + p_suffix: the header (with p_uid when
// p_set_uid), the external tags renamed through p_map when given, then the
// rest of the file unchanged; the copy then replaces the file in one step.
Error ResourceFormatLoaderText::_rewrite_text_file(const String &p_path, const String &p_suffix, const HashMap<String, String> *p_map, bool p_set_uid, ResourceUID::ID p_uid) {
	const Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, "Cannot open file '" + p_path + "'.");
	ResourceLoaderText loader;
	loader.local_path = resource_loader_internal::localize_path(p_path);
	loader.res_path = loader.local_path;
	loader.open(f, true);
	if (loader.error != OK) {
		return loader.error;
	}
	const String temp_path = loader.local_path + p_suffix;
	Ref<FileAccess> fw = FileAccess::open(temp_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(fw.is_null(), ERR_CANT_CREATE, "Cannot create file '" + temp_path + "'.");

	String header = loader.is_scene ? "[vx_scene" : "[vx_resource type=" + quoted(loader.res_type);
	if (!loader.is_scene && !loader.script_class.is_empty()) {
		header += " script_class=" + quoted(loader.script_class);
	}
	header += " format=" + itos(loader.format_version);
	const ResourceUID::ID uid = p_set_uid ? p_uid : loader.res_uid;
	if (uid != ResourceUID::INVALID_ID) {
		header += " uid=" + quoted(ResourceUID::id_to_text(uid));
	}
	fw->store_string(header + "]");

	Error err = OK;
	bool first_tag = true;
	while (p_map) {
		const uint64_t tag_start = f->get_position();
		err = VariantParser::parse_tag(&loader.stream, loader.lines, loader.error_text, loader.next_tag, nullptr, false);
		if (err != OK || loader.next_tag.name != "ext_resource") {
			f->seek(tag_start);
			err = err == ERR_FILE_EOF ? OK : err;
			break;
		}
		HashMap<String, Variant> &fields = loader.next_tag.fields;
		String path = fields.has("path") ? String(fields["path"]) : String();
		if (const String *renamed = p_map->getptr(path)) {
			path = *renamed;
		}
		// Tags keep the file's layout: an empty line after the header.
		String line = String(first_tag ? "\n\n" : "\n") + "[ext_resource type=" + quoted(fields.has("type") ? String(fields["type"]) : String());
		if (fields.has("uid")) {
			line += " uid=" + quoted(fields["uid"]);
		}
		line += " path=" + quoted(path) + " id=" + quoted(fields.has("id") ? id_text(fields["id"]) : String()) + "]";
		fw->store_string(line);
		first_tag = false;
	}
	if (err == OK) {
		copy_rest(f, fw);
	}
	const bool written = resource_format_binary_internal::finish_writing(fw);
	fw.unref();
	if (err != OK || !written) {
		resource_format_binary_internal::remove_file(temp_path);
		return err != OK ? err : ERR_CANT_CREATE;
	}
	return resource_format_binary_internal::replace_file(temp_path, loader.local_path);
}

Error ResourceFormatLoaderText::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	return _rewrite_text_file(p_path, ".depren", &p_map, false, ResourceUID::INVALID_ID);
}

Error ResourceFormatLoaderText::rewrite_header_uid(const String &p_path, ResourceUID::ID p_uid) {
	return _rewrite_text_file(p_path, ".uidren", nullptr, true, p_uid);
}

void ResourceFormatLoaderText::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(type);
	}
	const Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return;
	}
	ResourceLoaderText loader;
	loader.local_path = resource_loader_internal::localize_path(p_path);
	loader.res_path = loader.local_path;
	loader.open(f);
	if (loader.error != OK) {
		return;
	}
	// References are read and dropped: nothing is loaded or looked up.
	loader.ignore_resource_parsing = true;
	loader.resource_parser.sub_resource_hook = &ResourceLoaderText::_parse_ext_resources;
	while (loader.next_tag.name == "ext_resource") {
		if (VariantParser::parse_tag(&loader.stream, loader.lines, loader.error_text, loader.next_tag, &loader.resource_parser) != OK) {
			return;
		}
	}
	while (loader.next_tag.name == "sub_resource" || loader.next_tag.name == "resource" || loader.next_tag.name == "node") {
		if (loader.next_tag.name == "resource") {
			r_classes->insert(loader.res_type);
		} else if (loader.next_tag.fields.has("type")) {
			r_classes->insert(StringName(loader.next_tag.fields["type"]));
		}
		while (true) {
			String assign;
			Variant value;
			const Error err = loader._read_next(assign, value);
			if (err == ERR_FILE_EOF) {
				return;
			}
			if (err != OK && err != ERR_FILE_MISSING_DEPENDENCIES) {
				return;
			}
			if (assign.is_empty()) {
				if (loader.next_tag.name.is_empty()) {
					return;
				}
				break;
			}
		}
	}
}

// --- Registration -----------------------------------------------------------------

namespace {

Ref<ResourceFormatLoaderText> resource_loader_text;
Ref<ResourceFormatSaverText> resource_saver_text;

} // namespace

void register_scene_formats() {
	resource_loader_text.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_text, true);
	resource_saver_text.instantiate();
	ResourceSaver::add_resource_format_saver(resource_saver_text, true);
}

void unregister_scene_formats() {
	if (resource_loader_text.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_text);
		resource_loader_text.unref();
	}
	if (resource_saver_text.is_valid()) {
		ResourceSaver::remove_resource_format_saver(resource_saver_text);
		resource_saver_text.unref();
	}
}
