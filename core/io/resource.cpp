#include "core/io/resource.h"

#include "core/io/resource_loader.h"

#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/hash_set.h"
#include "core/variant/container_type_validate.h"

Mutex ResourceCache::mutex;
HashMap<String, Resource *> ResourceCache::entries;

namespace {
const LazyStringName changed_signal("changed");
const LazyStringName setup_local_to_scene_requested_signal("setup_local_to_scene_requested");
const LazyStringName resource_path_name("resource_path");
const LazyStringName script_name("script");

// PCG32's default stream. A current seed of 0 marks a generator that has not
// been seeded yet.
constexpr uint64_t SCENE_UNIQUE_ID_STREAM = 1442695040888963407ULL;
thread_local RandomPCG scene_unique_id_generator(0, SCENE_UNIQUE_ID_STREAM);

// The duplication session running on this thread.
thread_local Resource::DuplicateRemapCacheT *duplicate_remap_cache = nullptr;
thread_local bool duplicate_remap_cache_owned = false;

// Clears the thread's session while code of scripts or derived classes runs,
// so that a duplication they start opens a session of its own.
class SessionPause {
	Resource::DuplicateRemapCacheT *saved_cache;
	bool saved_owned;

public:
	SessionPause() :
			saved_cache(duplicate_remap_cache), saved_owned(duplicate_remap_cache_owned) {
		duplicate_remap_cache = nullptr;
	}
	~SessionPause() {
		duplicate_remap_cache = saved_cache;
		duplicate_remap_cache_owned = saved_owned;
	}
};

// Opens a session on a local cache when the thread has none; joins otherwise.
class SessionScope {
	Resource::DuplicateRemapCacheT local_cache;
	bool opened = false;

public:
	SessionScope() {
		if (duplicate_remap_cache == nullptr) {
			duplicate_remap_cache = &local_cache;
			duplicate_remap_cache_owned = false;
			opened = true;
		}
	}
	~SessionScope() {
		if (opened) {
			duplicate_remap_cache = nullptr;
		}
	}
};

// A worker thread inside a resource load: the changed signal's connections
// and emissions go through the load, which applies them on the main thread.
bool in_deferred_mode() {
	return ResourceLoader::get_load_nesting() > 0 && Thread::get_caller_id() != Thread::MAIN_ID;
}

bool is_built_in_path(const String &p_path) {
	return p_path.is_empty() || p_path.contains("::") || p_path.begins_with("local://");
}

// Adds every resource reachable in p_value once, in the order met.
void collect_resources(const Variant &p_value, List<Ref<Resource>> &r_found, HashSet<Resource *> &r_seen) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Resource *res = Object::cast_to<Resource>(p_value.get_validated_object());
			if (res && !r_seen.has(res)) {
				Ref<Resource> ref(res);
				if (ref.is_valid()) {
					r_seen.insert(res);
					r_found.push_back(ref);
				}
			}
		} break;
		case Variant::ARRAY: {
			const Array arr = p_value;
			for (int i = 0; i < arr.size(); i++) {
				collect_resources(arr[i], r_found, r_seen);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			const LocalVector<Variant> keys = dict.collect_keys();
			for (uint32_t i = 0; i < keys.size(); i++) {
				collect_resources(keys[i], r_found, r_seen);
				collect_resources(dict[keys[i]], r_found, r_seen);
			}
		} break;
		default:
			break;
	}
}
} // namespace

// ---------------------------------------------------------------------------
// Class registration

void Resource::register_resource_extension() {
	ClassDB::add_resource_base_extension("res", get_class_static());
}

