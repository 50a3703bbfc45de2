// The text format's writer: collects the resources a file owns and refers
// to, numbers them, and writes the header, external tags, sub-resource
// sections and the main resource or scene.
#include "scene/resources/resource_format_text.h"

#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/rb_map.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_glue.h"
#include "scene/property_utils.h"

ResourceFormatSaverText *ResourceFormatSaverText::singleton = nullptr;

namespace {

String resource_class_for_text(const Ref<Resource> &p_resource) {
	if (const MissingResource *missing = Object::cast_to<MissingResource>(p_resource.ptr())) {
		return missing->get_original_class();
	}
	return p_resource->get_class();
}

// Text inside a tag's double quotes: backslash and double quote escaped,
// everything else as it is, so ordinary paths stay byte-identical.
String quoted(const String &p_text) {
	return "\"" + p_text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

String escaped(const String &p_text) {
	return "\"" + p_text.c_escape() + "\"";
}

String int_list_text(const Vector<int32_t> &p_list) {
	String text;
	VariantWriter::write_to_string(PackedInt32Array(p_list), text);
	return text;
}

class TextResourceWriter {
	struct VolatileKey {
		Ref<Resource> resource;
		StringName property;
		bool operator<(const VolatileKey &p_other) const {
			if (resource.ptr() != p_other.resource.ptr()) {
				return resource.ptr() < p_other.resource.ptr();
			}
			return String(property) < String(p_other.property);
		}
	};

	String target_path;
	Ref<PackedScene> scene;
	bool take_over_paths = false;
	bool write_relative_paths = false;
	bool bundle_all = false;
	bool omit_editor_properties = false;
	RBMap<VolatileKey, Variant> volatile_values;
	HashSet<Ref<Resource>, Resource::RefHasher> resource_set;
	List<Ref<Resource>> section_order;
	HashMap<Ref<Resource>, String, Resource::RefHasher> external_ids;
	HashMap<Ref<Resource>, String, Resource::RefHasher> internal_ids;
	bool compatible_format = true;
	Ref<FileAccess> f;

	void _register_external(const Ref<Resource> &p_resource) {
		external_ids[p_resource] = itos(external_ids.size() + 1) + "_" + Resource::generate_scene_unique_id();
	}

	void _find_resources(const Variant &p_variant, bool p_main, int p_depth = 0);
	String _write_value(const Variant &p_value);
	void _write_properties(const Ref<Resource> &p_resource);
	void _write_scene();

public:
	String _write_resource(const Ref<Resource> &p_resource);
	static String encode_reference(void *p_userdata, const VariantParser::ResourceRef &p_resource) {
		return static_cast<TextResourceWriter *>(p_userdata)->_write_resource(Ref<Resource>(p_resource));
	}
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags);
};

void TextResourceWriter::_find_resources(const Variant &p_variant, bool p_main, int p_depth) {
	// The value writer refuses values nested deeper than this, so walking
	// further would only exhaust the stack.
	if (p_depth > VariantParser::MAX_NESTING_DEPTH) {
		return;
	}
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			const Ref<Resource> res = p_variant;
			if (res.is_null() || external_ids.has(res) || bool(res->get_meta("_skip_save_", false))) {
				return;
			}
			if (!p_main && !bundle_all && !res->is_built_in()) {
				if (res->get_path() == target_path) {
					ERR_PRINT("Circular reference to resource being saved found: '" + target_path + "' will be null next time it's loaded.");
					return;
				}
				_register_external(res);
				return;
			}
			if (resource_set.has(res)) {
				return;
			}
			resource_set.insert(res);
			List<PropertyInfo> plist;
			res->get_property_list(&plist);
			LocalVector<PropertyInfo> sorted;
			for (const List<PropertyInfo>::Element *e = plist.front(); e; e = e->next()) {
				sorted.push_back(e->get());
			}
			struct ByName {
				bool operator()(const PropertyInfo &p_a, const PropertyInfo &p_b) const { return p_a.name < p_b.name; }
			};
			SortArray<PropertyInfo, ByName> sorter;
			sorter.sort(sorted.ptr(), sorted.size());
			for (uint32_t i = 0; i < sorted.size(); i++) {
				const PropertyInfo &pi = sorted[i];
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant v = res->get(pi.name);
				if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					volatile_values[VolatileKey{ res, pi.name }] = v;
					const Ref<Resource> sres = v;
					if (sres.is_valid()) {
						resource_set.insert(sres);
						section_order.push_back(sres);
					} else {
						_find_resources(v, false, p_depth + 1);
					}
				} else {
					_find_resources(v, false, p_depth + 1);
				}
			}
			section_order.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array arr = p_variant;
			_find_resources(arr.get_typed_script(), false, p_depth + 1);
			for (int64_t i = 0; i < arr.size(); i++) {
				_find_resources(arr[i], false, p_depth + 1);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script(), false, p_depth + 1);
			_find_resources(d.get_typed_value_script(), false, p_depth + 1);
			for (const KeyValuePair<Variant, Variant> &kv : d) {
				_find_resources(kv.key, false, p_depth + 1);
				_find_resources(kv.value, false, p_depth + 1);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			if (compatible_format && PackedByteArray(p_variant).size() > 64) {
				compatible_format = false;
			}
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			compatible_format = false;
		} break;
		default:
			break;
	}
}

