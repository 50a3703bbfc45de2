// The canvas renderer interface of a graphics back end, and the records it
// reads: canvas items with their draw command lists, canvas lights and light
// occluders.
//
// Command storage: an item's first command is allocated alone; every later
// one is placement-built in 4096-byte blocks owned by the item. Blocks are
// never freed or moved while the item lives; clear() destroys the commands
// and rewinds the blocks for reuse, so an item redrawn every frame stops
// allocating after its first frames. Commands are linked in call order.
//
// Threads: items, lights and occluders are built, changed and read on the one
// thread that runs the rendering server; nothing here locks.
//
// Registration: constructing a RendererCanvasRender makes it the process-wide
// canvas renderer unless one already exists (then it is reported and the first
// stays); destroying it clears the registration only when it holds it.
#pragma once

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/os/memory.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

class RendererCanvasRender {
public:
	static RendererCanvasRender *singleton;

	// A per-frame working record the canvas renderer fills; the culling server
	// passes it through untouched.
	struct RenderInfo;

	struct Light {
		bool enabled : 1;
		bool in_transform_update_list : 1;
		bool interpolated : 1;
		Color color = Color(1, 1, 1, 1);
		Transform2D transform;
		Transform2D previous_transform;
		float height = 0.0f;
		float energy = 1.0f;
		float texture_scale = 1.0f;
		int z_min = -1024;
		int z_max = 1024;
		int layer_min = 0;
		int layer_max = 0;
		int item_mask = 1;
		int item_shadow_mask = 1;
		float directional_distance = 10000.0f;
		RenderingServer::CanvasLightMode mode = RenderingServer::CANVAS_LIGHT_MODE_POINT;
		RenderingServer::CanvasLightBlendMode blend_mode = RenderingServer::CANVAS_LIGHT_BLEND_MODE_ADD;
		RID texture;
		Vector2 texture_offset;
		RID canvas;
		bool use_shadow = false;
		RenderingServer::CanvasLightShadowFilter shadow_filter = RenderingServer::CANVAS_LIGHT_FILTER_NONE;
		Color shadow_color = Color(0, 0, 0, 0);
		float shadow_smooth = 0.0f;

		// Per-frame working fields of the viewport renderer's light culling.
		Rect2 rect_cache;
		Transform2D xform_cache;
		float radius_cache = 0.0f;
		Transform2D light_shader_xform;
		Light *next_ptr = nullptr;
		Light *filter_next_ptr = nullptr;
		Light *shadows_next_ptr = nullptr;
		Light *directional_next_ptr = nullptr;

		RID renderer_light;
		uint64_t version = 0;
		int32_t render_index_cache = -1;
		int32_t shadow_index_cache = 2048;

		Light() :
				enabled(true), in_transform_update_list(false), interpolated(true) {}
	};

	struct LightOccluderInstance {
		bool enabled : 1;
		bool in_transform_update_list : 1;
		bool interpolated : 1;
		RID canvas;
		RID polygon;
		RID renderer_polygon;
		Rect2 aabb_cache;
		Transform2D transform;
		Transform2D previous_transform;
		Transform2D xform_cache;
		int light_mask = 1;
		bool sdf_collision = false;
		RenderingServer::CanvasOccluderPolygonCullMode cull_cache = RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED;
		LightOccluderInstance *next = nullptr;

		LightOccluderInstance() :
				enabled(true), in_transform_update_list(false), interpolated(false) {}
	};

	struct Item {
		struct Command {
			enum CommandKind : uint32_t {
				COMMAND_RECT,
				COMMAND_NINE_PATCH,
				COMMAND_POLYGON,
				COMMAND_PRIMITIVE,
				COMMAND_MESH,
				COMMAND_MULTIMESH,
				COMMAND_PARTICLES,
				COMMAND_TRANSFORM,
				COMMAND_CLIP_IGNORE,
				COMMAND_ANIMATION_SLICE,
			};

			Command *next = nullptr;
			CommandKind type;

			explicit Command(CommandKind p_type) :
					type(p_type) {}
			virtual ~Command() {}
		};

		enum RectFlags : uint16_t {
			RECT_FLAG_REGION = 1,
			RECT_FLAG_TILE = 2,
			RECT_FLAG_FLIP_H = 4,
			RECT_FLAG_FLIP_V = 8,
			RECT_FLAG_TRANSPOSE = 16,
			RECT_FLAG_CLIP_UV = 32,
			RECT_FLAG_CANVAS_GROUP_FIT = 64,
			RECT_FLAG_MSDF = 128,
			RECT_FLAG_LCD = 256,
		};

