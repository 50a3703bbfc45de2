// The VXScript cache: parser references raised stage by stage, shallow,
// full and static scripts, and the re-entrant cache lock.
#include "modules/vxscript/vxscript_cache.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_compiler.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/rb_set.h"

VXScriptCache *VXScriptCache::singleton = nullptr;

namespace {

// The cache lock outlives the cache: a static mutex plus this thread's
// nesting record. A thread that ends holding the mutex gives it back.
BinaryMutex cache_mutex;

struct CacheLockRecord {
	uint32_t count = 0;
	bool owns = false;
	// Given up by the worker pool while this thread waits inside a reload.
	bool released = false;
	// Set while leaving a reload's allowance zone, so that dropping the
	// zone's lock object does not give the cache lock up.
	bool keep = false;

	~CacheLockRecord() {
		if (owns && !released) {
			cache_mutex.unlock();
		}
	}
};

thread_local CacheLockRecord lock_record;

class CacheLock {
public:
	CacheLock() {
		if (lock_record.count++ == 0) {
			cache_mutex.lock();
			lock_record.owns = true;
		}
	}
	~CacheLock() {
		if (--lock_record.count == 0) {
			lock_record.owns = false;
			cache_mutex.unlock();
		}
	}
	CacheLock(const CacheLock &) = delete;
	CacheLock &operator=(const CacheLock &) = delete;
};

// What the worker pool releases and retakes while a reload waits for its
// tasks: the whole cache lock of this thread, whatever its nesting.
class CacheZoneRelease {
public:
	void lock() const {
		if (lock_record.released) {
			cache_mutex.lock();
			lock_record.released = false;
		}
	}
	void unlock() const {
		if (!lock_record.keep && lock_record.owns && !lock_record.released) {
			lock_record.released = true;
			cache_mutex.unlock();
		}
	}
};

// Paths being reloaded, by the thread reloading them. Guarded by its own
// mutex, taken after the cache lock or without it, never the other way.
BinaryMutex reload_mutex;
ConditionVariable reload_done;
HashMap<String, Thread::ID> reloads_running;

uint32_t hash_djb2_bytes(const Vector<uint8_t> &p_bytes) {
	uint32_t hash = 5381;
	for (int64_t i = 0; i < p_bytes.size(); i++) {
		hash = (hash * 33) ^ p_bytes[i];
	}
	return hash;
}

// Parser references in address order, for the clearing pass.
struct ParserRefAddressLess {
	static bool compare(const Ref<VXScriptParserRef> &p_a, const Ref<VXScriptParserRef> &p_b) { return p_a.ptr() < p_b.ptr(); }
};

bool is_token_path(const String &p_remapped_path) {
	return p_remapped_path.get_extension().to_lower() == "vxc";
}

} // namespace

// --- Parser references ---

VXScriptParser *VXScriptParserRef::get_parser() {
	if (parser == nullptr) {
		parser = memnew(VXScriptParser);
	}
	return parser;
}

VXScriptAnalyzer *VXScriptParserRef::get_analyzer() {
	if (analyzer == nullptr) {
		analyzer = memnew(VXScriptAnalyzer(get_parser()));
	}
	return analyzer;
}

Error VXScriptParserRef::raise_status(Status p_status) {
	ERR_FAIL_COND_V(parser == nullptr && status != EMPTY, ERR_BUG);
	while (true) {
		if (result != OK || status >= p_status) {
			return result;
		}
		// The stage is recorded before it runs: a request that comes back to
		// this file meanwhile finds it reached and returns.
		switch (status) {
			case EMPTY: {
				// Each parse starts from a cleared parser.
				VXScriptParser *the_parser = get_parser();
				status = PARSED;
				const String remapped = ResourceLoader::_path_remap(path);
				if (is_token_path(remapped)) {
					const Vector<uint8_t> tokens = VXScriptCache::get_binary_tokens(remapped);
					source_hash = hash_djb2_bytes(tokens);
					result = the_parser->parse_binary(tokens, path);
				} else {
					const String text = VXScriptCache::get_source_code(remapped);
					source_hash = text.hash();
					result = the_parser->parse(text, path, false);
				}
			} break;
			case PARSED:
				status = INHERITANCE_SOLVED;
				result = get_analyzer()->resolve_inheritance();
				break;
			case INHERITANCE_SOLVED:
				status = INTERFACE_SOLVED;
				result = get_analyzer()->resolve_interface();
				break;
			case INTERFACE_SOLVED:
				status = FULLY_SOLVED;
				result = get_analyzer()->resolve_body();
				break;
			case FULLY_SOLVED:
				return result;
		}
	}
}

