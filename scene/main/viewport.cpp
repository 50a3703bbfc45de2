#include "scene/main/viewport.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/window.h"
#include "scene/main/node_guards.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/world_2d.h"
#include "servers/audio/audio_server.h"
#include "servers/physics_2d/physics_server_2d.h"

// --- Construction ---------------------------------------------------------

Viewport::Viewport() {
	world_2d = Ref<World2D>(memnew(World2D));
	world_2d->add_viewport(this);

	RenderingServer *rs = RenderingServer::get_singleton();
	viewport_rid = rs->viewport_create();
	render_target_texture = rs->viewport_get_texture(viewport_rid);

	own_texture = Ref<ViewportTexture>(memnew(ViewportTexture));
	own_texture->viewport = this;
	bound_textures.insert(own_texture.ptr());

	registered_canvas_layers.insert(nullptr);

	set_positional_shadow_atlas_size(positional_shadow_atlas_size);
	set_positional_shadow_atlas_quadrant_subdiv(0, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	set_positional_shadow_atlas_quadrant_subdiv(1, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	set_positional_shadow_atlas_quadrant_subdiv(2, SHADOW_ATLAS_QUADRANT_SUBDIV_16);
	set_positional_shadow_atlas_quadrant_subdiv(3, SHADOW_ATLAS_QUADRANT_SUBDIV_64);
	set_mesh_lod_threshold(mesh_lod_threshold);

	const String id = itos(int64_t(uint64_t(get_instance_id())));
	vp_input_group = "_vp_input" + id;
	vp_shortcut_input_group = "_vp_shortcut_input" + id;
	vp_unhandled_input_group = "_vp_unhandled_input" + id;
	vp_unhandled_key_input_group = "_vp_unhandled_key_input" + id;

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		tooltip_delay_sec = settings->get_setting_with_override("gui/timers/tooltip_delay_sec");
		set_scaling_3d_mode(Scaling3DMode(int(settings->get_setting_with_override("rendering/scaling_3d/mode"))));
		set_scaling_3d_scale(settings->get_setting_with_override("rendering/scaling_3d/scale"));
		set_fsr_sharpness(settings->get_setting_with_override("rendering/scaling_3d/fsr_sharpness"));
		set_texture_mipmap_bias(settings->get_setting_with_override("rendering/textures/default_filters/texture_mipmap_bias"));
		set_anisotropic_filtering_level(AnisotropicFiltering(int(settings->get_setting_with_override("rendering/textures/default_filters/anisotropic_filtering_level"))));
	}

	set_sdf_oversize(sdf_oversize);
	set_physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_ON);
	if (settings) {
		settings->connect("settings_changed", callable_mp(this, &Viewport::_on_settings_changed));
	}
}

Viewport::~Viewport() {
	for (ViewportTexture *texture : bound_textures) {
		texture->viewport = nullptr;
	}
	if (world_2d.is_valid()) {
		world_2d->remove_viewport(this);
	}
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer::get_singleton()->free(viewport_rid);
}

// --- Notifications ----------------------------------------------------------

