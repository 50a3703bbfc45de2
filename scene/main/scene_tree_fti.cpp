#include "scene/main/scene_tree_fti.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node.h"

namespace {

constexpr const char *TRAVERSAL_SETTING = "physics/3d/physics_interpolation/scene_traversal";
constexpr const char *TRAVERSAL_NAMES[] = { "DEFAULT", "Legacy", "Debug" };
// Debug mode logs the moved nodes and prints timings on frames whose count
// these divide; both are odd, so the two traversals take turns being logged.
constexpr uint32_t LOG_MOVED_EVERY = 897;
constexpr uint32_t TIMING_EVERY = 479;

} // namespace

SceneTreeFTI::SceneTreeFTI() {
	if (!ProjectSettings::get_singleton()) {
		return;
	}
	const String mode = _GLOBAL_DEF(PropertyInfo(Variant::STRING, TRAVERSAL_SETTING, PROPERTY_HINT_ENUM, "DEFAULT,Legacy,Debug"), "DEFAULT");
	if (mode == "Legacy") {
		traversal_mode = TRAVERSAL_LEGACY;
	} else if (mode == "Debug") {
		traversal_mode = TRAVERSAL_DEBUG;
	}
	print_verbose(String("SceneTreeFTI: traversal method ") + TRAVERSAL_NAMES[traversal_mode]);
}

void SceneTreeFTI::set_enabled(Node *p_root, bool p_enabled) {
	MutexLock lock(mutex);
	if (enabled == p_enabled) {
		return;
	}
	// Per-node interpolation state starts afresh with the 3D nodes that
	// keep it; the tree's own bookkeeping starts empty.
	mirror = 0;
	in_frame = false;
	frame_start = true;
	log_moved_nodes = false;
	enabled = p_enabled;
}

void SceneTreeFTI::tick_update() {
	MutexLock lock(mutex);
	if (!enabled) {
		return;
	}
	// The nodes that moved in the tick before are pumped here once 3D nodes
	// report their moves; the lists then swap roles.
	mirror = 1 - mirror;
}

void SceneTreeFTI::frame_update(Node *p_root, bool p_frame_start) {
	MutexLock lock(mutex);
	if (!enabled || !p_root) {
		return;
	}
	frame_start = p_frame_start;
	in_frame = true;

	const Engine *engine = Engine::get_singleton();
	const uint32_t frames = engine ? uint32_t(engine->get_frames_drawn()) : 0;
	nodes_traversed = 0;
	nodes_processed = 0;
	bool timing = false;
	uint64_t start_usec = 0;
	switch (traversal_mode) {
		case TRAVERSAL_LEGACY:
			use_optimized_traversal = false;
			break;
		case TRAVERSAL_DEBUG:
			start_usec = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
			if (frame_start && frames % LOG_MOVED_EVERY == 0) {
				log_moved_nodes = true;
			}
			use_optimized_traversal = (frames & 1) != 0;
			timing = frames % TIMING_EVERY == 0;
			break;
		default:
			use_optimized_traversal = true;
			break;
	}

	if (use_optimized_traversal) {
		// Only the nodes that moved are walked, shallowest first; 3D nodes
		// put themselves on those lists, so today none are listed.
		if (traversal_mode == TRAVERSAL_DEBUG && !frame_start && log_moved_nodes) {
			print_line("0 nodes moved during frame.");
		}
	} else {
		_update_subtree(p_root, false);
	}

	if (timing) {
		const uint64_t took = (OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0) - start_usec;
		print_line(vformat("FTI %s nodes traversed : %d, processed : %d, took %d usec %s", use_optimized_traversal ? "optimized" : "reference", nodes_traversed, nodes_processed, took, frame_start ? "(start)" : "(end)"));
	}
	if (!frame_start) {
		log_moved_nodes = false;
		in_frame = false;
	}
}

void SceneTreeFTI::_update_subtree(Node *p_node, bool p_active) {
	nodes_traversed++;
	// 3D nodes get their interpolated transform here and pass it to their
	// children; every other node is passed through.
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_update_subtree(p_node->get_child(i, true), p_active);
	}
}