void VXScriptParserRef::clear() {
	VXScriptParser *old_parser = parser;
	VXScriptAnalyzer *old_analyzer = analyzer;
	parser = nullptr;
	analyzer = nullptr;
	status = EMPTY;
	result = OK;
	source_hash = 0;
	if (old_analyzer != nullptr) {
		memdelete(old_analyzer);
	}
	if (old_parser != nullptr) {
		memdelete(old_parser);
	}
}

VXScriptParserRef::~VXScriptParserRef() {
	clear();
	if (!abandoned) {
		VXScriptCache::_forget_parser_ref(this);
	}
}

Ref<VXScriptParserRef> VXScriptParser::get_depended_parser_for(const String &p_path) {
	if (const Ref<VXScriptParserRef> *known = depended_parsers.getptr(p_path)) {
		return *known;
	}
	Error error = OK;
	const Ref<VXScriptParserRef> ref = VXScriptCache::get_parser_ref(p_path, VXScriptParserRef::EMPTY, error, script_path);
	if (ref.is_valid()) {
		depended_parsers.insert(p_path, ref);
	}
	return ref;
}

// --- Cache ---

void VXScriptCache::_forget_parser_ref(VXScriptParserRef *p_ref) {
	CacheLock lock;
	if (singleton == nullptr) {
		return;
	}
	VXScriptParserRef **indexed = singleton->parser_refs.getptr(p_ref->path);
	if (indexed != nullptr && *indexed == p_ref) {
		singleton->parser_refs.erase(p_ref->path);
	}
}

Ref<VXScriptParserRef> VXScriptCache::get_parser_ref(const String &p_path, VXScriptParserRef::Status p_status, Error &r_error, const String &p_owner) {
	CacheLock lock;
	r_error = ERR_UNCONFIGURED;
	ERR_FAIL_NULL_V_MSG(singleton, Ref<VXScriptParserRef>(), "The script cache does not exist.");
	r_error = OK;
	if (!p_owner.is_empty() && p_owner != p_path) {
		singleton->dependencies[p_owner].insert(p_path);
		singleton->parser_dependents[p_path].insert(p_owner);
	}
	Ref<VXScriptParserRef> ref;
	VXScriptParserRef **indexed = singleton->parser_refs.getptr(p_path);
	if (indexed != nullptr) {
		ref = Ref<VXScriptParserRef>(*indexed);
		if (ref.is_null()) {
			// The indexed reference is on its way out.
			r_error = ERR_INVALID_DATA;
			return ref;
		}
	} else {
		if (!FileAccess::exists(ResourceLoader::_path_remap(p_path))) {
			r_error = ERR_FILE_NOT_FOUND;
			return ref;
		}
		ref.instantiate();
		ref->path = p_path;
		singleton->parser_refs.insert(p_path, ref.ptr());
	}
	r_error = ref->raise_status(p_status);
	return ref;
}

bool VXScriptCache::has_parser_ref(const String &p_path) {
	CacheLock lock;
	return singleton != nullptr && singleton->parser_refs.has(p_path);
}

void VXScriptCache::remove_parser_ref(const String &p_path) {
	CacheLock lock;
	if (singleton == nullptr) {
		return;
	}
	VXScriptParserRef **indexed = singleton->parser_refs.getptr(p_path);
	if (indexed != nullptr) {
		// Not cleared: code further up may still walk its tree.
		(*indexed)->abandoned = true;
		singleton->abandoned_parser_refs[p_path].push_back((*indexed)->get_instance_id());
	}
	singleton->parser_refs.erase(p_path);
	// Erased before recursing, which ends cycles between dependents.
	HashSet<String> owners;
	HashSet<String> *dependents = singleton->parser_dependents.getptr(p_path);
	if (dependents != nullptr) {
		owners = *dependents;
		singleton->parser_dependents.erase(p_path);
	}
	for (const String &owner : owners) {
		remove_parser_ref(owner);
	}
}