void Resource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path", "path"), &Resource::_set_path_bind);
	ClassDB::bind_method(D_METHOD("take_over_path", "path"), &Resource::take_over_path);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("set_path_cache", "path"), &Resource::set_path_cache);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("get_rid"), &Resource::get_rid);
	ClassDB::bind_method(D_METHOD("set_local_to_scene", "enable"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(D_METHOD("setup_local_to_scene"), &Resource::setup_local_to_scene);
	ClassDB::bind_method(D_METHOD("reset_state"), &Resource::reset_state);
	ClassDB::bind_method(D_METHOD("set_id_for_path", "path", "id"), &Resource::set_id_for_path);
	ClassDB::bind_method(D_METHOD("get_id_for_path", "path"), &Resource::get_id_for_path);
	ClassDB::bind_method(D_METHOD("is_built_in"), &Resource::is_built_in);
	ClassDB::bind_static_method(get_class_static(), D_METHOD("generate_scene_unique_id"), &Resource::generate_scene_unique_id);
	ClassDB::bind_method(D_METHOD("set_scene_unique_id", "id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(D_METHOD("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(D_METHOD("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(D_METHOD("duplicate", "deep"), &Resource::duplicate, false);
	ClassDB::bind_method(D_METHOD("duplicate_deep", "deep_subresources_mode"), &Resource::_duplicate_deep_bind, int64_t(DEEP_DUPLICATE_INTERNAL));

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "DeepDuplicateMode", "DEEP_DUPLICATE_NONE", DEEP_DUPLICATE_NONE);
	ClassDB::bind_integer_constant(cls, "DeepDuplicateMode", "DEEP_DUPLICATE_INTERNAL", DEEP_DUPLICATE_INTERNAL);
	ClassDB::bind_integer_constant(cls, "DeepDuplicateMode", "DEEP_DUPLICATE_ALL", DEEP_DUPLICATE_ALL);

	ClassDB::add_signal(cls, MethodInfo("changed"));
	ClassDB::add_signal(cls, MethodInfo("setup_local_to_scene_requested"));

	ClassDB::add_property_group(cls, "Resource", "resource_");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	VXVIRTUAL_BIND(_setup_local_to_scene);
	VXVIRTUAL_BIND(_get_rid);
	VXVIRTUAL_BIND(_reset_state);
	VXVIRTUAL_BIND(_set_path_cache, "path");
}

// ---------------------------------------------------------------------------
// Path

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (path_cache == p_path) {
		return;
	}
	const bool take_over = p_take_over && !p_path.is_empty();

	Ref<Resource> existing;
	ResourceCache::lock();
	existing = ResourceCache::lookup(p_path);
	if (existing.is_valid() && existing.ptr() != this) {
		if (!take_over) {
			// The resource keeps the path and entry it had: losing them would
			// leave a loaded resource that a later load of its file cannot find.
			ResourceCache::unlock();
			ERR_FAIL_MSG("Another resource is loaded from path '" + p_path + "' (possible cyclic resource inclusion).");
		}
		existing->path_cache = String();
		ResourceCache::entries.erase(p_path);
	}
	if (!path_cache.is_empty()) {
		ResourceCache::entries.erase(path_cache);
	}
	path_cache = p_path;
	if (!path_cache.is_empty()) {
		ResourceCache::entries[path_cache] = this;
	}
	existing.unref();
	ResourceCache::unlock();

	_on_path_changed();
}

void Resource::set_path_cache(const String &p_path) {
	path_cache = p_path;
	_vxvirtual__set_path_cache_call(p_path);
}

bool Resource::is_built_in() const {
	return is_built_in_path(path_cache);
}

// ---------------------------------------------------------------------------
// Name, scene-unique id, local to scene

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

String Resource::generate_scene_unique_id() {
	RandomPCG &generator = scene_unique_id_generator;
	if (generator.get_seed() == 0) {
		const OS *os = OS::get_singleton();
		const OS::DateTime date = os->get_datetime();
		const uint32_t words[] = {
			uint32_t(os->get_ticks_usec()),
			uint32_t(date.year),
			uint32_t(date.month),
			uint32_t(date.day),
			uint32_t(date.hour),
			uint32_t(date.minute),
			uint32_t(date.second),
			Math::rand(),
		};
		uint32_t hash = 0x7F07C65;
		for (const uint32_t word : words) {
			hash = hash_murmur3_word(word, hash);
		}
		generator.seed(hash);
	}

	uint32_t r = generator.rand();
	constexpr uint32_t characters = 5;
	constexpr uint32_t letters = 25; // a..y, then the digits 0..8
	constexpr uint32_t base = 34;
	char32_t id[characters + 1] = {};
	for (uint32_t i = 0; i < characters; i++) {
		const uint32_t c = r % base;
		id[i] = c < letters ? char32_t('a' + c) : char32_t('0' + (c - letters));
		r /= base;
	}
	return String(id);
}

void Resource::set_scene_unique_id_seed(uint32_t p_seed) {
	scene_unique_id_generator.seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	bool is_valid = true;
	for (int i = 0; i < p_id.length(); i++) {
		const char32_t c = p_id[i];
		const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
		if (!allowed) {
			is_valid = false;
			scene_unique_id = generate_scene_unique_id();
			break;
		}
	}
	ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
	scene_unique_id = p_id;
}

void Resource::setup_local_to_scene() {
	emit_signal(setup_local_to_scene_requested_signal.get());
	_vxvirtual__setup_local_to_scene_call();
}

// ---------------------------------------------------------------------------
// Changed signal

void Resource::emit_changed() {
	if (changed_state != UNBLOCKED) {
		changed_state = BLOCKED_PENDING;
		return;
	}
	if (in_deferred_mode()) {
		ResourceLoader::emit_deferred_changed(this);
		return;
	}
	emit_signal(changed_signal.get());
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	if (in_deferred_mode()) {
		ResourceLoader::defer_changed_connect(this, p_callable, p_flags);
		return;
	}
	if (!is_connected(changed_signal.get(), p_callable) || (p_flags & CONNECT_REFERENCE_COUNTED)) {
		connect(changed_signal.get(), p_callable, p_flags);
	}
}

void Resource::disconnect_changed(const Callable &p_callable) {
	if (in_deferred_mode()) {
		ResourceLoader::defer_changed_disconnect(this, p_callable);
		return;
	}
	if (is_connected(changed_signal.get(), p_callable)) {
		disconnect(changed_signal.get(), p_callable);
	}
}

void Resource::block_changed_emission() {
	if (changed_state == UNBLOCKED) {
		changed_state = BLOCKED;
	}
}

void Resource::unblock_changed_emission() {
	const ChangedState previous = changed_state;
	changed_state = UNBLOCKED;
	if (previous == BLOCKED_PENDING) {
		emit_changed();
	}
}

// ---------------------------------------------------------------------------
// Other operations

void Resource::reset_state() {
	_vxvirtual__reset_state_call();
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class_name() != p_resource->get_class_name()) {
		return ERR_INVALID_PARAMETER;
	}
	block_changed_emission();
	reset_state();
	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		const PropertyInfo &property = E->get();
		if (!(property.usage & PROPERTY_USAGE_STORAGE) || property.name == resource_path_name.get()) {
			continue;
		}
		set(property.name, p_resource->get(property.name));
	}
	unblock_changed_emission();
	return OK;
}

void Resource::reload_from_path() {
	if (!path_cache.is_resource_file()) {
		return;
	}
	const Ref<Resource> loaded = ResourceLoader::load(ResourceLoader::remap_path(path_cache), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (loaded.is_valid()) {
		copy_from(loaded);
	}
}

void Resource::set_translation_remapped(bool p_remapped) {
	ResourceLoader::set_translation_remapped(this, p_remapped);
}

RID Resource::get_rid() const {
	RID rid;
	if (_vxvirtual__get_rid_call(rid)) {
		return rid;
	}
	return RID();
}

String Resource::_to_string() {
	String text;
	if (!name.is_empty()) {
		text = name + " ";
	}
	return text + "(" + path_cache + "):" + Object::_to_string();
}

// ---------------------------------------------------------------------------
// Duplication

Variant Resource::_duplicate_value(const Variant &p_value, const DuplicationRequest &p_request, uint32_t p_usage) const {
	if (p_request.deep) {
		switch (p_value.get_type()) {
			case Variant::DICTIONARY: {
				const Dictionary source = p_value;
				Dictionary copy;
				if (source.is_typed()) {
					copy.set_typed(source.get_key_type(), source.get_value_type());
				}
				const LocalVector<Variant> keys = source.collect_keys();
				for (uint32_t i = 0; i < keys.size(); i++) {
					const Variant key = _duplicate_value(keys[i], p_request, 0);
					copy[key] = _duplicate_value(source[keys[i]], p_request, 0);
				}
				return copy;
			}
			case Variant::ARRAY: {
				const Array source = p_value;
				Array copy;
				if (source.is_typed()) {
					copy.set_typed(source.get_element_type());
				}
				copy.resize(source.size());
				for (int i = 0; i < source.size(); i++) {
					copy[i] = _duplicate_value(source[i], p_request, 0);
				}
				return copy;
			}
			case Variant::OBJECT:
				break;
			default:
				// Packed arrays come back as separate copies; the rest as is.
				return p_value.duplicate();
		}
	} else if (p_value.get_type() != Variant::OBJECT) {
		return p_value;
	}

	Resource *res = Object::cast_to<Resource>(p_value.get_validated_object());
	if (res == nullptr) {
		return p_value;
	}
	Ref<Resource> source(res);
	if (source.is_null()) {
		return p_value;
	}

	bool copy = false;
	if (p_usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
		copy = true;
	} else if (p_usage & PROPERTY_USAGE_NEVER_DUPLICATE) {
		copy = false;
	} else if (p_request.local_scene) {
		copy = source->is_local_to_scene();
	} else if (!source->has_ancestry(ANCESTOR_SCRIPT)) {
		switch (p_request.subres_mode) {
			case DEEP_DUPLICATE_INTERNAL:
				copy = p_request.deep && source->is_built_in();
				break;
			case DEEP_DUPLICATE_ALL:
				copy = p_request.deep;
				break;
			default:
				break;
		}
	}
	if (!copy) {
		return p_value;
	}

	DuplicateRemapCacheT *cache = duplicate_remap_cache;
	ERR_FAIL_NULL_V(cache, p_value);
	if (const Ref<Resource> *found = cache->getptr(source)) {
		return Variant(found->ptr());
	}
	Ref<Resource> duplicated;
	if (p_request.local_scene) {
		duplicated = source->duplicate_for_local_scene(p_request.local_scene, *cache);
	} else {
		duplicated = source->_duplicate(p_request);
	}
	if (duplicate_remap_cache) {
		(*duplicate_remap_cache)[source] = duplicated;
	}
	return Variant(duplicated.ptr());
}

Ref<Resource> Resource::_duplicate(const DuplicationRequest &p_request) const {
	ERR_FAIL_COND_V_MSG(p_request.local_scene && p_request.subres_mode != RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>(), "Duplication for local-to-scene can't specify a deep duplicate mode.");

	List<PropertyInfo> properties;
	get_property_list(&properties);

	Ref<Resource> r;
	{
		SessionPause pause;
		r = Ref<Resource>(Object::cast_to<Resource>(ClassDB::instantiate(get_class_name())));
	}
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());

	if (duplicate_remap_cache) {
		(*duplicate_remap_cache)[Ref<Resource>(const_cast<Resource *>(this))] = r;
	}
	if (p_request.local_scene) {
		r->local_scene = p_request.local_scene;
	}
	{
		SessionPause pause;
		r->set_script(get_script());
	}
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		const PropertyInfo &property = E->get();
		if (!(property.usage & PROPERTY_USAGE_STORAGE) || property.name == script_name.get()) {
			continue;
		}
		Variant value;
		{
			SessionPause pause;
			value = get(property.name);
		}
		const Variant copied = _duplicate_value(value, p_request, property.usage);
		{
			SessionPause pause;
			r->set(property.name, copied);
		}
	}
	return r;
}

