#include "servers/rendering/renderer_canvas_render.h"

#include "core/error_reporting/error_macros.h"

RendererCanvasRender *RendererCanvasRender::singleton = nullptr;

RendererCanvasRender::RendererCanvasRender() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "A RendererCanvasRender singleton already exists.");
	singleton = this;
}

RendererCanvasRender::~RendererCanvasRender() {
	// A refused duplicate must not unregister the renderer that is in use.
	if (singleton == this) {
		singleton = nullptr;
	}
}

Rect2 RendererCanvasRender::transform_rect(const Transform2D &p_xform, const Rect2 &p_rect) {
	const Vector2 x = p_xform.columns[0] * p_rect.size.x;
	const Vector2 y = p_xform.columns[1] * p_rect.size.y;
	const Vector2 pos = p_xform.xform(p_rect.position);
	Rect2 r(pos, Vector2());
	r.expand_to(pos + x);
	r.expand_to(pos + y);
	r.expand_to(pos + x + y);
	return r;
}

void RendererCanvasRender::Item::RegisteredPolygon::create(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, const Vector<int> &p_bones, const Vector<float> &p_weights, int p_count) {
	ERR_FAIL_COND(polygon_id != RID());
	const int count = p_count < 0 ? int(p_indices.size()) : p_count;
	ERR_FAIL_COND(count > p_indices.size());
	ERR_FAIL_COND(p_points.is_empty());
	ERR_FAIL_NULL(singleton);

	const Vector2 *points = p_points.ptr();
	rect = Rect2(points[0], Vector2());
	for (int64_t i = 1; i < p_points.size(); i++) {
		rect.expand_to(points[i]);
	}
	polygon_id = singleton->request_polygon(p_indices, p_points, p_colors, p_uvs, p_bones, p_weights, count);
}

RendererCanvasRender::Item::CommandPolygon::~CommandPolygon() {
	if (polygon.polygon_id != RID() && singleton != nullptr) {
		singleton->free_polygon(polygon.polygon_id);
	}
}

void RendererCanvasRender::Item::clear() {
	Command *command = first_command;
	while (command != nullptr) {
		Command *following = command->next;
		if (command == first_command) {
			memdelete(command);
		} else {
			command->~Command();
		}
		command = following;
	}
	const uint32_t used_blocks = MIN(current_block + 1, uint32_t(command_blocks.size()));
	CommandBlock *blocks = command_blocks.ptrw();
	for (uint32_t i = 0; i < used_blocks; i++) {
		blocks[i].used = 0;
	}
	first_command = nullptr;
	last_command = nullptr;
	current_block = 0;
	rect_dirty = true;
	clip = false;
	final_clip_owner = nullptr;
	material_owner = nullptr;
	light_masked = false;
}

RendererCanvasRender::Item::~Item() {
	clear();
	for (int64_t block_i = 0; block_i < int64_t(command_blocks.size()); block_i++) {
		const CommandBlock &block = command_blocks[block_i];
		Memory::free_static(block.memory);
	}
	if (backbuffer_copy != nullptr) {
		memdelete(backbuffer_copy);
	}
	if (canvas_group != nullptr) {
		memdelete(canvas_group);
	}
}

Rect2 RendererCanvasRender::Item::get_rect() const {
	if (has_custom_rect || (!rect_dirty && !update_when_visible && skeleton == RID())) {
		return rect;
	}
	Transform2D xf;
	bool found = false;
	rect = Rect2();
	for (const Command *c = first_command; c != nullptr; c = c->next) {
		Rect2 r;
		switch (c->type) {
			case Command::COMMAND_RECT:
				r = static_cast<const CommandRect *>(c)->rect;
				break;
			case Command::COMMAND_NINE_PATCH:
				r = static_cast<const CommandNinePatch *>(c)->rect;
				break;
			case Command::COMMAND_POLYGON:
				r = static_cast<const CommandPolygon *>(c)->polygon.rect;
				break;
			case Command::COMMAND_PRIMITIVE: {
				const CommandPrimitive *primitive = static_cast<const CommandPrimitive *>(c);
				for (uint32_t j = 0; j < primitive->point_count && j < 4; j++) {
					if (j == 0) {
						r.position = primitive->points[0];
					} else {
						r.expand_to(primitive->points[j]);
					}
				}
			} break;
			case Command::COMMAND_TRANSFORM:
				xf = static_cast<const CommandTransform *>(c)->xform;
				continue;
			default:
				// Meshes, multimeshes and particles take their bounds from their
				// storages; clip-ignore and animation slices have none.
				continue;
		}
		r = transform_rect(xf, r);
		if (found) {
			rect = rect.merge(r);
		} else {
			rect = r;
			found = true;
		}
	}
	rect_dirty = false;
	return rect;
}
