#include "scene/main/canvas_item.h"

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/node_guards_internal.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/world_2d.h"

thread_local CanvasItem *CanvasItem::current_item_drawn = nullptr;

CanvasItem::CanvasItem() :
		transform_change_entry(this) {
	_add_ancestry(ANCESTOR_CANVAS_ITEM);
	redraw_callable = callable_mp(this, &CanvasItem::_redraw_callback);
	canvas_item = RenderingServer::get_singleton() ? RenderingServer::get_singleton()->canvas_item_create() : RID();
}

CanvasItem::~CanvasItem() {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	rs->free(canvas_item);
}

// --- Tree attachment ------------------------------------------------------

CanvasItem *CanvasItem::get_parent_item() const {
	NODE_READ_GUARD("get_parent_item", nullptr);
	if (top_level) {
		return nullptr;
	}
	return Object::cast_to<CanvasItem>(get_parent());
}

CanvasItem *CanvasItem::get_top_level() const {
	NODE_READ_GUARD("get_top_level", nullptr);
	CanvasItem *ci = const_cast<CanvasItem *>(this);
	while (!ci->top_level) {
		CanvasItem *parent = Object::cast_to<CanvasItem>(ci->get_parent());
		if (!parent) {
			break;
		}
		ci = parent;
	}
	return ci;
}

CanvasLayer *CanvasItem::get_canvas_layer_node() const {
	NODE_READ_GUARD("get_canvas_layer_node", nullptr);
	return canvas_layer_node;
}