Ref<Resource> Resource::duplicate(bool p_deep) const {
	SessionScope session;
	DuplicationRequest request;
	request.deep = p_deep;
	request.subres_mode = DEEP_DUPLICATE_INTERNAL;
	return _duplicate(request);
}

Ref<Resource> Resource::duplicate_deep(DeepDuplicateMode p_deep_subresources_mode) const {
	ERR_FAIL_INDEX_V(int(p_deep_subresources_mode), RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>());
	SessionScope session;
	DuplicationRequest request;
	request.deep = true;
	request.subres_mode = p_deep_subresources_mode;
	return _duplicate(request);
}

Ref<Resource> Resource::duplicate_for_local_scene(Node *p_scene, DuplicateRemapCacheT &p_remap) const {
	if (duplicate_remap_cache != nullptr && duplicate_remap_cache != &p_remap) {
		ERR_PRINT("Resource::duplicate_for_local_scene() called during an ongoing duplication session. This is an engine bug.");
	}
	DuplicateRemapCacheT *saved_cache = duplicate_remap_cache;
	const bool saved_owned = duplicate_remap_cache_owned;
	duplicate_remap_cache = &p_remap;
	duplicate_remap_cache_owned = false;

	DuplicationRequest request;
	request.deep = true;
	request.subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
	request.local_scene = p_scene;
	Ref<Resource> copy = _duplicate(request);

	duplicate_remap_cache = saved_cache;
	duplicate_remap_cache_owned = saved_owned;
	return copy;
}

