// Resource: the base of every piece of loadable and savable data; ResourceCache:
// the process-wide registry from a path to the live resource carrying it.
//
// Paths: a resource has no path, a path registered in the cache (set_path) or
// a remembered path that the cache does not know (set_path_cache). The cache
// holds plain pointers, no references: set_path and the destructor keep an
// entry under its resource's current path, and a lookup that meets a resource
// whose count already dropped to zero (destruction racing on another thread)
// drops the entry and clears that resource's path on the spot. A set_path that
// meets another live resource under the new path is refused and the resource
// keeps the path and entry it had; take_over_path moves the path instead.
//
// Changed signal: block_changed_emission and unblock_changed_emission batch
// any number of emit_changed calls into one emission at the unblock; blocks
// do not nest. On a worker thread inside a resource load, connections and
// emissions are recorded by the load and applied on the main thread when it
// completes.
//
// Duplication: a per-thread remap cache maps each source to its copy for the
// length of one duplication, so a sub-resource met twice is copied once and
// cycles end. Which sub-resources are copied depends on the request's deep
// flag and mode, on the property usage flags and, for scene instances, on
// the local-to-scene flag.
//
// Threads: the cache's recursive mutex guards the registry; the scene-unique
// id generator and the duplication session are per thread. Name, flags and
// id have no lock of their own: one thread edits a resource at a time.
#pragma once

#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant_setget.h"

class Node;

class Resource : public RefCounted {
	VXCLASS(Resource, RefCounted);
	friend class ResourceCache;

public:
	static void register_resource_extension();

	struct RefHasher {
		static uint32_t hash(const Ref<Resource> &p_ref) { return HashMapDefaultHasher::hash(p_ref.ptr()); }
	};
	// Source -> copy of one duplication, by identity; holds references to
	// both.
	typedef HashMap<Ref<Resource>, Ref<Resource>, RefHasher> DuplicateRemapCacheT;

	struct DuplicationRequest {
		bool deep = false;
		int subres_mode = DEEP_DUPLICATE_INTERNAL;
		Node *local_scene = nullptr;
	};

private:
	enum ChangedState {
		UNBLOCKED,
		BLOCKED,
		BLOCKED_PENDING,
	};

	String name;
	String path_cache;
	String scene_unique_id;
	ChangedState changed_state = UNBLOCKED;
	bool local_to_scene = false;
	Node *local_scene = nullptr;

	Variant _duplicate_value(const Variant &p_value, const DuplicationRequest &p_request, uint32_t p_usage) const;
	Ref<Resource> _duplicate_deep_bind(DeepDuplicateMode p_mode) const { return duplicate_deep(p_mode); }
	void _set_path_bind(const String &p_path) { set_path(p_path); }

protected:
	static void _bind_methods();

	virtual void _on_path_changed() {}
	virtual void reset_for_local_scene() {}

	VXVIRTUAL(void, _setup_local_to_scene)
	VXVIRTUAL_CONST(RID, _get_rid)
	VXVIRTUAL(void, _reset_state)
	VXVIRTUAL_CONST(void, _set_path_cache, String)

	String _to_string() override;

public:
	virtual String get_default_extension() const { return "res"; }
	virtual Ref<Resource> _duplicate(const DuplicationRequest &p_request) const;
	virtual bool editor_can_reload_from_file() { return true; }
	// Runs the script's or extension's _reset_state.
	virtual void reset_state();
	// Copies every stored property but the path from a resource of the same
	// class, with at most one "changed" at the end. ERR_INVALID_PARAMETER for
	// null (reported) or another class (not reported).
	virtual Error copy_from(const Ref<Resource> &p_resource);
	virtual void reload_from_path();

	// Registers the resource under p_path (empty: unregisters). With
	// p_take_over another resource holding the path loses it; without, such a
	// conflict is reported and nothing changes.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	void take_over_path(const String &p_path) { set_path(p_path, true); }
	String get_path() const { return path_cache; }
	// Remembers a path without touching the cache.
	virtual void set_path_cache(const String &p_path);
	// Empty, "::" inside or "local://" first: the resource lives inside
	// another file.
	bool is_built_in() const;

	void set_name(const String &p_name);
	String get_name() const { return name; }

	// Five characters of a..y and 0..8 from the thread's generator, seeded
	// from the clock on first use.
	static String generate_scene_unique_id();
	// Seeds the thread's generator (0 leaves it to seed from the clock).
	static void set_scene_unique_id_seed(uint32_t p_seed);
	// Letters, digits and '_' only; anything else stores a generated id.
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }
	void set_id_for_path(const String &p_path, const String &p_id) {}
	String get_id_for_path(const String &p_path) const { return String(); }

	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const { return local_scene; }
	void _set_local_scene(Node *p_scene) { local_scene = p_scene; }
	virtual void setup_local_to_scene();

	void emit_changed();
	// A second plain connection of the same callable is skipped; a
	// reference-counted one connects again.
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);
	void block_changed_emission();
	void unblock_changed_emission();
	void run_change_hook() {}

	virtual RID get_rid() const;
	// Marks the resource as loaded through a translation remap (a locale
	// change reloads it).
	void set_translation_remapped(bool p_remapped);

	// Duplicates within one session per thread (joined when one runs).
	Ref<Resource> duplicate(bool p_deep = false) const;
	// Null with an index error for a mode outside the three.
	Ref<Resource> duplicate_deep(DeepDuplicateMode p_deep_subresources_mode = DEEP_DUPLICATE_INTERNAL) const;
	// Copies for one scene instance only the sub-resources marked local to
	// scene; p_remap carries the copies across calls.
	Ref<Resource> duplicate_for_local_scene(Node *p_scene, DuplicateRemapCacheT &p_remap) const;
	// Ties the resource and its local sub-resources to a scene instance
	// without copying them.
	void configure_for_local_scene(Node *p_scene, DuplicateRemapCacheT &p_remap);
	// Value duplication's entry for a resource met at a recursion depth.
	Ref<Resource> duplicate_within_variant(bool p_deep, DeepDuplicateMode p_mode, int p_recursion) const;
	// Ends the session a value duplication opened (at its depth 0).
	static void end_variant_duplication();

	Resource();
	~Resource() override;
};

VX_ANCESTOR_BIT(Resource, ANCESTOR_RESOURCE)

class ResourceCache {
	friend class Resource;

	static Mutex mutex;
	static HashMap<String, Resource *> entries;

	// Drops a dying resource's entry; call with the lock held.
	static void _drop_stale(const String &p_path, Resource *p_resource);

public:
	static void lock() { mutex.lock(); }
	static void unlock() { mutex.unlock(); }
	// The live resource under p_path as a new reference; null when none.
	static Ref<Resource> lookup(const String &p_path);
	static bool contains(const String &p_path);
	// Stale entries included.
	static int count();
	// Every live registered resource, in registration order.
	static void list_live(List<Ref<Resource>> *r_out);
	// Shutdown: reports what is still alive and forgets it (no lock).
	static void clear();
};