String TextResourceWriter::_write_resource(const Ref<Resource> &p_resource) {
	if (p_resource.is_null() || bool(p_resource->get_meta("_skip_save_", false))) {
		return "null";
	}
	if (const String *id = external_ids.getptr(p_resource)) {
		return "ExtResource(" + quoted(*id) + ")";
	}
	if (const String *id = internal_ids.getptr(p_resource)) {
		return "SubResource(" + quoted(*id) + ")";
	}
	if (!p_resource->is_built_in()) {
		if (p_resource->get_path() == target_path) {
			return "null";
		}
		const String path = write_relative_paths ? target_path.path_to_file(p_resource->get_path()) : p_resource->get_path();
		return "Resource(" + quoted(path) + ")";
	}
	ERR_FAIL_V_MSG("null", "Resource was not pre cached for the resource section, bug?");
}

String TextResourceWriter::_write_value(const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text, &TextResourceWriter::encode_reference, this, compatible_format);
	return text;
}

void TextResourceWriter::_write_properties(const Ref<Resource> &p_resource) {
	const Dictionary missing_resources = p_resource->get_meta("_missing_resources", Dictionary());
	List<PropertyInfo> plist;
	p_resource->get_property_list(&plist);
	for (const List<PropertyInfo>::Element *e = plist.front(); e; e = e->next()) {
		const PropertyInfo &pi = e->get();
		const String name = pi.name;
		if (omit_editor_properties && name.begins_with("__editor")) {
			continue;
		}
		if (name == "metadata/_missing_resources") {
			continue;
		}
		if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing_resources.has(pi.name)) {
			continue;
		}
		Variant value;
		if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
			const RBMap<VolatileKey, Variant>::Element *v = volatile_values.find(VolatileKey{ p_resource, pi.name });
			if (v) {
				value = v->value();
			}
		} else {
			value = p_resource->get(pi.name);
		}
		if (pi.type == Variant::OBJECT && missing_resources.has(pi.name) && Ref<Resource>(value).is_null()) {
			value = missing_resources[pi.name];
		}
		if (name != "script") {
			const Variant default_value = PropertyUtils::get_property_default_value(p_resource.ptr(), pi.name);
			if (default_value.get_type() != Variant::NIL) {
				Variant equal;
				bool valid = false;
				Variant::evaluate(Variant::OP_EQUAL, value, default_value, equal, valid);
				if (valid && bool(equal)) {
					continue;
				}
			}
		}
		if (pi.type == Variant::OBJECT && value.is_zero() && !(pi.usage & PROPERTY_USAGE_STORE_IF_NULL)) {
			continue;
		}
		f->store_string(name.encode_property_name() + " = " + _write_value(value) + "\n");
	}
}

