#include "core/io/resource_importer.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_glue.h"
#include "core/variant/variant_parser.h"

ResourceFormatImporter *ResourceFormatImporter::singleton = nullptr;

namespace {

// The [remap] part of an import file, read item by item. Returns OK with an
// assignment (r_assign non-empty) or a tag, ERR_FILE_EOF at the end.
class ImportFileReader {
	VariantParser::StreamString stream;
	String path;

public:
	int lines = 0;
	String error_text;
	VariantParser::Tag tag;
	String assign;
	Variant value;

	Error next() {
		assign = String();
		tag.name = String();
		tag.fields.clear();
		return VariantParser::parse_tag_or_assignment(&stream, lines, error_text, tag, assign, value, nullptr, true);
	}

	ImportFileReader(const Ref<FileAccess> &p_file) :
			stream(p_file->get_as_utf8_string()) {}
};

// Matches an importer's extension against the end of a path, without case;
// no dot is added, so "png" matches "res://apng" too.
bool extension_matches(const String &p_file, const String &p_extension) {
	return p_file.right(p_extension.length()).nocasecmp_to(p_extension) == 0;
}

// Appends the importer's extensions not appended before (exact comparison).
void append_new_extensions(const Ref<ResourceImporter> &p_importer, HashSet<String> &r_found, List<String> *r_extensions) {
	List<String> local_exts;
	p_importer->get_recognized_extensions(&local_exts);
	for (const List<String>::Element *E = local_exts.front(); E; E = E->next()) {
		if (!r_found.has(E->get())) {
			r_extensions->push_back(E->get());
			r_found.insert(E->get());
		}
	}
}

} // namespace

// --- ResourceImporter ------------------------------------------------------------

void ResourceImporter::get_build_dependencies(const String &p_path, HashSet<String> *r_build_dependencies) {
	PackedStringArray deps;
	if (_vxvirtual__get_build_dependencies_call(p_path, deps)) {
		for (int64_t i = 0; i < deps.size(); i++) {
			r_build_dependencies->insert(deps[i]);
		}
	}
}

void ResourceImporter::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "ImportOrder", "IMPORT_ORDER_DEFAULT", IMPORT_ORDER_DEFAULT);
	ClassDB::bind_integer_constant(cls, "ImportOrder", "IMPORT_ORDER_SCENE", IMPORT_ORDER_SCENE);
	VXVIRTUAL_BIND(_get_build_dependencies, "path");
}

// --- Reading import files ------------------------------------------------------------

Error ResourceFormatImporter::_get_path_and_type(const String &p_path, PathAndType &r_path_and_type, bool p_load, bool *r_valid) const {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ, &err);
	if (f.is_null()) {
		if (r_valid) {
			*r_valid = false;
		}
		return err;
	}
	if (r_valid) {
		*r_valid = true;
	}
	ImportFileReader reader(f);
	f.unref();

	bool path_found = false;
	String decompressable_path;
	bool decompressable_found = false;

	while (true) {
		err = reader.next();
		if (err == ERR_FILE_EOF) {
			break;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::load - %s.import:%d error: %s.", p_path, reader.lines, reader.error_text));
			return err;
		}
		if (!reader.assign.is_empty()) {
			const String &key = reader.assign;
			if (!path_found && key.begins_with("path.") && r_path_and_type.path.is_empty()) {
				const String feature = key.get_slicec('.', 1);
				if (OS::get_singleton()->has_feature(feature)) {
					r_path_and_type.path = reader.value;
					path_found = true;
				} else if (p_load && Image::is_decompressible_tag(feature) && !decompressable_found) {
					decompressable_path = reader.value;
					decompressable_found = true;
				}
			} else if (!path_found && key == "path") {
				r_path_and_type.path = reader.value;
				path_found = true;
			} else if (key == "type") {
				r_path_and_type.type = ClassDB::get_compatibility_remapped_class(StringName(String(reader.value)));
			} else if (key == "importer") {
				r_path_and_type.importer = reader.value;
			} else if (key == "uid") {
				r_path_and_type.uid = ResourceUID::text_to_id(reader.value);
			} else if (key == "group_file") {
				r_path_and_type.group_file = reader.value;
			} else if (key == "metadata") {
				r_path_and_type.metadata = reader.value;
			} else if (key == "valid") {
				if (r_valid) {
					*r_valid = reader.value.booleanize();
				}
			}
		} else if (reader.tag.name != "remap") {
			break;
		}
	}

	if (!path_found && p_load && decompressable_found) {
		print_verbose(vformat("No natively supported texture format found for %s, using decompressable format %s.", p_path, decompressable_path));
		r_path_and_type.path = decompressable_path;
	}

	// The imported file must be one of the project's resources.
	if (!r_path_and_type.path.is_empty()) {
		ERR_FAIL_COND_V_MSG(!resource_loader_internal::is_project_path(r_path_and_type.path), ERR_FILE_CORRUPT,
				vformat("Import file '%s.import' names a file outside res://: '%s'.", p_path, r_path_and_type.path));
	}
	if (r_path_and_type.type.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	if (!r_path_and_type.path.is_empty()) {
		return OK;
	}
	if (r_path_and_type.importer.is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	// Only an importer that writes no imported file may leave the path out.
	Ref<ResourceImporter> importer = find_importer_by_name(r_path_and_type.importer);
	if (importer.is_null() || !importer->get_output_extension().is_empty()) {
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Ref<Resource> ResourceFormatImporter::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	return load_imported(p_path, r_error, p_use_sub_threads, r_progress, p_cache_mode, false);
}

Ref<Resource> ResourceFormatImporter::load_imported(const String &p_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode, bool p_skip_missing) {
	PathAndType pat;
	const Error err = _get_path_and_type(p_path, pat, true);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	if (p_skip_missing && !pat.path.is_empty() && !FileAccess::exists(pat.path)) {
		return Ref<Resource>();
	}
	return ResourceLoader::_load(pat.path, p_path, pat.type, p_cache_mode, r_error, p_use_sub_threads, r_progress);
}

bool ResourceFormatImporter::exists(const String &p_path) const {
	return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::recognize_path(const String &p_path, const String &p_for_type) const {
	return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::is_import_source(const String &p_path) const {
	return FileAccess::exists(p_path + ".import");
}

bool ResourceFormatImporter::handles_type(const String &p_type) const {
	// Every type: an import file may name any resource class.
	return true;
}

String ResourceFormatImporter::get_internal_resource_path(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat, false) == OK ? pat.path : String();
}

String ResourceFormatImporter::get_resource_type(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat, false) == OK ? pat.type : String();
}

ResourceUID::ID ResourceFormatImporter::get_resource_uid(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat, false) == OK ? pat.uid : ResourceUID::INVALID_ID;
}

void ResourceFormatImporter::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	PathAndType pat;
	if (_get_path_and_type(p_path, pat, false) == OK) {
		ResourceLoader::get_classes_used(pat.path, r_classes);
	}
}

