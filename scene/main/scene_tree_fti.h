// SceneTreeFTI: the scene tree's fixed-timestep interpolation bookkeeping.
// With physics interpolation on, nodes moved at the physics rate are drawn
// at a transform between their last two ticks; this keeps the switch, the
// tick/frame bracketing and the traversal of the tree that computes those
// transforms once per frame update.
//
// What moves is reported by 3D nodes and handled by their hooks; until 3D
// nodes are part of the build no node is ever listed, so a frame update only
// walks the tree (reference traversal) or nothing (optimised traversal).
//
// Threads: every operation holds the recursive mutex for its whole run.
// Owned inline by SceneTree; the root passed in is not owned.
#pragma once

#include "core/os/mutex.h"

#include <cstdint>

class Node;

class SceneTreeFTI {
public:
	enum TraversalMode {
		TRAVERSAL_DEFAULT,
		TRAVERSAL_LEGACY,
		TRAVERSAL_DEBUG,
	};

	// Reads (and defines) "physics/3d/physics_interpolation/scene_traversal"
	// when a settings store exists; DEFAULT otherwise.
	SceneTreeFTI();

	// Starts or stops from empty bookkeeping; no effect when unchanged.
	void set_enabled(Node *p_root, bool p_enabled);
	bool is_enabled() const { return enabled; }
	// Before every physics tick: the tick just run becomes the tick before.
	void tick_update();
	// At the start (true) and end (false) of each process step. No effect
	// while disabled or without a root.
	void frame_update(Node *p_root, bool p_frame_start);

	TraversalMode get_traversal_mode() const { return traversal_mode; }
	bool is_in_frame() const { return in_frame; }
	uint32_t get_mirror() const { return mirror; }
	// Counters of the last frame update.
	uint32_t get_nodes_traversed() const { return nodes_traversed; }
	uint32_t get_nodes_processed() const { return nodes_processed; }

private:
	void _update_subtree(Node *p_node, bool p_active);

	uint32_t mirror = 0;
	bool enabled = false;
	bool in_frame = false;
	bool frame_start = true;
	mutable Mutex mutex;
	TraversalMode traversal_mode = TRAVERSAL_DEFAULT;
	bool use_optimized_traversal = true;
	bool log_moved_nodes = false;
	uint32_t nodes_traversed = 0;
	uint32_t nodes_processed = 0;
};