void CanvasItem::_enter_tree() {
	NODE_MAIN_GUARD("_notification", );
	ERR_FAIL_COND(!is_inside_tree());
	Node *parent = get_parent();
	if (CanvasItem *parent_item = Object::cast_to<CanvasItem>(parent)) {
		parent_visible = parent_item->is_visible_in_tree();
		index_in_parent = int32_t(parent_item->child_items.size());
		parent_item->child_items.push_back(this);
	} else if (parent) {
		if (index_in_parent != -1) {
			index_in_parent = -1;
			ERR_PRINT("CanvasItem ENTER_TREE detected without EXIT_TREE, recovering.");
		}
		Viewport *viewport = nullptr;
		for (Node *n = parent; n; n = n->get_parent()) {
			viewport = Object::cast_to<Viewport>(n);
			if (viewport) {
				break;
			}
		}
		if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(parent)) {
			parent_visible = layer->is_visible();
			visibility_window = nullptr;
		} else if (!viewport) {
			ERR_FAIL_NULL(viewport);
		} else if (Window *window = Object::cast_to<Window>(viewport)) {
			visibility_window = window;
			window->connect(SCENE_SNAME("visibility_changed"), callable_mp(this, &CanvasItem::_window_visibility_changed));
			parent_visible = window->is_visible();
		} else {
			visibility_window = nullptr;
			parent_visible = true;
		}
	}
	_set_global_transform_dirty();
	_attach_to_canvas();
	RenderingServer::get_singleton()->canvas_item_set_visible(canvas_item, is_visible_in_tree());
	if (is_visible_in_tree()) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
	}
	_texture_filter_changed(false);
	_texture_repeat_changed(false);
	if (!block_transform_notify && !transform_change_entry.in_list()) {
		get_tree()->_add_transform_changed_node(&transform_change_entry);
	}
	if (Viewport *viewport = get_viewport()) {
		get_parent()->connect(SCENE_SNAME("child_order_changed"), callable_mp(viewport, &Viewport::canvas_parent_mark_dirty).bind(get_parent()), CONNECT_REFERENCE_COUNTED);
	}
	if (is_physics_interpolated_and_enabled()) {
		notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

void CanvasItem::_exit_tree() {
	NODE_MAIN_GUARD("_notification", );
	if (transform_change_entry.in_list()) {
		get_tree()->_remove_transform_changed_node(&transform_change_entry);
	}
	_detach_from_canvas();
	if (CanvasItem *parent_item = Object::cast_to<CanvasItem>(get_parent())) {
		if (index_in_parent == -1) {
			ERR_PRINT("CanvasItem index_in_parent unset at EXIT_TREE.");
		} else {
			ERR_FAIL_UNSIGNED_INDEX(uint32_t(index_in_parent), parent_item->child_items.size());
			const uint32_t last = parent_item->child_items.size() - 1;
			CanvasItem *moved = parent_item->child_items[last];
			parent_item->child_items[uint32_t(index_in_parent)] = moved;
			moved->index_in_parent = index_in_parent;
			parent_item->child_items.resize(last);
		}
	}
	index_in_parent = -1;
	if (visibility_window) {
		visibility_window->disconnect(SCENE_SNAME("visibility_changed"), callable_mp(this, &CanvasItem::_window_visibility_changed));
		visibility_window = nullptr;
	}
	_set_global_transform_dirty();
	parent_visible = false;
	if (Viewport *viewport = get_viewport()) {
		Node *parent = get_parent();
		Callable mark = callable_mp(viewport, &Viewport::canvas_parent_mark_dirty).bind(parent);
		if (parent->is_connected(SCENE_SNAME("child_order_changed"), mark)) {
			parent->disconnect(SCENE_SNAME("child_order_changed"), mark);
		}
	}
}

void CanvasItem::_attach_to_canvas() {
	RenderingServer *rs = RenderingServer::get_singleton();
	Viewport *viewport = get_viewport();
	if (get_parent() && viewport) {
		viewport->canvas_parent_mark_dirty(get_parent());
	}
	if (CanvasItem *parent_item = get_parent_item()) {
		canvas_layer_node = parent_item->canvas_layer_node;
		rs->canvas_item_set_parent(canvas_item, parent_item->canvas_item);
		rs->canvas_item_set_visibility_layer(canvas_item, visibility_layer);
	} else {
		// The first canvas layer above, up to the viewport; without one the
		// item draws in the viewport's world canvas.
		canvas_layer_node = nullptr;
		for (Node *n = get_parent(); n && !Object::cast_to<Viewport>(n); n = n->get_parent()) {
			if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(n)) {
				canvas_layer_node = layer;
				break;
			}
		}
		RID canvas;
		if (canvas_layer_node) {
			canvas = canvas_layer_node->get_canvas();
		} else if (viewport) {
			Ref<World2D> world = viewport->find_world_2d();
			if (world.is_valid()) {
				canvas = world->get_canvas();
			}
		}
		rs->canvas_item_set_parent(canvas_item, canvas);
		rs->canvas_item_set_visibility_layer(canvas_item, visibility_layer);
		root_canvas_group = StringName("_root_canvas" + itos(int64_t(canvas.get_id())));
		add_to_group(root_canvas_group);
		if (canvas_layer_node) {
			canvas_layer_node->reset_canvas_sort_index();
		} else if (viewport) {
			viewport->gui_reset_canvas_sort_index();
		}
	}
	queue_redraw();
	notification(NOTIFICATION_ENTER_CANVAS);
}

void CanvasItem::_detach_from_canvas() {
	notification(NOTIFICATION_EXIT_CANVAS, true);
	RenderingServer::get_singleton()->canvas_item_set_parent(canvas_item, RID());
	canvas_layer_node = nullptr;
	if (!root_canvas_group.is_empty()) {
		remove_from_group(root_canvas_group);
		root_canvas_group = StringName();
	}
}

