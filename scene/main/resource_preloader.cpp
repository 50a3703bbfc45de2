#include "scene/main/resource_preloader.h"

#include "core/object/class_db.h"
#include "core/templates/rb_set.h"

void ResourcePreloader::_set_resources(const Array &p_data) {
	resources.clear();
	ERR_FAIL_COND(p_data.size() != 2);
	const PackedStringArray names = p_data[0];
	const Array resdata = p_data[1];
	ERR_FAIL_COND(names.size() != resdata.size());
	for (int i = 0; i < resdata.size(); i++) {
		const Ref<Resource> resource = Ref<Resource>(Object::cast_to<Resource>(resdata[i].get_validated_object()));
		ERR_CONTINUE(resource.is_null());
		resources[names[i]] = resource;
	}
}

Array ResourcePreloader::_get_resources() const {
	RBSet<String> sorted;
	for (const KeyValuePair<StringName, Ref<Resource>> &kv : resources) {
		sorted.insert(kv.key);
	}
	PackedStringArray names;
	Array resdata;
	for (const RBSet<String>::Element *e = sorted.front(); e; e = e->next()) {
		names.push_back(e->get());
		resdata.push_back(Variant(resources[StringName(e->get())].ptr()));
	}
	Array result;
	result.push_back(names);
	result.push_back(resdata);
	return result;
}

void ResourcePreloader::add_resource(const StringName &p_name, const Ref<Resource> &p_resource) {
	ERR_FAIL_COND(p_resource.is_null());
	if (!resources.has(p_name)) {
		resources[p_name] = p_resource;
		return;
	}
	for (int n = 2;; n++) {
		const StringName candidate = String(p_name) + " " + itos(n);
		if (!resources.has(candidate)) {
			add_resource(candidate, p_resource);
			return;
		}
	}
}

void ResourcePreloader::remove_resource(const StringName &p_name) {
	ERR_FAIL_COND(!resources.has(p_name));
	resources.erase(p_name);
}

void ResourcePreloader::rename_resource(const StringName &p_from_name, const StringName &p_to_name) {
	ERR_FAIL_COND(!resources.has(p_from_name));
	const Ref<Resource> resource = resources[p_from_name];
	resources.erase(p_from_name);
	add_resource(p_to_name, resource);
}

Ref<Resource> ResourcePreloader::get_resource(const StringName &p_name) const {
	ERR_FAIL_COND_V(!resources.has(p_name), Ref<Resource>());
	return resources[p_name];
}

PackedStringArray ResourcePreloader::get_resource_list() const {
	PackedStringArray names;
	for (const KeyValuePair<StringName, Ref<Resource>> &kv : resources) {
		names.push_back(kv.key);
	}
	return names;
}

void ResourcePreloader::get_resource_list(List<StringName> *p_list) const {
	for (const KeyValuePair<StringName, Ref<Resource>> &kv : resources) {
		p_list->push_back(kv.key);
	}
}

void ResourcePreloader::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("_set_resources", "resources"), &ResourcePreloader::_set_resources);
	ClassDB::bind_method(D_METHOD("_get_resources"), &ResourcePreloader::_get_resources);
	ClassDB::bind_method(D_METHOD("add_resource", "name", "resource"), &ResourcePreloader::add_resource);
	ClassDB::bind_method(D_METHOD("remove_resource", "name"), &ResourcePreloader::remove_resource);
	ClassDB::bind_method(D_METHOD("rename_resource", "name", "newname"), &ResourcePreloader::rename_resource);
	ClassDB::bind_method(D_METHOD("has_resource", "name"), &ResourcePreloader::has_resource);
	ClassDB::bind_method(D_METHOD("get_resource", "name"), &ResourcePreloader::get_resource);
	ClassDB::bind_method(D_METHOD("get_resource_list"), static_cast<PackedStringArray (ResourcePreloader::*)() const>(&ResourcePreloader::get_resource_list));
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "resources", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_resources", "_get_resources");
}