Ref<VXScript> VXScriptCache::get_cached_script(const String &p_path) {
	CacheLock lock;
	if (singleton == nullptr) {
		return Ref<VXScript>();
	}
	if (const Ref<VXScript> *full = singleton->full_scripts.getptr(p_path)) {
		return *full;
	}
	if (const Ref<VXScript> *shallow = singleton->shallow_scripts.getptr(p_path)) {
		return *shallow;
	}
	return Ref<VXScript>();
}

void VXScriptCache::enter_reloading_script(const String &p_path, VXScript *p_script) {
	CacheLock lock;
	if (singleton == nullptr || singleton->full_scripts.has(p_path) || singleton->shallow_scripts.has(p_path)) {
		return;
	}
	singleton->shallow_scripts[p_path] = Ref<VXScript>(p_script);
}

Ref<VXScript> VXScriptCache::get_shallow_script(const String &p_path, Error &r_error, const String &p_owner) {
	CacheLock lock;
	if (singleton == nullptr) {
		r_error = ERR_UNCONFIGURED;
		ERR_FAIL_V_MSG(Ref<VXScript>(), "The script cache does not exist.");
	}
	if (!p_owner.is_empty() && p_owner != p_path) {
		singleton->dependencies[p_owner].insert(p_path);
	}
	if (const Ref<VXScript> *full = singleton->full_scripts.getptr(p_path)) {
		return *full;
	}
	if (const Ref<VXScript> *shallow = singleton->shallow_scripts.getptr(p_path)) {
		return *shallow;
	}
	const String remapped = ResourceLoader::_path_remap(p_path);
	Ref<VXScript> script;
	script.instantiate();
	script->set_path_cache(p_path);
	if (is_token_path(remapped)) {
		const Vector<uint8_t> tokens = get_binary_tokens(remapped);
		if (tokens.is_empty()) {
			r_error = ERR_FILE_CANT_READ;
		}
		script->set_token_buffer(tokens);
	} else {
		r_error = script->load_source_code(remapped);
	}
	if (r_error != OK) {
		return Ref<VXScript>();
	}
	Ref<VXScriptParserRef> parser_ref = get_parser_ref(p_path, VXScriptParserRef::PARSED, r_error);
	if (r_error == OK) {
		VXScriptCompiler::create_class_scripts(script.ptr(), parser_ref->get_parser()->get_tree(), true);
	}
	singleton->shallow_scripts[p_path] = script;
	return script;
}

Ref<VXScript> VXScriptCache::get_full_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) {
	CacheLock lock;
	r_error = ERR_UNCONFIGURED;
	ERR_FAIL_NULL_V_MSG(singleton, Ref<VXScript>(), "The script cache does not exist.");
	r_error = OK;
	if (!p_owner.is_empty() && p_owner != p_path) {
		singleton->dependencies[p_owner].insert(p_path);
	}
	Ref<VXScript> script;
	if (const Ref<VXScript> *full = singleton->full_scripts.getptr(p_path)) {
		script = *full;
		if (!p_update_from_disk) {
			return script;
		}
	}
	if (script.is_null()) {
		script = get_shallow_script(p_path, r_error);
		if (script.is_null()) {
			return script;
		}
	}
	const String remapped = ResourceLoader::_path_remap(p_path);
	bool reload = true;
	if (p_update_from_disk) {
		if (is_token_path(remapped)) {
			const Vector<uint8_t> tokens = get_binary_tokens(remapped);
			if (tokens.is_empty()) {
				r_error = ERR_FILE_CANT_READ;
				reload = false;
			} else {
				script->set_token_buffer(tokens);
			}
		} else {
			r_error = script->load_source_code(remapped);
			reload = r_error == OK;
		}
	}
	if (reload) {
		r_error = _reload_serialized(script, p_path);
	}
	singleton->full_scripts[p_path] = script;
	singleton->shallow_scripts.erase(p_path);
	// Cleared first so that setting the path registers the script in the
	// resource cache, over anything cached there under that path.
	script->set_path_cache(String());
	script->set_path(p_path, true);
	return script;
}

