// Visibility notifiers and per-instance shader parameters of canvas items,
// with the queue of pending uniform block rebuilds.
#include "servers/rendering/renderer_canvas_cull.h"

#include "core/variant/variant_glue.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/utilities.h"

namespace {

uint64_t current_frame_number() {
	return RSG::rasterizer != nullptr ? RSG::rasterizer->get_frame_serial() : 0;
}

// Runs a notifier callable: on the main thread's queue when rendering has its
// own thread, at once otherwise (the result is dropped).
void run_notifier_callable(const Callable &p_callable) {
	if (!p_callable.is_valid()) {
		return;
	}
	if (RSG::threaded) {
		p_callable.call_deferred();
	} else {
		p_callable.call();
	}
}

} // namespace

// ---------------------------------------------------------------------------
// Visibility notifiers

void RendererCanvasCull::canvas_item_set_visibility_notifier(RID p_item, bool p_enable, const Rect2 &p_area, const Callable &p_enter_callable, const Callable &p_exit_callable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (!p_enable) {
		_release_notifier(canvas_item);
		return;
	}
	if (canvas_item->visibility_notifier == nullptr) {
		canvas_item->visibility_notifier = notifier_pool.alloc();
	}
	// An item already on screen keeps its state: no second enter, no exit.
	canvas_item->visibility_notifier->area = p_area;
	canvas_item->visibility_notifier->enter_callable = p_enter_callable;
	canvas_item->visibility_notifier->exit_callable = p_exit_callable;
}

void RendererCanvasCull::_release_notifier(Item *p_item) {
	Item::VisibilityNotifierData *notifier = p_item->visibility_notifier;
	if (notifier == nullptr) {
		return;
	}
	if (notifier->visible_element.in_list()) {
		visible_notifier_list.remove(&notifier->visible_element);
	}
	notifier_pool.free(notifier);
	p_item->visibility_notifier = nullptr;
}

void RendererCanvasCull::update_visibility_notifiers() {
	const uint64_t frame = current_frame_number();
	SelfList<Item::VisibilityNotifierData> *element = visible_notifier_list.first();
	while (element != nullptr) {
		SelfList<Item::VisibilityNotifierData> *next = element->next();
		Item::VisibilityNotifierData *notifier = element->self();
		if (notifier->just_visible) {
			notifier->just_visible = false;
			run_notifier_callable(notifier->enter_callable);
		} else if (notifier->visible_frame != frame) {
			visible_notifier_list.remove(element);
			run_notifier_callable(notifier->exit_callable);
		}
		element = next;
	}
}

// ---------------------------------------------------------------------------
// Rebuild queue

void RendererCanvasCull::_item_queue_update(Item *p_item, bool p_update_dependencies) {
	if (p_update_dependencies) {
		p_item->uniforms_dirty = true;
	}
	if (!p_item->uniforms_update_element.in_list()) {
		item_update_list.add(&p_item->uniforms_update_element);
	}
}

void RendererCanvasCull::_update_dirty_item(Item *p_item) {
	if (p_item->uniforms_dirty) {
		// The effective material: the item's own, or that of the first
		// ancestor item that does not use its parent's material.
		RID material = p_item->material;
		const Item *current = p_item;
		while (current->use_parent_material && current->parent.is_valid()) {
			const Item *parent = canvas_item_owner.get_or_null(current->parent);
			if (parent == nullptr) {
				break;
			}
			material = parent->material;
			current = parent;
		}

		p_item->dependency_tracker.begin_pass();
		p_item->instance_uniforms.materials_begin();
		if (material.is_valid()) {
			p_item->instance_uniforms.materials_append(material);
			if (RSG::utilities != nullptr) {
				RSG::utilities->declare_base_dependency(material, &p_item->dependency_tracker);
			}
		}
		if (p_item->instance_uniforms.materials_finish(p_item->self_rid)) {
			p_item->instance_uniform_location = p_item->instance_uniforms.get_location();
		}
		p_item->dependency_tracker.update_end();
	}
	item_update_list.remove(&p_item->uniforms_update_element);
	p_item->uniforms_dirty = false;
}

void RendererCanvasCull::update_dirty_items() {
	while (item_update_list.first() != nullptr) {
		_update_dirty_item(item_update_list.first()->self());
	}
	if (RSG::utilities != nullptr) {
		RSG::utilities->flush_dirty_resources();
	}
}

void RendererCanvasCull::_dependency_changed(DependencyChange p_change, DependencyListener *p_listener) {
	if (p_change != CHANGE_MATERIAL || canvas_cull_singleton == nullptr) {
		return;
	}
	canvas_cull_singleton->_item_queue_update(static_cast<Item *>(p_listener->owner), true);
}

void RendererCanvasCull::_dependency_deleted(const RID &p_rid, DependencyListener *p_listener) {
	Item *item = static_cast<Item *>(p_listener->owner);
	if (canvas_cull_singleton == nullptr) {
		return;
	}
	if (p_rid == item->material) {
		canvas_cull_singleton->canvas_item_set_material(item->self_rid, RID());
	}
	canvas_cull_singleton->_item_queue_update(item, true);
}

// ---------------------------------------------------------------------------
// Per-instance shader parameters

void RendererCanvasCull::canvas_item_set_instance_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) {
	Item *item = canvas_item_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(item);
	item->instance_uniforms.set(item->self_rid, p_parameter, p_value);
}

Variant RendererCanvasCull::canvas_item_get_instance_shader_parameter(RID p_instance, const StringName &p_parameter) {
	Item *item = canvas_item_owner.get_or_null(p_instance);
	ERR_FAIL_NULL_V(item, Variant());
	return item->instance_uniforms.get(p_parameter);
}

Variant RendererCanvasCull::canvas_item_get_instance_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) {
	Item *item = canvas_item_owner.get_or_null(p_instance);
	ERR_FAIL_NULL_V(item, Variant());
	return item->instance_uniforms.get_default_value(p_parameter);
}

void RendererCanvasCull::canvas_item_get_instance_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) {
	ERR_FAIL_NULL(p_parameters);
	Item *item = canvas_item_owner.get_or_null(p_instance);
	ERR_FAIL_NULL(item);
	update_dirty_items();
	item->instance_uniforms.get_property_list(p_parameters);
}