void Resource::configure_for_local_scene(Node *p_scene, DuplicateRemapCacheT &p_remap) {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	reset_for_local_scene();
	local_scene = p_scene;

	List<Ref<Resource>> found;
	HashSet<Resource *> seen;
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		if (E->get().usage & PROPERTY_USAGE_STORAGE) {
			collect_resources(get(E->get().name), found, seen);
		}
	}
	for (const List<Ref<Resource>>::Element *E = found.front(); E; E = E->next()) {
		const Ref<Resource> &res = E->get();
		if (res->is_local_to_scene() && !p_remap.has(res)) {
			res->configure_for_local_scene(p_scene, p_remap);
			p_remap[res] = res;
		}
	}
}

Ref<Resource> Resource::duplicate_within_variant(bool p_deep, DeepDuplicateMode p_mode, int p_recursion) const {
	if (p_recursion == 0) {
		return p_deep ? duplicate_deep(p_mode) : duplicate(false);
	}
	if (duplicate_remap_cache) {
		if (const Ref<Resource> *found = duplicate_remap_cache->getptr(Ref<Resource>(const_cast<Resource *>(this)))) {
			return *found;
		}
	} else {
		duplicate_remap_cache = memnew(DuplicateRemapCacheT);
		duplicate_remap_cache_owned = true;
	}
	DuplicationRequest request;
	request.deep = p_deep;
	request.subres_mode = p_mode;
	return _duplicate(request);
}