void Viewport::_notification(int p_what) {
	NODE_MAIN_THREAD_GUARD;
	RenderingServer *rs = RenderingServer::get_singleton();
	switch (p_what) {
		case NOTIFICATION_PREDELETE: {
			if (tooltip_owner) {
				tooltip_owner->_tooltip_popup_gone();
			}
		} break;
		case NOTIFICATION_ENTER_TREE: {
			_refresh_texture_paths();
			parent_viewport = get_parent() ? get_parent()->get_viewport() : nullptr;
			if (parent_viewport) {
				rs->viewport_set_parent_viewport(viewport_rid, parent_viewport->get_viewport_rid());
			}
			attached_canvas = find_world_2d()->get_canvas();
			rs->viewport_attach_canvas(viewport_rid, attached_canvas);
			rs->viewport_set_canvas_transform(viewport_rid, attached_canvas, canvas_transform);
			rs->viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask);
			_notify_audio_listeners();
			const Ref<World3D> world_3d_found = find_world_3d();
			rs->viewport_set_scenario(viewport_rid, world_3d_found.is_valid() ? world_3d_found->get_scenario() : RID());
			_notify_audio_listeners();
			add_to_group("_viewports");
			if (get_tree()->is_debugging_collisions_hint()) {
				_setup_contact_display();
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			_gui_cancel_tooltip();
			rs->viewport_set_scenario(viewport_rid, RID());
			rs->viewport_remove_canvas(viewport_rid, attached_canvas);
			if (contact_debug_item_2d.is_valid()) {
				rs->free(contact_debug_item_2d);
				contact_debug_item_2d = RID();
			}
			remove_from_group("_viewports");
			set_physics_process_internal(false);
			rs->viewport_set_active(viewport_rid, false);
			rs->viewport_set_parent_viewport(viewport_rid, RID());
		} break;
		case NOTIFICATION_PATH_RENAMED: {
			_refresh_texture_paths();
		} break;
		case NOTIFICATION_INTERNAL_PHYSICS_PROCESS: {
			if (get_tree()->is_debugging_collisions_hint() && contact_debug_item_2d.is_valid()) {
				_draw_contacts_2d();
			}
		} break;
		case NOTIFICATION_WM_WINDOW_FOCUS_OUT: {
			_gui_cancel_tooltip();
			_release_mouse_focus();
		} break;
		case NOTIFICATION_VP_MOUSE_ENTER: {
			mouse_inside = true;
		} break;
		case NOTIFICATION_VP_MOUSE_EXIT: {
			mouse_inside = false;
		} break;
	}
}

void Viewport::_notify_audio_listeners() {
	if (AudioServer *audio = AudioServer::get_singleton()) {
		audio->call_listener_changed_callbacks();
	}
}

void Viewport::_setup_contact_display() {
	RenderingServer *rs = RenderingServer::get_singleton();
	const int max_contacts = get_tree()->get_debug_max_contacts();
	if (PhysicsServer2D *ps = PhysicsServer2D::get_singleton()) {
		ps->space_set_debug_contacts(find_world_2d()->get_space(), max_contacts);
	}
	contact_debug_item_2d = rs->canvas_item_create();
	rs->canvas_item_set_parent(contact_debug_item_2d, attached_canvas);
	set_physics_process_internal(true);
}

void Viewport::_draw_contacts_2d() {
	RenderingServer *rs = RenderingServer::get_singleton();
	PhysicsServer2D *ps = PhysicsServer2D::get_singleton();
	rs->canvas_item_clear(contact_debug_item_2d);
	rs->canvas_item_set_draw_index(contact_debug_item_2d, 0xFFFFF);
	if (!ps) {
		return;
	}
	const RID space = find_world_2d()->get_space();
	const Vector<Vector2> points = ps->space_get_contacts(space);
	// A server reporting more contacts than it returned must not make us
	// read past the points.
	const int count = MIN(ps->space_get_contact_count(space), int(points.size()));
	const Color color = get_tree()->get_debug_contact_color();
	for (int i = 0; i < count; i++) {
		rs->canvas_item_add_rect(contact_debug_item_2d, Rect2(points[i] - Vector2(2, 2), Vector2(5, 5)), color, false);
	}
}

void Viewport::_refresh_texture_paths() {
	if (!is_inside_tree()) {
		return;
	}
	for (ViewportTexture *texture : bound_textures) {
		if (Node *scene = texture->get_local_scene()) {
			texture->viewport_path = scene->get_path_to(this);
		}
	}
}

// --- Transforms and sizes -------------------------------------------------

RID Viewport::get_viewport_rid() const {
	NODE_READ_THREAD_GUARD_V(RID());
	return viewport_rid;
}

Ref<ViewportTexture> Viewport::get_texture() const {
	NODE_READ_THREAD_GUARD_V(Ref<ViewportTexture>());
	return own_texture;
}

Rect2 Viewport::get_visible_rect() const {
	NODE_READ_THREAD_GUARD_V(Rect2());
	if (size_2d_override != Vector2()) {
		return Rect2(Vector2(), size_2d_override);
	}
	return Rect2(Vector2(), Vector2(size));
}

void Viewport::set_canvas_transform(const Transform2D &p_transform) {
	NODE_MAIN_THREAD_GUARD;
	canvas_transform = p_transform;
	RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport_rid, find_world_2d()->get_canvas(), canvas_transform);
}

