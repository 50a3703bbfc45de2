// A viewport's temporary camera of its own, for looking at a running scene
// through a camera the game did not place (the remote scene debugger switches
// both kinds of the root viewport at once).
//
// One state per viewport and camera kind. While the override is on, the
// override camera is the viewport's current camera of that kind; the state
// keeps ids only (of the camera current before and of the override camera),
// so a camera freed in the meantime is never touched. Enabling or disabling twice changes
// nothing. Main thread only: the viewport checks the caller before it gets
// here.
#pragma once

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

enum class CameraOverrideKind {
	KIND_2D,
	KIND_3D,
};

// TViewport is the viewport node (add_child with internal placement);
// TCamera the camera class of the kind (make_current, clear_current,
// queue_free, set_name).
template <typename TViewport, typename TCamera, CameraOverrideKind KIND>
class CameraOverrideState {
	bool enabled = false;
	ObjectID previous_camera;
	// Kept so that only the camera made here is ever freed.
	ObjectID override_id;

public:
	bool is_enabled() const { return enabled; }

	void remember(TCamera *p_camera) {
		previous_camera = p_camera ? p_camera->get_instance_id() : ObjectID();
	}

	// The camera that was current before, while it still exists and still is
	// a camera of this kind.
	TCamera *get_previous_camera() const {
		if (previous_camera.is_null()) {
			return nullptr;
		}
		return Object::cast_to<TCamera>(ObjectDB::get_instance(previous_camera));
	}

	void enable(TViewport *p_viewport, TCamera *p_current) {
		if (enabled) {
			return;
		}
		TCamera *camera = memnew(TCamera);
		camera->set_name("Override" + String(TCamera::get_class_static()));
		p_viewport->add_child(camera, false, TViewport::INTERNAL_MODE_BACK);
		camera->make_current();
		override_id = camera->get_instance_id();
		remember(p_current);
		enabled = true;
	}

	// Gives the view back to the camera that was current before or, when that
	// one is gone, lets the override camera give it up; the override camera is
	// freed at the end of the frame. A camera the game made current while the
	// override was on (p_current is then not the override camera) keeps the
	// view and is left alone.
	void disable(TCamera *p_current) {
		if (!enabled) {
			return;
		}
		enabled = false;
		TCamera *override_camera = Object::cast_to<TCamera>(ObjectDB::get_instance(override_id));
		if (TCamera *previous = get_previous_camera()) {
			if (p_current == override_camera) {
				previous->make_current();
			}
		} else if (override_camera && p_current == override_camera) {
			if constexpr (KIND == CameraOverrideKind::KIND_3D) {
				override_camera->clear_current(true);
			} else {
				override_camera->clear_current();
			}
		}
		if (override_camera) {
			override_camera->queue_free();
		}
		previous_camera = ObjectID();
		override_id = ObjectID();
	}
};