void Resource::end_variant_duplication() {
	if (duplicate_remap_cache && duplicate_remap_cache_owned) {
		memdelete(duplicate_remap_cache);
		duplicate_remap_cache = nullptr;
		duplicate_remap_cache_owned = false;
	}
}

// ---------------------------------------------------------------------------
// Lifecycle

Resource::Resource() {
	_add_ancestry(ANCESTOR_RESOURCE);
}

Resource::~Resource() {
	if (!path_cache.is_empty()) {
		ResourceCache::lock();
		if (Resource **entry = ResourceCache::entries.getptr(path_cache); entry && *entry == this) {
			ResourceCache::entries.erase(path_cache);
		}
		ResourceCache::unlock();
	}
}

// ---------------------------------------------------------------------------
// ResourceCache

void ResourceCache::_drop_stale(const String &p_path, Resource *p_resource) {
	p_resource->path_cache = String();
	entries.erase(p_path);
}

Ref<Resource> ResourceCache::lookup(const String &p_path) {
	MutexLock lock(mutex);
	Resource **entry = entries.getptr(p_path);
	if (entry == nullptr) {
		return Ref<Resource>();
	}
	Resource *res = *entry;
	Ref<Resource> ref(res);
	if (ref.is_null()) {
		_drop_stale(p_path, res);
	}
	return ref;
}

bool ResourceCache::contains(const String &p_path) {
	MutexLock lock(mutex);
	Resource **entry = entries.getptr(p_path);
	if (entry == nullptr) {
		return false;
	}
	if ((*entry)->get_reference_count() == 0) {
		_drop_stale(p_path, *entry);
		return false;
	}
	return true;
}

int ResourceCache::count() {
	MutexLock lock(mutex);
	return int(entries.size());
}

void ResourceCache::list_live(List<Ref<Resource>> *r_out) {
	MutexLock lock(mutex);
	LocalVector<String> stale;
	for (const KeyValuePair<String, Resource *> &E : entries) {
		Ref<Resource> ref(E.value);
		if (ref.is_valid()) {
			r_out->push_back(ref);
		} else {
			E.value->path_cache = String();
			stale.push_back(E.key);
		}
	}
	for (uint32_t i = 0; i < stale.size(); i++) {
		entries.erase(stale[i]);
	}
}

void ResourceCache::clear() {
	if (!entries.is_empty()) {
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			ERR_PRINT(itos(entries.size()) + " resources still in use at exit.");
			for (const KeyValuePair<String, Resource *> &E : entries) {
				print_line("Resource still in use: " + E.key + " (" + E.value->get_class() + ")");
			}
		} else {
			ERR_PRINT(itos(entries.size()) + " resources still in use at exit (run with --verbose for details).");
		}
	}
	entries.clear();
}