		struct CommandRect : public Command {
			static constexpr CommandKind KIND = COMMAND_RECT;
			Rect2 rect;
			Color modulate;
			Rect2 source;
			uint16_t flags = 0;
			float outline = 0.0f;
			float px_range = 1.0f;
			RID texture;
			CommandRect() :
					Command(KIND) {}
		};

		struct CommandNinePatch : public Command {
			static constexpr CommandKind KIND = COMMAND_NINE_PATCH;
			Rect2 rect;
			Rect2 source;
			float margin[4] = {};
			bool draw_center = true;
			Color color;
			RenderingServer::NinePatchAxisMode axis_x = RenderingServer::NINE_PATCH_STRETCH;
			RenderingServer::NinePatchAxisMode axis_y = RenderingServer::NINE_PATCH_STRETCH;
			RID texture;
			CommandNinePatch() :
					Command(KIND) {}
		};

		// Vertex data registered with the canvas renderer; the command owns it.
		struct RegisteredPolygon {
			RID polygon_id;
			Rect2 rect;

			// p_count < 0 takes every index. Reports and registers nothing when a
			// polygon is already registered or p_count exceeds the indices.
			// p_points must hold at least one point.
			void create(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), int p_count = -1);
		};

		struct CommandPolygon : public Command {
			static constexpr CommandKind KIND = COMMAND_POLYGON;
			RenderingServer::PrimitiveType primitive = RenderingServer::PRIMITIVE_TRIANGLES;
			RegisteredPolygon polygon;
			RID texture;
			CommandPolygon() :
					Command(KIND) {}
			~CommandPolygon() override;
		};

		struct CommandPrimitive : public Command {
			static constexpr CommandKind KIND = COMMAND_PRIMITIVE;
			uint32_t point_count = 0;
			Vector2 points[4];
			Vector2 uvs[4];
			Color colors[4];
			RID texture;
			CommandPrimitive() :
					Command(KIND) {}
		};

		struct CommandMesh : public Command {
			static constexpr CommandKind KIND = COMMAND_MESH;
			RID mesh;
			Transform2D transform;
			Color modulate;
			RID mesh_instance; // Owned; freed through the mesh storage.
			RID texture;
			CommandMesh() :
					Command(KIND) {}
		};

		struct CommandMultiMesh : public Command {
			static constexpr CommandKind KIND = COMMAND_MULTIMESH;
			RID multimesh;
			RID texture;
			CommandMultiMesh() :
					Command(KIND) {}
		};

		struct CommandParticles : public Command {
			static constexpr CommandKind KIND = COMMAND_PARTICLES;
			RID particles;
			RID texture;
			CommandParticles() :
					Command(KIND) {}
		};

		struct CommandTransform : public Command {
			static constexpr CommandKind KIND = COMMAND_TRANSFORM;
			Transform2D xform;
			CommandTransform() :
					Command(KIND) {}
		};

		struct CommandClipIgnore : public Command {
			static constexpr CommandKind KIND = COMMAND_CLIP_IGNORE;
			bool ignore = false;
			CommandClipIgnore() :
					Command(KIND) {}
		};

		struct CommandAnimationSlice : public Command {
			static constexpr CommandKind KIND = COMMAND_ANIMATION_SLICE;
			double animation_length = 0;
			double slice_begin = 0;
			double slice_end = 0;
			double offset = 0;
			CommandAnimationSlice() :
					Command(KIND) {}
		};

		struct CanvasGroup {
			RenderingServer::CanvasGroupMode mode = RenderingServer::CANVAS_GROUP_MODE_DISABLED;
			bool fit_empty = false;
			float fit_margin = 0.0f;
			bool blur_mipmaps = false;
			float clear_margin = 0.0f;
		};

		struct BackbufferCopy {
			Rect2 rect;
			Rect2 screen_rect;
			bool full = false;
		};

		struct CommandBlock {
			uint32_t used = 0;
			uint8_t *memory = nullptr;
		};
		static constexpr uint32_t COMMAND_BLOCK_SIZE = 4096;