Transform2D Viewport::get_canvas_transform() const {
	NODE_READ_THREAD_GUARD_V(Transform2D());
	return canvas_transform;
}

void Viewport::_set_global_canvas_transform_to_server() {
	RenderingServer::get_singleton()->viewport_set_global_canvas_transform(viewport_rid, stretch_transform * global_canvas_transform);
}

void Viewport::set_global_canvas_transform(const Transform2D &p_transform) {
	NODE_MAIN_THREAD_GUARD;
	global_canvas_transform = p_transform;
	_set_global_canvas_transform_to_server();
}

Transform2D Viewport::get_global_canvas_transform() const {
	NODE_READ_THREAD_GUARD_V(Transform2D());
	return global_canvas_transform;
}

Transform2D Viewport::get_final_transform() const {
	NODE_READ_THREAD_GUARD_V(Transform2D());
	return stretch_transform * global_canvas_transform;
}

Transform2D Viewport::get_screen_transform() const {
	NODE_READ_THREAD_GUARD_V(Transform2D());
	return get_screen_transform_internal(false);
}

Transform2D Viewport::get_screen_transform_internal(bool p_absolute_position) const {
	NODE_READ_THREAD_GUARD_V(Transform2D());
	return get_final_transform();
}

bool Viewport::apply_size_change(const Vector2i &p_size, const Vector2 &p_size_2d_override, bool p_allocated) {
	Transform2D stretch;
	float oversampling = 1.0f;
	const bool stretched = is_size_2d_override_stretch_enabled() && p_size_2d_override.x > 0 && p_size_2d_override.y > 0;
	Vector2 scale(1, 1);
	if (stretched) {
		scale = Vector2(real_t(p_size.x) / p_size_2d_override.x, real_t(p_size.y) / p_size_2d_override.y);
		stretch.scale(scale);
	}
	if (use_oversampling) {
		if (oversampling_override > 0) {
			oversampling = oversampling_override;
		} else if (stretched) {
			oversampling = float(MAX(scale.x, scale.y));
		}
	}
	const Vector2i new_size = p_size.max(Vector2i(2, 2));
	if (new_size == size && p_allocated == target_allocated && stretch == stretch_transform && p_size_2d_override == size_2d_override && oversampling == current_oversampling) {
		return false;
	}

	size = new_size;
	size_2d_override = p_size_2d_override;
	target_allocated = p_allocated;
	stretch_transform = stretch;
	current_oversampling = oversampling;

	RenderingServer *rs = RenderingServer::get_singleton();
	if (!use_xr) {
		if (target_allocated) {
			rs->viewport_set_size(viewport_rid, size.x, size.y);
		} else {
			rs->viewport_set_size(viewport_rid, 0, 0);
		}
	}
	_set_global_canvas_transform_to_server();
	update_configuration_warnings();
	update_canvas_items();
	for (ViewportTexture *texture : bound_textures) {
		texture->emit_changed();
	}
	emit_signal(SCENE_SNAME("size_changed"));
	// Embedded windows stay inside the visible area.
	const Rect2i visible = Rect2i(get_visible_rect());
	for (int i = 0; i < sub_windows.size(); i++) {
		Window *window = sub_windows[i].window;
		const Rect2i current(window->get_position(), window->get_size());
		const Rect2i fitted = window->fit_rect_in_parent(current, visible);
		if (fitted != current) {
			window->set_position(fitted.position);
			window->set_size(fitted.size);
		}
	}
	return true;
}

Vector2i Viewport::effective_size() const {
	return size;
}

void Viewport::update_canvas_items() {
	if (!is_inside_tree()) {
		return;
	}
	NODE_MAIN_THREAD_GUARD;
	if (is_embedding_subwindows()) {
		// At most one redraw queued per entry.
		for (int i = 0; i < sub_windows.size(); i++) {
			SubWindowEntry &entry = sub_windows.write[i];
			if (entry.window && !entry.update_pending) {
				entry.update_pending = true;
				MessageQueue::get_singleton()->push_callable(callable_mp(this, &Viewport::_sub_window_update_deferred).bind(entry.window->get_instance_id()));
			}
		}
	}
	_update_canvas_items(this);
}