void ResourceFormatImporter::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	PathAndType pat;
	if (_get_path_and_type(p_path, pat, false) == OK) {
		ResourceLoader::get_dependencies(pat.path, p_dependencies, p_add_types);
	}
}

Variant ResourceFormatImporter::get_import_metadata(const String &p_path) const {
	PathAndType pat;
	return _get_path_and_type(p_path, pat, false) == OK ? pat.metadata : Variant();
}

Error ResourceFormatImporter::get_import_info(const String &p_path, StringName &r_type, ResourceUID::ID &r_uid, String &r_group_file) const {
	PathAndType pat;
	const Error err = _get_path_and_type(p_path, pat, false);
	if (err != OK) {
		r_type = StringName();
		r_uid = ResourceUID::INVALID_ID;
		r_group_file = String();
		return err;
	}
	r_type = StringName(pat.type);
	r_uid = pat.uid;
	r_group_file = pat.group_file;
	return OK;
}

bool ResourceFormatImporter::is_import_current(const String &p_path) const {
	bool valid = true;
	PathAndType pat;
	_get_path_and_type(p_path, pat, false, &valid);
	return valid;
}

String ResourceFormatImporter::get_import_group_path(const String &p_path) const {
	bool valid = true;
	PathAndType pat;
	_get_path_and_type(p_path, pat, false, &valid);
	return valid ? pat.group_file : String();
}

Ref<ResourceImporter> ResourceFormatImporter::_importer_of_source(const String &p_path) const {
	if (FileAccess::exists(p_path + ".import")) {
		PathAndType pat;
		if (_get_path_and_type(p_path, pat, false) != OK) {
			return Ref<ResourceImporter>();
		}
		return find_importer_by_name(pat.importer);
	}
	return find_importer_for_file(p_path);
}

int ResourceFormatImporter::get_import_order(const String &p_path) const {
	Ref<ResourceImporter> importer = _importer_of_source(p_path);
	return importer.is_valid() ? importer->get_import_order() : 0;
}

Error ResourceFormatImporter::get_import_scheduling_info(const String &p_path, int &r_order, bool &r_can_threads, String &r_importer_name) const {
	r_order = 0;
	r_importer_name = String();
	r_can_threads = false;
	Ref<ResourceImporter> importer = _importer_of_source(p_path);
	if (importer.is_null()) {
		return ERR_INVALID_PARAMETER;
	}
	r_order = importer->get_import_order();
	r_importer_name = importer->get_importer_id();
	r_can_threads = importer->supports_threaded_import();
	return OK;
}

bool ResourceFormatImporter::check_import_settings(const String &p_path) const {
	bool valid = true;
	PathAndType pat;
	_get_path_and_type(p_path, pat, false, &valid);
	if (!valid) {
		return false;
	}
	for (int64_t i = 0; i < importers.size(); i++) {
		if (importers[i]->get_importer_id() == pat.importer && !importers[i]->check_import_settings(p_path, Dictionary(pat.metadata))) {
			return false;
		}
	}
	return true;
}

