// Physics object picking: once per physics step, the pointer events nobody
// handled are turned into point queries of the viewport's 2D physics space,
// canvas layer by canvas layer.
//
// The queries run now; what they hit reaches collision objects (their input,
// enter and exit handlers, mouse-over bookkeeping and the hit ordering) once
// the 2D and 3D physics nodes and cameras are part of the build. Until then a
// hit is skipped, and the 3D ray waits for a current camera.
#include "scene/main/viewport.h"

#include "core/input/input.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/window.h"
#include "scene/resources/world_2d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"

namespace {

constexpr int MAX_PICKING_RESULTS = 64;

// Stereo rendering has no single pointer ray; picking turns itself off.
bool stereo_rendering_active() {
	XRServer *xr = XRServer::get_singleton();
	if (!xr) {
		return false;
	}
	const Ref<XRInterface> interface = xr->get_primary_interface();
	return interface.is_valid() && interface->is_initialized() && interface->get_view_count() > 1;
}

// A motion event at the still mouse, so that objects moving under it get
// their enter and exit; it carries the engine's own device id.
Ref<InputEventMouseMotion> passive_hover_event(const Vector2 &p_position) {
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_device(InputEvent::DEVICE_ID_SYNTHETIC);
	motion->set_position(p_position);
	motion->set_global_position(p_position);
	if (const Input *input = Input::get_singleton()) {
		motion->set_alt_pressed(input->is_key_pressed(KEY_ALT));
		motion->set_shift_pressed(input->is_key_pressed(KEY_SHIFT));
		motion->set_ctrl_pressed(input->is_key_pressed(KEY_CTRL));
		motion->set_meta_pressed(input->is_key_pressed(KEY_META));
		motion->set_button_mask(MouseButtonMask(int64_t(input->get_mouse_button_mask())));
	}
	return motion;
}

// The pointer position an event carries; (0, 0) for events without one.
Vector2 pointer_position(const Ref<InputEvent> &p_event) {
	if (const InputEventMouse *mouse = Object::cast_to<InputEventMouse>(p_event.ptr())) {
		return mouse->get_position();
	}
	if (const InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr())) {
		return drag->get_position();
	}
	if (const InputEventScreenTouch *touch = Object::cast_to<InputEventScreenTouch>(p_event.ptr())) {
		return touch->get_position();
	}
	return Vector2();
}

} // namespace

void Viewport::_pick_2d(PhysicsDirectSpaceState2D *p_space, const Vector2 &p_position) {
	PhysicsDirectSpaceState2D::ShapeResult results[MAX_PICKING_RESULTS];
	for (CanvasLayer *layer : registered_canvas_layers) {
		// The null entry stands for the viewport's own canvas.
		const Transform2D xform = layer ? layer->get_final_transform() : get_canvas_transform();
		PhysicsDirectSpaceState2D::PointParameters parameters;
		parameters.position = xform.affine_inverse().xform(p_position);
		parameters.canvas_instance_id = layer ? layer->get_instance_id() : ObjectID();
		parameters.collision_mask = UINT32_MAX;
		parameters.collide_with_bodies = true;
		parameters.collide_with_areas = true;
		parameters.pickable_only = true;
		// Only collision objects take the hits, in the order the space gives
		// them; none exist yet, so every hit is skipped.
		p_space->intersect_point(parameters, results, MAX_PICKING_RESULTS);
	}
}

void Viewport::_process_picking() {
	if (!is_inside_tree() || !physics_object_picking) {
		return;
	}
	const Input *input = Input::get_singleton();
	if (Object::cast_to<Window>(this) && input && input->get_mouse_mode() == Input::MOUSE_MODE_CAPTURED) {
		return;
	}
	if (!mouse_inside || hovered_subwindow) {
		picking_events.clear();
		return;
	}
	if (use_xr && stereo_rendering_active()) {
		WARN_PRINT_ONCE("Object picking can't be used when stereo rendering, this will be turned off!");
		physics_object_picking = false;
		return;
	}

	PhysicsDirectSpaceState2D *space_2d = nullptr;
	const Ref<World2D> world_2d = find_world_2d();
	if (world_2d.is_valid() && PhysicsServer2D::get_singleton()) {
		space_2d = world_2d->get_direct_space_state();
	}

	bool has_mouse_event = false;
	for (const List<Ref<InputEvent>>::Element *e = picking_events.front(); e && !has_mouse_event; e = e->next()) {
		has_mouse_event = Object::cast_to<InputEventMouse>(e->get().ptr()) != nullptr;
	}
	if (!has_mouse_event) {
		picking_events.push_back(passive_hover_event(get_mouse_position()));
	}

	// Events pushed by handlers during this pass wait for the next one.
	List<Ref<InputEvent>> events = picking_events;
	picking_events.clear();
	while (!events.is_empty()) {
		const Ref<InputEvent> event = events.front()->get();
		events.erase(events.front());
		input_handled = false;
		if (!handle_input_locally) {
			_get_input_flag_owner()->input_handled = false;
		}
		// A handler may have taken the viewport out of the tree.
		if (space_2d && is_inside_tree()) {
			_pick_2d(space_2d, pointer_position(event));
		}
	}
}