// Every canvas item shown by this viewport redraws; windows outside the tree
// or shown natively draw on their own.
void Viewport::_update_canvas_items(Node *p_node) {
	if (p_node != this) {
		if (Window *window = Object::cast_to<Window>(p_node)) {
			if (!window->is_inside_tree() || !window->is_embedded()) {
				return;
			}
		}
		if (CanvasItem *item = Object::cast_to<CanvasItem>(p_node)) {
			item->queue_redraw();
		}
	}
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_update_canvas_items(p_node->get_child(i, true));
	}
}

void Viewport::canvas_parent_mark_dirty(Node *p_node) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_NULL(p_node);
	const bool first = dirty_canvas_parents.is_empty();
	dirty_canvas_parents.insert(uint64_t(p_node->get_instance_id()));
	if (first) {
		MessageQueue::get_singleton()->push_callable(callable_mp(this, &Viewport::_process_dirty_canvas_parent_orders));
	}
}

void Viewport::_process_dirty_canvas_parent_orders() {
	for (const uint64_t id : dirty_canvas_parents) {
		Node *parent = Object::cast_to<Node>(ObjectDB::get_instance(ObjectID(id)));
		if (!parent) {
			continue;
		}
		_canvas_parent_reorder(parent);
	}
	dirty_canvas_parents.clear();
}

Viewport *Viewport::get_parent_viewport() const {
	NODE_READ_THREAD_GUARD_V(nullptr);
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	return get_parent() ? get_parent()->get_viewport() : nullptr;
}

Window *Viewport::get_base_window() const {
	NODE_READ_THREAD_GUARD_V(nullptr);
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	Viewport *v = const_cast<Viewport *>(this);
	while (v && !Object::cast_to<Window>(v)) {
		v = v->get_parent_viewport();
	}
	return Object::cast_to<Window>(v);
}

void Viewport::update_mouse_cursor_state() {
	if (!is_inside_tree()) {
		return;
	}
	if (Window *base = get_base_window()) {
		base->update_mouse_cursor_state();
	}
}

void Viewport::_mouse_left_viewport() {
	if (!is_inside_tree() || input_disabled || input_disabled_override) {
		return;
	}
	_drop_hovered_sub_window();
	// The control under the mouse is dropped here once controls are part of
	// the build.
	notification(NOTIFICATION_VP_MOUSE_EXIT);
}

void Viewport::set_use_oversampling(bool p_oversampling) {
	NODE_MAIN_THREAD_GUARD;
	if (use_oversampling == p_oversampling) {
		return;
	}
	use_oversampling = p_oversampling;
	apply_size_change(effective_size(), size_2d_override, target_allocated);
}

bool Viewport::is_using_oversampling() const {
	NODE_READ_THREAD_GUARD_V(false);
	return use_oversampling;
}

void Viewport::set_oversampling_override(float p_oversampling) {
	NODE_MAIN_THREAD_GUARD;
	if (oversampling_override == p_oversampling) {
		return;
	}
	oversampling_override = p_oversampling;
	apply_size_change(effective_size(), size_2d_override, target_allocated);
}

float Viewport::get_oversampling_override() const {
	NODE_READ_THREAD_GUARD_V(0.0);
	return oversampling_override;
}

PackedStringArray Viewport::get_configuration_warnings() const {
	NODE_MAIN_THREAD_GUARD_V(PackedStringArray());
	return Node::get_configuration_warnings();
}

void Viewport::_on_settings_changed() {
	if (!focus_hidden) {
		return;
	}
	if (int(GLOBAL_GET_CACHED(int32_t, "gui/common/show_focus_state_on_pointer_event")) >= 2) {
		focus_hidden = false;
	}
}

// --- Tooltips ---------------------------------------------------------------

void Viewport::_gui_cancel_tooltip() {
}

void Viewport::_tooltip_popup_gone() {
}

void Viewport::_canvas_parent_reorder(Node *p_parent) {
	for (int i = 0; i < p_parent->get_child_count(true); i++) {
		Node *child = p_parent->get_child(i, true);
		if (CanvasItem *item = Object::cast_to<CanvasItem>(child)) {
			item->update_draw_order();
		} else if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(child)) {
			layer->update_draw_order();
		}
	}
}