void CanvasItem::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			_enter_tree();
			break;
		case NOTIFICATION_EXIT_TREE:
			_exit_tree();
			break;
		case NOTIFICATION_PARENTED:
			NODE_MAIN_GUARD("_notification", );
			_notify_transform_changed();
			break;
		case NOTIFICATION_WORLD_2D_CHANGED:
			NODE_MAIN_GUARD("_notification", );
			_detach_from_canvas();
			_attach_to_canvas();
			break;
		case NOTIFICATION_VISIBILITY_CHANGED:
			NODE_MAIN_GUARD("_notification", );
			emit_signal(SCENE_SNAME("visibility_changed"));
			break;
		case NOTIFICATION_ACCESSIBILITY_UPDATE: {
			// The item's own switch, not its visibility in the tree.
			const RID ae = get_accessibility_element();
			ERR_FAIL_COND(!ae.is_valid());
			DisplayServer::get_singleton()->accessibility_update_set_flag(ae, DisplayServer::FLAG_HIDDEN, !visible);
		} break;
		case NOTIFICATION_RESET_PHYSICS_INTERPOLATION:
			if (is_visible_in_tree() && is_physics_interpolated_and_enabled()) {
				RenderingServer::get_singleton()->canvas_item_reset_physics_interpolation(canvas_item);
			}
			break;
		default:
			break;
	}
}

// --- Visibility -------------------------------------------------------------

void CanvasItem::set_visible(bool p_visible) {
	NODE_MAIN_GUARD("set_visible", );
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	if (!parent_visible) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		return;
	}
	_apply_visibility(p_visible);
}

void CanvasItem::show() {
	NODE_MAIN_GUARD("show", );
	set_visible(true);
}

void CanvasItem::hide() {
	NODE_MAIN_GUARD("hide", );
	set_visible(false);
}

bool CanvasItem::is_visible() const {
	NODE_READ_GUARD("is_visible", false);
	return visible;
}

bool CanvasItem::is_visible_in_tree() const {
	NODE_READ_GUARD("is_visible_in_tree", false);
	return visible && parent_visible;
}

void CanvasItem::_apply_visibility(bool p_visible) {
	RenderingServer::get_singleton()->canvas_item_set_visible(canvas_item, p_visible);
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	if (p_visible) {
		queue_redraw();
	} else {
		emit_signal(SCENE_SNAME("hidden"));
	}
	_block();
	for (int i = 0; i < get_child_count(true); i++) {
		CanvasItem *child = Object::cast_to<CanvasItem>(get_child(i, true));
		if (!child) {
			continue;
		}
		child->parent_visible = p_visible;
		if (child->visible) {
			child->_apply_visibility(p_visible);
		}
	}
	_unblock();
}

void CanvasItem::_parent_visibility_changed(bool p_visible) {
	parent_visible = p_visible;
	if (visible) {
		_apply_visibility(p_visible);
	}
}

void CanvasItem::_window_visibility_changed() {
	_parent_visibility_changed(visibility_window->is_visible());
}

void CanvasItem::_top_level_status_changed() {
	for (int i = 0; i < get_child_count(true); i++) {
		if (CanvasItem *child = Object::cast_to<CanvasItem>(get_child(i, true))) {
			child->_ancestor_top_level_status_changed();
		}
	}
}

void CanvasItem::set_as_top_level(bool p_top_level) {
	NODE_MAIN_GUARD("set_as_top_level", );
	if (top_level == p_top_level) {
		return;
	}
	if (!is_inside_tree()) {
		top_level = p_top_level;
		_notify_transform_changed();
		return;
	}
	_detach_from_canvas();
	top_level = p_top_level;
	_top_level_status_changed();
	_attach_to_canvas();
	_notify_transform_changed();
	reset_physics_interpolation();
}

void CanvasItem::set_draw_behind_parent(bool p_enable) {
	NODE_CALLER_GUARD("set_draw_behind_parent", );
	if (show_behind_parent == p_enable) {
		return;
	}
	show_behind_parent = p_enable;
	RenderingServer::get_singleton()->canvas_item_set_draw_behind_parent(canvas_item, p_enable);
}

bool CanvasItem::is_draw_behind_parent_enabled() const {
	NODE_READ_GUARD("is_draw_behind_parent_enabled", false);
	return show_behind_parent;
}

// --- Redraw and draw order --------------------------------------------------

void CanvasItem::queue_redraw() {
	NODE_CALLER_GUARD("queue_redraw", );
	if (!is_inside_tree() || redraw_pending) {
		return;
	}
	redraw_pending = true;
	redraw_callable.call_deferred();
}

