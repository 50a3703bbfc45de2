// NodePath: the parsed form of a path through the scene tree and into a
// node's properties, such as /root/Level/Player:position:x. It holds the node
// names (the part before the first ':'), the subnames (each after a ':') and
// whether the path starts at the root, all as interned names, so that equality
// compares names by identity and never text.
//
// Storage: one shared, reference-counted block per distinct parse; the empty
// path holds none. Copies share the block (one atomic increment). The two
// mutators (simplify, prepend_period) first give this value a private block.
// The block is freed by the last value that lets go of it.
//
// Threads: values may be copied and read from any thread. The joined-name and
// hash caches are filled lazily by reading operations; the fills are guarded
// per block (a spin lock taken only on a first fill, then an acquire load), so
// concurrent first reads of one shared block are safe and agree.
//
// Costs: parsing interns every name; copying is O(1); equality compares the
// blocks, then cached hashes, then names by identity; the joined texts and
// the hash are computed at most once per block until a mutator resets them.
#pragma once

#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

#include <atomic>

class NodePath {
	struct Data {
		SafeRefCount refcount;
		Vector<StringName> path;
		Vector<StringName> subpath;
		StringName concatenated_path;
		StringName concatenated_subpath;
		bool absolute = false;
		std::atomic<bool> hash_cache_valid { false };
		std::atomic<uint32_t> hash_cache { 0 };
		// The joined-name caches are ready to read (acquire) once set.
		std::atomic<bool> concatenated_path_valid { false };
		std::atomic<bool> concatenated_subpath_valid { false };
		// Serialises the first fills of the two joined-name caches.
		SpinLock cache_lock;
	};

	Data *data = nullptr;

	void _update_data();
	void _reset_caches();

public:
	_FORCE_INLINE_ bool is_empty() const { return data == nullptr; }
	bool is_absolute() const { return data && data->absolute; }

	int get_name_count() const { return data ? int(data->path.size()) : 0; }
	// Reports (and gives the empty name) on the empty path or a bad index.
	StringName get_name(int p_idx) const;
	int get_subname_count() const { return data ? int(data->subpath.size()) : 0; }
	StringName get_subname(int p_idx) const;
	int get_total_name_count() const { return get_name_count() + get_subname_count(); }
	Vector<StringName> get_names() const { return data ? data->path : Vector<StringName>(); }
	Vector<StringName> get_subnames() const { return data ? data->subpath : Vector<StringName>(); }

	// The names joined with "/" (no leading "/"); reports on the empty path.
	StringName get_concatenated_names() const;
	// The subnames joined with ":"; reports on the empty path.
	StringName get_concatenated_subnames() const;

	// 0 for the empty path; relative paths hash to the complement of the
	// absolute path with the same names.
	uint32_t hash() const;

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }

	// Names followed by subnames, [p_begin, p_end); negative values count from
	// the end. Absolute only when this path is and p_begin selects the start.
	NodePath slice(int p_begin, int p_end = 2147483647) const;
	// All names joined into the first subname: /root/a:b gives :root/a:b.
	NodePath get_as_property_path() const;
	// Both paths must be absolute (reported, empty result otherwise); the
	// result takes the target's subnames and is never absolute.
	NodePath rel_path_to(const NodePath &p_np) const;

	// Removes "." names and "name/.." pairs; leading ".." names and a last
	// remaining name stay. Flag and subnames are untouched.
	void simplify();
	NodePath simplified() const;
	// Puts "." in front of the names unless the first already is ".".
	void prepend_period();

	void unref();

	NodePath() = default;
	NodePath(const String &p_path);
	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path);
	NodePath &operator=(const NodePath &p_path);
	~NodePath() { unref(); }
};