Error VXScriptCache::_reload_serialized(const Ref<VXScript> &p_script, const String &p_path) {
	const Thread::ID me = Thread::get_caller_id();
	bool waited = false;
	{
		MutexLock<BinaryMutex> reload_lock(reload_mutex);
		const Thread::ID *running = reloads_running.getptr(p_path);
		if (running != nullptr && *running != me) {
			// Another thread reloads this script inside its allowance zone:
			// give the cache up while waiting, so that it can finish.
			waited = true;
			lock_record.released = true;
			cache_mutex.unlock();
			while (reloads_running.has(p_path)) {
				reload_done.wait(reload_lock);
			}
		}
	}
	if (waited) {
		cache_mutex.lock();
		lock_record.released = false;
	}

	bool mine = false;
	{
		MutexLock<BinaryMutex> reload_lock(reload_mutex);
		if (!reloads_running.has(p_path)) {
			reloads_running.insert(p_path, me);
			mine = true;
		}
	}

	Error error = OK;
	{
		const CacheZoneRelease zone_release;
		MutexLock<CacheZoneRelease> zone_lock(zone_release);
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(zone_lock);
		error = p_script->reload(true);
		if (zone != UINT32_MAX) {
			WorkerThreadPool::_thread_leave_unlock_allowance_zone(zone);
		}
		// The pool has taken the lock back; the zone's lock object must not
		// release it on its way out.
		lock_record.keep = true;
		zone_lock.temp_unlock();
		lock_record.keep = false;
	}

	if (mine) {
		MutexLock<BinaryMutex> reload_lock(reload_mutex);
		reloads_running.erase(p_path);
		reload_done.notify_all();
	}
	return error;
}

Error VXScriptCache::finish_compiling(const String &p_owner) {
	CacheLock lock;
	ERR_FAIL_NULL_V_MSG(singleton, ERR_BUG, "The script cache does not exist.");
	// A script compiled outside the cache is not entered: an empty entry
	// would answer every later full load of the path with no script.
	const Ref<VXScript> script = get_cached_script(p_owner);
	if (script.is_valid()) {
		singleton->full_scripts[p_owner] = script;
		singleton->shallow_scripts.erase(p_owner);
	}
	HashSet<String> depends;
	if (const HashSet<String> *known = singleton->dependencies.getptr(p_owner)) {
		depends = *known;
	}
	Error result = OK;
	for (const String &path : depends) {
		Error error = OK;
		get_full_script(path, error);
		if (error != OK) {
			result = error;
		}
	}
	singleton->dependencies.erase(p_owner);
	return result;
}

void VXScriptCache::add_static_script(const Ref<VXScript> &p_script) {
	ERR_FAIL_COND_MSG(p_script.is_null(), "Trying to cache empty script as static.");
	ERR_FAIL_COND_MSG(!p_script->is_valid(), "Trying to cache non-compiled script as static.");
	ERR_FAIL_NULL(singleton);
	singleton->static_scripts[p_script->qualified_name] = p_script;
}

void VXScriptCache::remove_static_script(const String &p_qualified_name) {
	if (singleton == nullptr) {
		return;
	}
	singleton->static_scripts.erase(p_qualified_name);
}

void VXScriptCache::move_script(const String &p_from, const String &p_to) {
	if (singleton == nullptr || p_from == p_to || p_from.is_empty()) {
		return;
	}
	CacheLock lock;
	if (singleton->cleared) {
		return;
	}
	remove_parser_ref(p_from);
	for (HashMap<String, Ref<VXScript>> *scripts : { &singleton->shallow_scripts, &singleton->full_scripts }) {
		if (const Ref<VXScript> *script = scripts->getptr(p_from)) {
			const Ref<VXScript> moved = *script;
			(*scripts)[p_to] = moved;
		}
		scripts->erase(p_from);
	}
}