void CanvasItem::_redraw_callback() {
	if (!is_inside_tree()) {
		redraw_pending = false;
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	if (commands_recorded) {
		rs->canvas_item_clear(canvas_item);
		commands_recorded = false;
	}
	if (is_visible_in_tree()) {
		drawing = true;
		current_item_drawn = this;
		notification(NOTIFICATION_DRAW);
		emit_signal(SCENE_SNAME("draw"));
		_vxvirtual__draw_call();
		current_item_drawn = nullptr;
		drawing = false;
		commands_recorded = true;
	}
	redraw_pending = false;
}

void CanvasItem::item_rect_changed(bool p_size_changed) {
	NODE_MAIN_GUARD("item_rect_changed", );
	if (p_size_changed) {
		queue_redraw();
	}
	emit_signal(SCENE_SNAME("item_rect_changed"));
}

void CanvasItem::move_to_front() {
	NODE_MAIN_GUARD("move_to_front", );
	if (get_parent()) {
		get_parent()->move_child(this, -1);
	}
}

void CanvasItem::update_draw_order() {
	NODE_MAIN_GUARD("update_draw_order", );
	if (!is_inside_tree()) {
		return;
	}
	if (!root_canvas_group.is_empty()) {
		get_tree()->call_group_flagsp(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, root_canvas_group, SCENE_SNAME("_top_level_raise_self"), nullptr, 0);
		return;
	}
	ERR_FAIL_NULL_MSG(get_parent_item(), "Moved child is in incorrect state (no canvas group, no canvas item parent).");
	RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item, get_index(true));
}

void CanvasItem::_top_level_raise_self() {
	if (!is_inside_tree()) {
		return;
	}
	if (canvas_layer_node) {
		RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item, canvas_layer_node->get_canvas_sort_index());
		return;
	}
	Viewport *viewport = get_viewport();
	if (!viewport) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item, viewport->gui_get_canvas_sort_index());
}

// --- Transforms -------------------------------------------------------------

void CanvasItem::_store_global_transform(const Transform2D &p_value, bool p_publish) const {
	uint8_t expected = GLOBAL_TRANSFORM_DIRTY;
	if (!global_transform_state.compare_exchange_strong(expected, GLOBAL_TRANSFORM_WRITING, std::memory_order_acquire)) {
		return;
	}
	global_transform = p_value;
	// A change marked meanwhile wins: the state stays dirty.
	expected = GLOBAL_TRANSFORM_WRITING;
	global_transform_state.compare_exchange_strong(expected, p_publish ? GLOBAL_TRANSFORM_CLEAN : GLOBAL_TRANSFORM_DIRTY, std::memory_order_release);
}

Transform2D CanvasItem::get_global_transform() const {
	NODE_READ_GUARD("get_global_transform", Transform2D());
	if (likely(global_transform_state.load(std::memory_order_acquire) == GLOBAL_TRANSFORM_CLEAN)) {
		return global_transform;
	}
	const CanvasItem *parent_item = top_level ? nullptr : Object::cast_to<CanvasItem>(get_parent());
	const Transform2D value = parent_item ? parent_item->get_global_transform() * get_transform() : get_transform();
	_store_global_transform(value, true);
	return value;
}

Transform2D CanvasItem::peek_global_transform() const {
	if (likely(global_transform_state.load(std::memory_order_acquire) == GLOBAL_TRANSFORM_CLEAN)) {
		return global_transform;
	}
	const CanvasItem *parent_item = top_level ? nullptr : Object::cast_to<CanvasItem>(get_parent());
	const Transform2D value = parent_item ? parent_item->peek_global_transform() * get_transform() : get_transform();
	_store_global_transform(value, false);
	return value;
}