		Transform2D transform;
		Transform2D previous_transform;
		bool clip : 1;
		bool visible : 1;
		bool draw_behind_parent : 1;
		bool update_when_visible : 1;
		bool in_transform_update_list : 1;
		bool interpolated : 1;
		bool use_identity_transform : 1;
		CanvasGroup *canvas_group = nullptr; // Owned.
		int light_mask = 1;
		int z_layer = 0;
		bool has_custom_rect = false;
		mutable bool rect_dirty = true;
		mutable Rect2 rect;
		RID material;
		RID skeleton;
		int32_t instance_uniform_location = -1;
		Item *next = nullptr;
		BackbufferCopy *backbuffer_copy = nullptr; // Owned.
		Color final_modulate = Color(1, 1, 1, 1);
		Transform2D final_transform;
		Rect2 final_clip_rect;
		Item *final_clip_owner = nullptr;
		Item *material_owner = nullptr;
		Item *canvas_group_owner = nullptr;
		bool distance_field = false;
		bool light_masked = false;
		bool repeat_source = false;
		Vector2 repeat_size;
		int repeat_times = 1;
		Item *repeat_source_item = nullptr;
		Rect2 global_rect_cache;

		Command *first_command = nullptr; // Owned, allocated alone.
		Command *last_command = nullptr;
		Vector<CommandBlock> command_blocks;
		uint32_t current_block = 0;

		double debug_redraw_time = 0;
		RenderingServer::CanvasItemTextureFilter default_texture_filter = RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT;
		RenderingServer::CanvasItemTextureRepeat default_texture_repeat = RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT;

		// Appends a new command of kind T at the end of the list; never null.
		template <typename T>
		T *allocate_command() {
			T *command;
			if (first_command == nullptr) {
				command = memnew(T);
				first_command = command;
				last_command = command;
				rect_dirty = true;
				return command;
			}
			static_assert(sizeof(T) <= COMMAND_BLOCK_SIZE);
			while (true) {
				if (current_block == uint32_t(command_blocks.size())) {
					CommandBlock block;
					block.memory = static_cast<uint8_t *>(Memory::alloc_static(COMMAND_BLOCK_SIZE));
					command_blocks.push_back(block);
				}
				CommandBlock &block = command_blocks.ptrw()[current_block];
				if (COMMAND_BLOCK_SIZE - block.used >= sizeof(T)) {
					command = new (block.memory + block.used) T;
					block.used += uint32_t(sizeof(T));
					break;
				}
				current_block++;
			}
			last_command->next = command;
			last_command = command;
			rect_dirty = true;
			return command;
		}

		// Destroys every command and rewinds the blocks (kept for reuse); also
		// resets clipping, clip and material owners and light masking.
		void clear();

		// Local bounds of the commands, or the custom rectangle.
		Rect2 get_rect() const;

		Item() :
				clip(false), visible(true), draw_behind_parent(false), update_when_visible(false), in_transform_update_list(false), interpolated(true), use_identity_transform(false) {}
		virtual ~Item();
		Item(const Item &) = delete;
		Item &operator=(const Item &) = delete;
	};

	// Render statistics sink; filled by the back end only.
	struct RenderStats;

	virtual RID request_polygon(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), int p_count = -1) = 0;
	virtual void free_polygon(RID p_polygon) = 0;

	virtual void canvas_render_items(RID p_to_render_target, Item *p_item_list, const Color &p_modulate, Light *p_light_list, Light *p_directional_list, const Transform2D &p_canvas_transform, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, bool &r_sdf_used, RenderStats *r_render_info = nullptr) = 0;

	virtual RID light_create() = 0;
	virtual void light_set_texture(RID p_rid, RID p_texture) = 0;
	virtual void light_set_use_shadow(RID p_rid, bool p_enable) = 0;
	virtual RID occluder_polygon_create() = 0;
	virtual void occluder_polygon_set_shape(RID p_occluder, const Vector<Vector2> &p_points, bool p_closed) = 0;
	virtual void occluder_polygon_set_cull_mode(RID p_occluder, RenderingServer::CanvasOccluderPolygonCullMode p_mode) = 0;
	virtual void set_shadow_texture_size(int p_size) = 0;
	virtual void set_debug_redraw(bool p_enabled, double p_time, const Color &p_color) = 0;
	virtual bool free(RID p_rid) = 0;

	// Bounding box of p_rect's four corners under p_xform.
	static Rect2 transform_rect(const Transform2D &p_xform, const Rect2 &p_rect);

	RendererCanvasRender();
	virtual ~RendererCanvasRender();
	RendererCanvasRender(const RendererCanvasRender &) = delete;
	RendererCanvasRender &operator=(const RendererCanvasRender &) = delete;
};