void ResourceFormatImporter::get_internal_resource_path_list(const String &p_path, List<String> *r_paths) const {
	Ref<FileAccess> f = FileAccess::open(p_path + ".import", FileAccess::READ);
	if (f.is_null()) {
		return;
	}
	ImportFileReader reader(f);
	f.unref();
	while (true) {
		const Error err = reader.next();
		if (err == ERR_FILE_EOF) {
			return;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ResourceFormatImporter::get_internal_resource_path_list - %s.import:%d error: %s.", p_path, reader.lines, reader.error_text));
			return;
		}
		if (!reader.assign.is_empty()) {
			if (reader.assign.begins_with("path.") || reader.assign == "path") {
				r_paths->push_back(reader.value);
			}
		} else if (reader.tag.name != "remap") {
			return;
		}
	}
}

// --- Importer table -----------------------------------------------------------------

void ResourceFormatImporter::add_importer(const Ref<ResourceImporter> &p_importer, bool p_first_priority) {
	ERR_FAIL_COND(p_importer.is_null());
	if (p_first_priority) {
		importers.insert(0, p_importer);
	} else {
		importers.push_back(p_importer);
	}
}

Ref<ResourceImporter> ResourceFormatImporter::find_importer_by_name(const String &p_name) const {
	for (int64_t i = 0; i < importers.size(); i++) {
		if (importers[i]->get_importer_id() == p_name) {
			return importers[i];
		}
	}
	return Ref<ResourceImporter>();
}

void ResourceFormatImporter::collect_importers_for_file(const String &p_file, List<Ref<ResourceImporter>> *r_importers) const {
	for (int64_t i = 0; i < importers.size(); i++) {
		List<String> local_exts;
		importers[i]->get_recognized_extensions(&local_exts);
		for (const List<String>::Element *E = local_exts.front(); E; E = E->next()) {
			if (extension_matches(p_file, E->get())) {
				r_importers->push_back(importers[i]);
				break;
			}
		}
	}
}

Ref<ResourceImporter> ResourceFormatImporter::find_importer_for_file(const String &p_file) const {
	Ref<ResourceImporter> importer;
	float priority = 0.0f;
	for (int64_t i = 0; i < importers.size(); i++) {
		List<String> local_exts;
		importers[i]->get_recognized_extensions(&local_exts);
		for (const List<String>::Element *E = local_exts.front(); E; E = E->next()) {
			if (extension_matches(p_file, E->get()) && importers[i]->get_priority() > priority) {
				importer = importers[i];
				priority = importers[i]->get_priority();
				break;
			}
		}
	}
	return importer;
}

void ResourceFormatImporter::get_recognized_extensions(List<String> *p_extensions) const {
	HashSet<String> found;
	for (int64_t i = 0; i < importers.size(); i++) {
		append_new_extensions(importers[i], found, p_extensions);
	}
}

void ResourceFormatImporter::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	HashSet<String> found;
	for (int64_t i = 0; i < importers.size(); i++) {
		const String res_type = importers[i]->get_resource_type();
		if (res_type.is_empty() || !ClassDB::is_parent_class(res_type, p_type)) {
			continue;
		}
		append_new_extensions(importers[i], found, p_extensions);
	}
}

String ResourceFormatImporter::compute_import_settings_hash() const {
	struct ByName {
		bool operator()(const Ref<ResourceImporter> &p_a, const Ref<ResourceImporter> &p_b) const { return p_a->get_importer_id() < p_b->get_importer_id(); }
	};
	Vector<Ref<ResourceImporter>> sorted = importers;
	sorted.sort_custom<ByName>();
	String hash;
	for (int64_t i = 0; i < sorted.size(); i++) {
		hash += ":" + sorted[i]->get_importer_id() + ":" + sorted[i]->get_settings_text();
	}
	return hash.md5_text();
}

void ResourceFormatImporter::get_build_dependencies(const String &p_path, HashSet<String> *r_dependencies) const {
	if (!exists(p_path)) {
		return;
	}
	List<Ref<ResourceImporter>> valid_importers;
	collect_importers_for_file(p_path, &valid_importers);
	for (List<Ref<ResourceImporter>>::Element *E = valid_importers.front(); E; E = E->next()) {
		E->get()->get_build_dependencies(p_path, r_dependencies);
	}
}

String ResourceFormatImporter::make_import_base_path(const String &p_path) const {
	const String imported_folder = resource_loader_internal::data_folder_path().path_join("imported");
	return imported_folder.path_join(p_path.get_file() + "-" + p_path.md5_text());
}

ResourceFormatImporter::ResourceFormatImporter() {
	singleton = this;
}

ResourceFormatImporter::~ResourceFormatImporter() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- The loader front end's view of imports ---------------------------------------------

String ResourceLoader::imported_path(const String &p_path) {
	ResourceFormatImporter *importer = ResourceFormatImporter::get_singleton();
	if (importer && importer->recognize_path(p_path)) {
		return importer->get_internal_resource_path(p_path);
	}
	return p_path;
}

// --- Writing uids ------------------------------------------------------------------

Error ResourceFormatImporterSaver::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	Error err = cf->load(p_path + ".import");
	if (err != OK) {
		return err;
	}
	cf->set_value("remap", "uid", ResourceUID::id_to_text(p_uid));
	// A file that could not be written back keeps its old uid: say so.
	return cf->save(p_path + ".import");
}