void CanvasItem::_propagate_transform_dirty(CanvasItem *p_item) {
	// Only the thread that may change the item marks it; readers never set
	// DIRTY, so a load and a store suffice.
	if (p_item->global_transform_state.load(std::memory_order_relaxed) == GLOBAL_TRANSFORM_DIRTY) {
		return;
	}
	p_item->global_transform_state.store(GLOBAL_TRANSFORM_DIRTY, std::memory_order_release);
	if (p_item->notify_transform && !p_item->transform_change_entry.in_list() && !p_item->block_transform_notify && p_item->is_inside_tree()) {
		if (is_accessible_from_caller_thread()) {
			get_tree()->_add_transform_changed_node(&p_item->transform_change_entry);
		} else {
			callable_mp(p_item, &CanvasItem::_notify_transform_deferred).call_deferred();
		}
	}
	for (uint32_t i = 0; i < p_item->child_items.size(); i++) {
		if (!p_item->child_items[i]->top_level) {
			_propagate_transform_dirty(p_item->child_items[i]);
		}
	}
}

void CanvasItem::_notify_transform_changed() {
	_propagate_transform_dirty(this);
	if (is_inside_tree() && !block_transform_notify && notify_local_transform) {
		notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	}
}

void CanvasItem::_notify_transform_deferred() {
	if (is_inside_tree() && notify_transform && !transform_change_entry.in_list()) {
		get_tree()->_add_transform_changed_node(&transform_change_entry);
	}
}

void CanvasItem::force_update_transform() {
	NODE_CALLER_GUARD("force_update_transform", );
	ERR_FAIL_COND(!is_inside_tree());
	if (!transform_change_entry.in_list()) {
		return;
	}
	get_tree()->_remove_transform_changed_node(&transform_change_entry);
	notification(NOTIFICATION_TRANSFORM_CHANGED);
}

void CanvasItem::set_notify_transform(bool p_enable) {
	NODE_CALLER_GUARD("set_notify_transform", );
	if (notify_transform == p_enable) {
		return;
	}
	notify_transform = p_enable;
	if (p_enable && is_inside_tree()) {
		(void)get_global_transform();
	}
}

bool CanvasItem::is_transform_notification_enabled() const {
	NODE_READ_GUARD("is_transform_notification_enabled", false);
	return notify_transform;
}

void CanvasItem::set_notify_local_transform(bool p_enable) {
	NODE_CALLER_GUARD("set_notify_local_transform", );
	notify_local_transform = p_enable;
}

bool CanvasItem::is_local_transform_notification_enabled() const {
	NODE_READ_GUARD("is_local_transform_notification_enabled", false);
	return notify_local_transform;
}

void CanvasItem::set_block_transform_notify(bool p_enable) {
	NODE_CALLER_GUARD("set_block_transform_notify", );
	block_transform_notify = p_enable;
}

bool CanvasItem::is_block_transform_notify_enabled() const {
	NODE_READ_GUARD("is_block_transform_notify_enabled", false);
	return block_transform_notify;
}

void CanvasItem::set_use_identity_transform(bool p_enable) {
	_set_use_identity_transform_flag(p_enable);
	RenderingServer *rs = RenderingServer::get_singleton();
	rs->canvas_item_set_use_identity_transform(canvas_item, p_enable);
	if (is_inside_tree()) {
		rs->canvas_item_set_transform(canvas_item, p_enable ? Transform2D() : get_transform());
	}
}

void CanvasItem::_physics_interpolation_changed() {
	RenderingServer::get_singleton()->canvas_item_set_interpolated(canvas_item, is_physics_interpolated());
}

Transform2D CanvasItem::get_global_transform_with_canvas() const {
	NODE_READ_GUARD("get_global_transform_with_canvas", Transform2D());
	if (canvas_layer_node) {
		return canvas_layer_node->get_final_transform() * get_global_transform();
	}
	if (is_inside_tree() && get_viewport()) {
		return get_viewport()->get_canvas_transform() * get_global_transform();
	}
	return get_global_transform();
}

Transform2D CanvasItem::get_screen_transform() const {
	NODE_READ_GUARD("get_screen_transform", Transform2D());
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	return get_viewport()->get_popup_base_transform() * get_global_transform_with_canvas();
}

