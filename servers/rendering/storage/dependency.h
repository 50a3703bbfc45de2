// Dependency tracking between rendering storage resources and their users.
//
// Every storage record (mesh, multimesh, skeleton, material, light, probe,
// decal, lightmap, GI volume, particles, collider, fog volume, notifier)
// embeds one Dependency; every object drawing with such resources (a scene
// instance, a renderer's geometry cache) embeds one DependencyListener.
//
// A listener re-declares all it uses in passes: begin_pass(), declare() for
// each resource, update_end(). What was not declared again in a pass is
// dropped at update_end(). Nothing is reference counted or polled.
//
// Invariant between passes: a Dependency is in a listener's `declared` set
// exactly when the listener is a key of that Dependency's `listeners` map.
//
// Ownership: a storage must call notify_deleted() before destroying a record
// that may have listeners; a listener's owner must run a final pass that
// declares nothing before destroying it. Callbacks must not add or remove
// listeners of the Dependency that is calling them (they may only record
// what happened and queue work for later).
//
// Threads: everything runs on the thread executing the rendering commands;
// nothing locks. Costs: declare, and the lookups of update_end, are expected
// constant time per dependency; notifications are linear in listeners.
#pragma once

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"

#include <cstdint>

class DependencyListener;

// What changed in a resource, as raised by the storages.
enum DependencyChange {
	CHANGE_BOUNDS,
	CHANGE_MATERIAL,
	CHANGE_MESH,
	CHANGE_MULTIMESH_DATA,
	CHANGE_MULTIMESH_VISIBLE_COUNT,
	CHANGE_PARTICLES_SETUP,
	CHANGE_PARTICLE_INSTANCE_BUFFER,
	CHANGE_DECAL_TEXTURE,
	CHANGE_SKELETON_ALLOCATION,
	CHANGE_SKELETON_POSE,
	CHANGE_LIGHT_SETTINGS,
	CHANGE_LIGHT_SHAPE,
	CHANGE_PROBE_SETTINGS,
	CHANGE_CULL_MASK,
};

class Dependency {
	friend class DependencyListener;

	// Listener -> its pass number when it last declared this dependency.
	// Iteration follows first declaration; re-declaring keeps the position.
	HashMap<DependencyListener *, uint32_t> listeners;

public:
	// Calls every listener's on_changed (when set), in map order.
	void notify_changed(DependencyChange p_change);
	// Called by the storage's free before the record is destroyed: calls every
	// on_deleted (when set), then detaches every listener.
	void notify_deleted(const RID &p_rid);

	uint32_t get_listener_count() const { return listeners.size(); }
	// The pass number a listener last declared this dependency with; false
	// when it is not a listener.
	bool get_listener_pass(const DependencyListener *p_listener, uint32_t &r_pass) const;

	Dependency() = default;
	Dependency(const Dependency &) = delete;
	Dependency &operator=(const Dependency &) = delete;
	~Dependency();
};

class DependencyListener {
	friend class Dependency;

public:
	using ChangedCallback = void (*)(DependencyChange p_change, DependencyListener *p_listener);
	using DeletedCallback = void (*)(const RID &p_rid, DependencyListener *p_listener);

	// The object embedding this listener; callbacks reach it through here.
	void *owner = nullptr;
	ChangedCallback on_changed = nullptr;
	DeletedCallback on_deleted = nullptr;

private:
	// Grows by one per pass and wraps; compared by equality only.
	uint32_t pass = 0;
	HashSet<Dependency *> declared;

public:
	void begin_pass() { pass++; }
	void declare(Dependency *p_dependency);
	// Closes a pass: drops every dependency not declared since begin_pass().
	void update_end();

	uint32_t get_pass() const { return pass; }
	uint32_t get_declared_count() const { return declared.size(); }
	bool has_declared(Dependency *p_dependency) const { return declared.has(p_dependency); }

	DependencyListener() = default;
	DependencyListener(const DependencyListener &) = delete;
	DependencyListener &operator=(const DependencyListener &) = delete;
};