void TextResourceWriter::_write_scene() {
	const Ref<SceneState> state = scene->get_state();
	const int node_count = state->get_node_count();
	for (int i = 0; i < node_count; i++) {
		const StringName type = state->get_node_type(i);
		const StringName name = state->get_node_name(i);
		const int index = state->get_node_index(i);
		const int32_t unique_id = state->get_node_id(i);
		const NodePath path = state->get_node_path(i, true);
		const Vector<int32_t> parent_id_path = state->get_node_parent_id_path(i);
		const NodePath owner = state->get_node_owner_path(i);
		const Vector<int32_t> owner_id_path = state->get_node_owner_id_path(i);
		const Ref<PackedScene> instance = state->get_node_instance(i);
		const String instance_placeholder = state->get_node_instance_placeholder(i);
		Vector<StringName> groups = state->get_node_groups(i);
		const Vector<String> deferred_node_paths = state->get_node_deferred_nodepath_properties(i);

		String header = "[node name=" + escaped(name);
		if (type != StringName()) {
			header += " type=" + quoted(type);
		}
		if (path != NodePath()) {
			header += " parent=" + escaped(String(path.simplified()));
			if (!parent_id_path.is_empty()) {
				header += " parent_id_path=" + int_list_text(parent_id_path);
			}
		}
		if (owner != NodePath() && owner != NodePath(".")) {
			header += " owner=" + escaped(String(owner.simplified()));
			if (!owner_id_path.is_empty()) {
				header += " owner_uid_path=" + int_list_text(owner_id_path);
			}
		}
		if (index >= 0) {
			header += " index=\"" + itos(index) + "\"";
		}
		if (unique_id != 0) {
			header += " unique_id=" + itos(unique_id);
		}
		if (!deferred_node_paths.is_empty()) {
			header += " node_paths=" + _write_value(PackedStringArray(deferred_node_paths));
		}
		if (!groups.is_empty()) {
			struct ByCodePoint {
				bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
			};
			SortArray<StringName, ByCodePoint> sorter;
			sorter.sort(groups.ptrw(), groups.size());
			String group_text;
			for (int j = 0; j < groups.size(); j++) {
				group_text += (j > 0 ? ", " : "") + escaped(groups[j]);
			}
			header += " groups=[" + group_text + "]";
		}
		f->store_string(header);
		if (!instance_placeholder.is_empty()) {
			f->store_string(" instance_placeholder=" + _write_value(instance_placeholder));
		}
		if (instance.is_valid()) {
			f->store_string(" instance=" + _write_value(Variant(instance.ptr())));
		}
		f->store_line("]");

		for (int j = 0; j < state->get_node_property_count(i); j++) {
			f->store_string(String(state->get_node_property_name(i, j)).encode_property_name() + " = " + _write_value(state->get_node_property_value(i, j)) + "\n");
		}
		if (i < node_count - 1) {
			f->store_line(String());
		}
	}

	for (int i = 0; i < state->get_connection_count(); i++) {
		if (i == 0) {
			f->store_line(String());
		}
		String line = "[connection signal=" + escaped(state->get_connection_signal(i));
		line += " from=" + escaped(String(state->get_connection_source(i).simplified()));
		line += " to=" + escaped(String(state->get_connection_target(i).simplified()));
		line += " method=" + escaped(state->get_connection_method(i));
		const int flags = state->get_connection_flags(i);
		if (flags != Object::CONNECT_PERSIST) {
			line += " flags=" + itos(flags);
		}
		const Vector<int32_t> from_id_path = state->get_connection_source_id_path(i);
		if (!from_id_path.is_empty()) {
			line += " from_uid_path=" + int_list_text(from_id_path);
		}
		const Vector<int32_t> to_id_path = state->get_connection_target_id_path(i);
		if (!to_id_path.is_empty()) {
			line += " to_uid_path=" + int_list_text(to_id_path);
		}
		const int unbinds = state->get_connection_unbinds(i);
		if (unbinds > 0) {
			line += " unbinds=" + itos(unbinds);
		}
		f->store_string(line);
		const Array binds = state->get_connection_binds(i);
		if (!binds.is_empty()) {
			f->store_string(" binds= " + _write_value(binds));
		}
		f->store_line("]");
	}

	const Vector<NodePath> editable_instances = state->get_editable_instances();
	for (int i = 0; i < editable_instances.size(); i++) {
		if (i == 0) {
			f->store_line(String());
		}
		f->store_line("[editable path=" + escaped(String(editable_instances[i])) + "]");
	}
}