Transform2D CanvasItem::get_canvas_transform() const {
	NODE_READ_GUARD("get_canvas_transform", Transform2D());
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	if (canvas_layer_node) {
		return canvas_layer_node->get_final_transform();
	}
	if (const CanvasItem *parent_item = Object::cast_to<CanvasItem>(get_parent())) {
		return parent_item->get_canvas_transform();
	}
	return get_viewport()->get_canvas_transform();
}

Transform2D CanvasItem::get_viewport_transform() const {
	NODE_READ_GUARD("get_viewport_transform", Transform2D());
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	return get_viewport()->get_final_transform() * (canvas_layer_node ? canvas_layer_node->get_final_transform() : get_viewport()->get_canvas_transform());
}

Rect2 CanvasItem::get_viewport_rect() const {
	NODE_READ_GUARD("get_viewport_rect", Rect2());
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2());
	return get_viewport()->get_visible_rect();
}

RID CanvasItem::get_canvas() const {
	NODE_READ_GUARD("get_canvas", RID());
	ERR_FAIL_COND_V(!is_inside_tree(), RID());
	if (canvas_layer_node) {
		return canvas_layer_node->get_canvas();
	}
	Ref<World2D> world = get_viewport()->find_world_2d();
	return world.is_valid() ? world->get_canvas() : RID();
}

Ref<World2D> CanvasItem::get_world_2d() const {
	NODE_READ_GUARD("get_world_2d", Ref<World2D>());
	ERR_FAIL_COND_V(!is_inside_tree(), Ref<World2D>());
	const CanvasItem *top = get_top_level();
	return top->get_viewport() ? top->get_viewport()->find_world_2d() : Ref<World2D>();
}

RID CanvasItem::get_viewport_rid() const {
	NODE_READ_GUARD("get_viewport_rid", RID());
	ERR_FAIL_COND_V(!is_inside_tree(), RID());
	return get_viewport()->get_viewport_rid();
}

int CanvasItem::get_canvas_layer() const {
	NODE_READ_GUARD("get_canvas_layer", 0);
	return canvas_layer_node ? canvas_layer_node->get_layer() : 0;
}

ObjectID CanvasItem::get_canvas_layer_instance_id() const {
	NODE_READ_GUARD("get_canvas_layer_instance_id", ObjectID());
	return canvas_layer_node ? canvas_layer_node->get_instance_id() : ObjectID();
}

Vector2 CanvasItem::get_global_mouse_position() const {
	NODE_READ_GUARD("get_global_mouse_position", Vector2());
	ERR_FAIL_NULL_V(get_viewport(), Vector2());
	return get_canvas_transform().affine_inverse().xform(get_viewport()->get_mouse_position());
}

Vector2 CanvasItem::get_local_mouse_position() const {
	NODE_READ_GUARD("get_local_mouse_position", Vector2());
	ERR_FAIL_NULL_V(get_viewport(), Vector2());
	return get_global_transform().affine_inverse().xform(get_global_mouse_position());
}

Vector2 CanvasItem::make_canvas_position_local(const Vector2 &p_point) const {
	NODE_READ_GUARD("make_canvas_position_local", Vector2());
	ERR_FAIL_COND_V(!is_inside_tree(), p_point);
	return (get_canvas_transform() * get_global_transform()).affine_inverse().xform(p_point);
}

Ref<InputEvent> CanvasItem::make_input_local(const Ref<InputEvent> &p_event) const {
	NODE_READ_GUARD("make_input_local", Ref<InputEvent>());
	ERR_FAIL_COND_V_MSG(p_event.is_null(), Ref<InputEvent>(), "Required object \"rp_event\" is null.");
	ERR_FAIL_COND_V(!is_inside_tree(), p_event);
	return p_event->xformed_by((get_canvas_transform() * get_global_transform()).affine_inverse());
}

bool CanvasItem::_selection_hit_test(const Vector2 &p_point, double p_tolerance) const {
	if (_has_selection_rect()) {
		return _get_selection_rect().has_point(p_point);
	}
	return p_tolerance > p_point.length();
}