void VXScriptCache::remove_script(const String &p_path) {
	if (singleton == nullptr) {
		return;
	}
	CacheLock lock;
	if (singleton->cleared) {
		return;
	}
	if (const Vector<ObjectID> *ids = singleton->abandoned_parser_refs.getptr(p_path)) {
		const Vector<ObjectID> abandoned = *ids;
		for (int i = 0; i < abandoned.size(); i++) {
			Ref<VXScriptParserRef> ref = Object::cast_to<VXScriptParserRef>(ObjectDB::get_instance(abandoned[i]));
			if (ref.is_valid()) {
				ref->clear();
			}
		}
		singleton->abandoned_parser_refs.erase(p_path);
	}
	if (VXScriptParserRef **indexed = singleton->parser_refs.getptr(p_path)) {
		Ref<VXScriptParserRef> ref = Ref<VXScriptParserRef>(*indexed);
		if (ref.is_valid()) {
			ref->clear();
		}
	}
	remove_parser_ref(p_path);
	singleton->dependencies.erase(p_path);
	singleton->shallow_scripts.erase(p_path);
	singleton->full_scripts.erase(p_path);
}

Vector<uint8_t> VXScriptCache::get_binary_tokens(const String &p_path) {
	Vector<uint8_t> buffer;
	Error error = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &error);
	ERR_FAIL_COND_V_MSG(error != OK || file.is_null(), buffer, "Failed to open binary VXScript file '" + p_path + "'.");
	const uint64_t length = file->get_length();
	// Checked in 64 bits before the buffer is sized from it.
	ERR_FAIL_COND_V_MSG(length > uint64_t(INT32_MAX), buffer, "Failed to read binary VXScript file '" + p_path + "'.");
	buffer.resize(int64_t(length));
	if (file->get_buffer(buffer.ptrw(), length) != length) {
		ERR_PRINT("Failed to read binary VXScript file '" + p_path + "'.");
		return Vector<uint8_t>();
	}
	return buffer;
}

String VXScriptCache::get_source_code(const String &p_path) {
	Error error = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &error);
	ERR_FAIL_COND_V(error != OK || file.is_null(), String());
	const uint64_t length = file->get_length();
	// One byte more than the file for the terminator, and a text length
	// the decoder can take: checked in 64 bits before sizing.
	ERR_FAIL_COND_V(length >= uint64_t(INT32_MAX), String());
	Vector<uint8_t> bytes;
	bytes.resize(int64_t(length) + 1);
	uint8_t *w = bytes.ptrw();
	ERR_FAIL_COND_V(file->get_buffer(w, length) != length, String());
	w[length] = 0;
	String text;
	if (text.append_utf8(reinterpret_cast<const char *>(w), int(length)) != OK) {
		ERR_PRINT("Script '" + p_path + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
		return String();
	}
	return text;
}

void VXScriptCache::clear() {
	if (singleton == nullptr) {
		return;
	}
	CacheLock lock;
	if (singleton->cleared) {
		return;
	}
	singleton->cleared = true;
	singleton->parser_dependents.clear();
	for (const KeyValuePair<String, Vector<ObjectID>> &E : singleton->abandoned_parser_refs) {
		for (int i = 0; i < E.value.size(); i++) {
			Ref<VXScriptParserRef> ref = Object::cast_to<VXScriptParserRef>(ObjectDB::get_instance(E.value[i]));
			if (ref.is_valid()) {
				ref->clear();
			}
		}
	}
	singleton->abandoned_parser_refs.clear();
	RBSet<Ref<VXScriptParserRef>, ParserRefAddressLess> refs;
	for (const KeyValuePair<String, VXScriptParserRef *> &E : singleton->parser_refs) {
		Ref<VXScriptParserRef> ref = Ref<VXScriptParserRef>(E.value);
		if (ref.is_valid()) {
			refs.insert(ref);
		}
	}
	singleton->parser_refs.clear();
	for (RBSet<Ref<VXScriptParserRef>, ParserRefAddressLess>::Element *E = refs.front(); E; E = E->next()) {
		E->get()->clear();
	}
	refs.clear();
	singleton->shallow_scripts.clear();
	singleton->full_scripts.clear();
	singleton->static_scripts.clear();
}

VXScriptCache::VXScriptCache() {
	singleton = this;
}

VXScriptCache::~VXScriptCache() {
	if (!cleared) {
		clear();
	}
	singleton = nullptr;
}