Error TextResourceWriter::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	Resource::set_scene_unique_id_seed(p_path.hash());
	if (p_path.ends_with(".tscn")) {
		scene = p_resource;
	}

	// Written beside the target and moved over it once complete, so a
	// failed save leaves the previous file as it was.
	const String temp_path = p_path + ".tmp";
	Error err = OK;
	f = FileAccess::open(temp_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_CANT_OPEN, "Cannot save file '" + p_path + "'.");

	target_path = resource_loader_internal::localize_path(p_path);
	take_over_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) && p_path.begins_with("res://");
	write_relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	bundle_all = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	omit_editor_properties = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;

	compatible_format = true;
	_find_resources(Variant(p_resource.ptr()), true);

	if (scene.is_valid()) {
		const Ref<SceneState> state = scene->get_state();
		for (int i = 0; i < state->get_node_count(); i++) {
			if (state->is_node_instance_placeholder(i)) {
				continue;
			}
			const Ref<PackedScene> instance = state->get_node_instance(i);
			if (instance.is_valid() && !external_ids.has(instance)) {
				_register_external(instance);
			}
		}
	}

	String title = scene.is_valid() ? "[vx_scene " : "[vx_resource type=" + quoted(resource_class_for_text(p_resource)) + " ";
	const Ref<Script> script = p_resource->get_script();
	if (scene.is_null() && script.is_valid() && !script->get_global_name().is_empty()) {
		title += "script_class=" + quoted(script->get_global_name()) + " ";
	}
	title += "format=" + itos(compatible_format ? 3 : 4);
	const ResourceUID::ID uid = ResourceSaver::get_resource_id_for_path(target_path, true);
	if (uid != ResourceUID::INVALID_ID) {
		title += " uid=" + quoted(ResourceUID::id_to_text(uid));
	}
	f->store_string(title);
	f->store_line("]\n");

	int counter = 1;
	for (KeyValuePair<Ref<Resource>, String> &e : external_ids) {
		e.value = itos(counter++);
	}
	// Insertion order is numeric order of the ids.
	for (const KeyValuePair<Ref<Resource>, String> &e : external_ids) {
		String line = "[ext_resource type=" + quoted(e.key->get_save_class());
		const ResourceUID::ID ext_uid = ResourceSaver::get_resource_id_for_path(e.key->get_path(), false);
		if (ext_uid != ResourceUID::INVALID_ID) {
			line += " uid=" + quoted(ResourceUID::id_to_text(ext_uid));
		}
		line += " path=" + quoted(e.key->get_path()) + " id=" + quoted(e.value) + "]\n";
		f->store_string(line);
	}
	if (!external_ids.is_empty()) {
		f->store_line(String());
	}

	HashSet<String> used_ids;
	for (const List<Ref<Resource>>::Element *e = section_order.front(); e && e->next(); e = e->next()) {
		const Ref<Resource> &res = e->get();
		if (!res->is_built_in() || res->get_scene_unique_id().is_empty()) {
			continue;
		}
		if (used_ids.has(res->get_scene_unique_id())) {
			res->set_scene_unique_id(String());
		} else {
			used_ids.insert(res->get_scene_unique_id());
		}
	}

	for (const List<Ref<Resource>>::Element *e = section_order.front(); e; e = e->next()) {
		const Ref<Resource> &res = e->get();
		ERR_CONTINUE(!resource_set.has(res));
		const bool main = e->next() == nullptr;
		if (main) {
			if (scene.is_valid()) {
				break;
			}
			f->store_line("[resource]");
		} else {
			String id = res->get_scene_unique_id();
			if (id.is_empty()) {
				do {
					id = resource_class_for_text(res) + "_" + Resource::generate_scene_unique_id();
				} while (used_ids.has(id));
				res->set_scene_unique_id(id);
				used_ids.insert(id);
				id = res->get_scene_unique_id();
			}
			f->store_line("[sub_resource type=" + quoted(resource_class_for_text(res)) + " id=" + quoted(id) + "]");
			if (take_over_paths) {
				res->set_path(p_path + "::" + id, true);
			}
			internal_ids[res] = id;
		}
		_write_properties(res);
		if (!main) {
			f->store_line(String());
		}
	}

	if (scene.is_valid()) {
		_write_scene();
	}

	const Error file_error = f->get_error();
	const bool written = resource_format_binary_internal::finish_writing(f);
	f.unref();
	if ((file_error != OK && file_error != ERR_FILE_EOF) || !written) {
		resource_format_binary_internal::remove_file(temp_path);
		return ERR_CANT_CREATE;
	}
	return resource_format_binary_internal::replace_file(temp_path, p_path);
}

} // namespace

Error ResourceFormatSaverText::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (p_path.ends_with(".tscn") && !Object::cast_to<PackedScene>(p_resource.ptr())) {
		return ERR_FILE_UNRECOGNIZED;
	}
	TextResourceWriter writer;
	return writer.save(p_path, p_resource, p_flags);
}

void ResourceFormatSaverText::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<PackedScene>(p_resource.ptr())) {
		p_extensions->push_back("tscn");
	} else {
		p_extensions->push_back("tres");
	}
}

Error ResourceFormatSaverText::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	const String lower = p_path.to_lower();
	if (!lower.ends_with(".tscn") && !lower.ends_with(".tres")) {
		return ERR_FILE_UNRECOGNIZED;
	}
	return ResourceFormatLoaderText::singleton ? ResourceFormatLoaderText::singleton->rewrite_header_uid(p_path, p_uid) : ERR_UNCONFIGURED;
}
