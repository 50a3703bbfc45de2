#include "servers/rendering/renderer_canvas_cull.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "tests/support/scene_render_fakes.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Item = RendererCanvasCull::Item;
using RItem = RendererCanvasRender::Item;

// A canvas renderer that records what the cull hands it.
class RecordingCanvasRender : public RendererCanvasRender {
public:
	std::vector<RItem *> last_list;
	int render_calls = 0;
	int polygons_live = 0;
	uint64_t next_id = 1;
	std::vector<int> last_polygon_counts;
	std::vector<Vector<Vector2>> polygon_points;
	std::vector<Vector<Color>> polygon_colors;

	RID request_polygon(const Vector<int> &, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &, const Vector<int> &, const Vector<float> &, int p_count) override {
		polygons_live++;
		last_polygon_counts.push_back(p_count);
		polygon_points.push_back(p_points);
		polygon_colors.push_back(p_colors);
		return RID::from_uint64(next_id++);
	}
	void free_polygon(RID) override { polygons_live--; }
	void canvas_render_items(RID, RItem *p_item_list, const Color &, Light *, Light *, const Transform2D &, RenderingServer::CanvasItemTextureFilter, RenderingServer::CanvasItemTextureRepeat, bool, bool &, RenderStats *) override {
		render_calls++;
		last_list.clear();
		for (RItem *item = p_item_list; item != nullptr; item = item->next) {
			last_list.push_back(item);
		}
	}
	RID light_create() override { return RID::from_uint64(next_id++); }
	int texture_calls = 0;
	int shadow_calls = 0;
	void light_set_texture(RID, RID) override { texture_calls++; }
	void light_set_use_shadow(RID, bool) override { shadow_calls++; }
	RID occluder_polygon_create() override { return RID::from_uint64(next_id++); }
	void occluder_polygon_set_shape(RID, const Vector<Vector2> &, bool) override {}
	void occluder_polygon_set_cull_mode(RID, RenderingServer::CanvasOccluderPolygonCullMode) override {}
	void set_shadow_texture_size(int) override {}
	void set_debug_redraw(bool, double, const Color &) override {}
	bool free(RID) override { return true; }
};

class CanvasCullTest : public ::testing::Test {
protected:
	RecordingCanvasRender renderer;
	RendererCanvasCull cull;
	RID canvas;

	void SetUp() override {
		canvas = cull.canvas_allocate();
		cull.canvas_initialize(canvas);
	}
	void TearDown() override {
		ErrorCapture quiet;
		cull.release_all_rids();
	}

	RID item(RID p_parent, const Rect2 &p_rect = Rect2(0, 0, 10, 10)) {
		RID rid = cull.canvas_item_allocate();
		cull.canvas_item_initialize(rid);
		cull.canvas_item_set_parent(rid, p_parent);
		if (p_rect.size != Vector2()) {
			cull.canvas_item_add_rect(rid, p_rect, Color(1, 1, 1, 1));
		}
		return rid;
	}
	Item *get(RID p_rid) { return cull.canvas_item_owner.get_or_null(p_rid); }

	std::vector<RItem *> render(const Rect2 &p_clip = Rect2(0, 0, 100, 100), uint32_t p_mask = 0xFFFFFFFF) {
		cull.render_canvas(RID(), cull.canvas_owner.get_or_null(canvas), Transform2D(), nullptr, nullptr, p_clip, RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT, RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT, false, false, p_mask);
		return renderer.last_list;
	}
};

TEST_F(CanvasCullTest, NewItemDefaults) {
	RID rid = item(RID(), Rect2());
	Item *ci = get(rid);
	ASSERT_NE(ci, nullptr);
	EXPECT_TRUE(ci->visible);
	EXPECT_TRUE(ci->interpolated);
	EXPECT_FALSE(ci->clip);
	EXPECT_EQ(ci->z_index, 0);
	EXPECT_TRUE(ci->z_relative_to_parent);
	EXPECT_EQ(ci->light_mask, 1);
	EXPECT_EQ(ci->visibility_layer, 0xFFFFFFFFu);
	EXPECT_EQ(ci->repeat_times, 1);
	EXPECT_EQ(ci->y_sort_count, -1);
	EXPECT_EQ(ci->self_rid, rid);
}

TEST_F(CanvasCullTest, EmptyCanvasStillCallsRenderer) {
	EXPECT_TRUE(render().empty());
	EXPECT_EQ(renderer.render_calls, 1);
}

TEST_F(CanvasCullTest, ZLayersOrderBeforeTreeOrder) {
	RID a = item(canvas);
	RID b = item(canvas);
	RID c = item(a);
	cull.canvas_item_set_z_index(a, 4000);
	cull.canvas_item_set_z_index(c, 500); // relative: clamped to 4096
	cull.canvas_item_set_z_index(b, -4096);
	std::vector<RItem *> list = render();
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0], get(b));
	EXPECT_EQ(list[1], get(a));
	EXPECT_EQ(list[2], get(c));
	EXPECT_EQ(get(c)->z_layer, 4096);
	EXPECT_EQ(get(b)->z_layer, -4096);
}

TEST_F(CanvasCullTest, DrawBehindParentAndDrawIndex) {
	RID parent = item(canvas);
	RID front = item(parent);
	RID behind = item(parent);
	cull.canvas_item_set_draw_behind_parent(behind, true);
	RID first = item(canvas);
	cull.canvas_item_set_draw_index(first, -1);
	std::vector<RItem *> list = render();
	ASSERT_EQ(list.size(), 4u);
	EXPECT_EQ(list[0], get(first));
	EXPECT_EQ(list[1], get(behind));
	EXPECT_EQ(list[2], get(parent));
	EXPECT_EQ(list[3], get(front));
}

TEST_F(CanvasCullTest, AlphaThresholdAndVisibility) {
	struct Case {
		float alpha;
		size_t drawn;
	};
	for (Case c : { Case{ 0.0069f, 0u }, Case{ 0.007f, 2u }, Case{ 1.0f, 2u } }) {
		RID parent = item(canvas);
		item(parent);
		cull.canvas_item_set_modulate(parent, Color(1, 1, 1, c.alpha));
		EXPECT_EQ(render().size(), c.drawn) << c.alpha;
		cull.canvas_item_set_visible(parent, false);
		EXPECT_EQ(render().size(), 0u);
		ErrorCapture quiet;
		cull.release_all_rids();
		canvas = cull.canvas_allocate();
		cull.canvas_initialize(canvas);
	}
}

TEST_F(CanvasCullTest, ClipAndCullMask) {
	RID touching = item(canvas, Rect2(100, 0, 10, 10)); // touches the clip edge: drawn
	RID outside = item(canvas, Rect2(200, 0, 10, 10));
	RID clipper = item(canvas, Rect2(0, 0, 50, 50));
	cull.canvas_item_set_clip(clipper, true);
	RID clipped_child = item(clipper);
	RID masked = item(canvas);
	cull.canvas_item_set_visibility_layer(masked, 2);
	std::vector<RItem *> list = render(Rect2(0, 0, 100, 100), 1);
	EXPECT_NE(std::find(list.begin(), list.end(), get(touching)), list.end());
	EXPECT_EQ(std::find(list.begin(), list.end(), get(outside)), list.end());
	EXPECT_EQ(std::find(list.begin(), list.end(), get(masked)), list.end());
	EXPECT_EQ(get(clipped_child)->final_clip_owner, get(clipper));
	EXPECT_EQ(get(clipper)->final_clip_rect, Rect2(0, 0, 50, 50));

	// A clipping item whose visible part is under half a pixel skips its subtree.
	cull.canvas_item_clear(clipper);
	cull.canvas_item_add_rect(clipper, Rect2(0, 0, 0.4, 50), Color(1, 1, 1, 1));
	cull.canvas_item_set_clip(clipper, true);
	list = render();
	EXPECT_EQ(std::find(list.begin(), list.end(), get(clipped_child)), list.end());
}

TEST_F(CanvasCullTest, YSortKeepsCollectionOrderForTies) {
	RID sorter = item(canvas);
	cull.canvas_item_set_sort_children_by_y(sorter, true);
	RID low = item(sorter);
	RID high = item(sorter);
	RID tie = item(sorter);
	cull.canvas_item_set_transform(low, Transform2D(0, Vector2(0, 30)));
	cull.canvas_item_set_transform(high, Transform2D(0, Vector2(0, -5)));
	cull.canvas_item_set_transform(tie, Transform2D(0, Vector2(0, 30)));
	std::vector<RItem *> list = render();
	ASSERT_EQ(list.size(), 4u);
	EXPECT_EQ(list[0], get(high));
	EXPECT_EQ(list[1], get(sorter));
	EXPECT_EQ(list[2], get(low));
	EXPECT_EQ(list[3], get(tie));
	EXPECT_EQ(get(sorter)->y_sort_count, 3);

	// A masked child lowers the count during collection, with no gap.
	cull.canvas_item_set_visibility_layer(high, 2);
	list = render(Rect2(0, 0, 100, 100), 1);
	EXPECT_EQ(list.size(), 3u);
}

TEST_F(CanvasCullTest, CanvasGroupFitsItsContents) {
	RID group = item(canvas, Rect2());
	cull.canvas_item_set_canvas_group_mode(group, RenderingServer::CANVAS_GROUP_MODE_CLIP_AND_DRAW, 0, true, 2);
	RID child = item(group, Rect2(10, 10, 5, 5));
	std::vector<RItem *> list = render();
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0], get(child));
	EXPECT_EQ(list[1], get(group));
	EXPECT_EQ(get(child)->canvas_group_owner, get(group));
	const RItem::Command *fit = get(group)->first_command;
	ASSERT_NE(fit, nullptr);
	ASSERT_EQ(fit->type, RItem::Command::COMMAND_RECT);
	EXPECT_EQ(static_cast<const RItem::CommandRect *>(fit)->flags, RItem::RECT_FLAG_CANVAS_GROUP_FIT);
	EXPECT_EQ(static_cast<const RItem::CommandRect *>(fit)->rect, Rect2(8, 8, 9, 9));
	// The next pass replaces the generated rectangle instead of adding one.
	render();
	EXPECT_EQ(get(group)->first_command->next, nullptr);
}

TEST_F(CanvasCullTest, ParentingRefusesCycles) {
	RID a = item(canvas);
	RID b = item(a);
	cull.canvas_item_set_sort_children_by_y(a, true);
	cull.canvas_item_set_sort_children_by_y(b, true);
	{
		ErrorCapture errors;
		cull.canvas_item_set_parent(a, b);
		cull.canvas_item_set_parent(b, b);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	EXPECT_EQ(get(a)->parent, canvas);
	EXPECT_EQ(get(b)->parent, a);
	cull.canvas_item_set_visible(b, false); // the invalidation walk ends
	EXPECT_EQ(get(a)->y_sort_count, -1);
}

TEST_F(CanvasCullTest, InvalidParentLeavesItemDetached) {
	RID a = item(canvas);
	RID light = cull.canvas_light_allocate();
	cull.canvas_light_initialize(light);
	ErrorCapture errors;
	cull.canvas_item_set_parent(a, light);
	EXPECT_TRUE(errors.contains("Invalid parent."));
	EXPECT_FALSE(get(a)->parent.is_valid());
	EXPECT_TRUE(cull.canvas_owner.get_or_null(canvas)->children.is_empty());
}

TEST_F(CanvasCullTest, FreeDetachesWithoutFreeingChildren) {
	RID parent = item(canvas);
	RID child = item(parent);
	EXPECT_TRUE(cull.free(parent));
	ASSERT_NE(get(child), nullptr);
	EXPECT_FALSE(get(child)->parent.is_valid());
	EXPECT_TRUE(cull.canvas_owner.get_or_null(canvas)->children.is_empty());

	RID top = item(canvas);
	cull.canvas_owner.get_or_null(canvas)->viewports.insert(RID::from_uint64(77));
	EXPECT_TRUE(cull.free(canvas));
	EXPECT_FALSE(cull.canvas_owner.owns(canvas)); // freed even though a viewport listed it
	EXPECT_FALSE(get(top)->parent.is_valid());
	EXPECT_FALSE(cull.free(RID::from_uint64(12345)));
	canvas = cull.canvas_allocate();
	cull.canvas_initialize(canvas);
}

TEST_F(CanvasCullTest, ShutdownReportsLeaksPerKind) {
	item(canvas);
	item(canvas);
	item(canvas);
	ErrorCapture errors;
	cull.release_all_rids();
	EXPECT_TRUE(errors.contains("1 RID of type \"Canvas\" was leaked."));
	EXPECT_TRUE(errors.contains("3 RIDs of type \"CanvasItem\" were leaked."));
	canvas = cull.canvas_allocate();
	cull.canvas_initialize(canvas);
}

TEST_F(CanvasCullTest, CommandBlocksAreReusedAfterClear) {
	RID rid = item(RID(), Rect2());
	Item *ci = get(rid);
	cull.canvas_item_add_rect(rid, Rect2(0, 0, 1, 1), Color());
	EXPECT_TRUE(ci->command_blocks.is_empty()); // the first command lives alone
	for (int i = 0; i < 200; i++) {
		cull.canvas_item_add_rect(rid, Rect2(0, 0, 1, 1), Color());
	}
	const int64_t blocks = ci->command_blocks.size();
	EXPECT_GT(blocks, 1);
	cull.canvas_item_clear(rid);
	EXPECT_EQ(ci->first_command, nullptr);
	for (int i = 0; i < 201; i++) {
		cull.canvas_item_add_rect(rid, Rect2(0, 0, 1, 1), Color());
	}
	EXPECT_EQ(ci->command_blocks.size(), blocks);
	int count = 0;
	for (const RItem::Command *c = ci->first_command; c != nullptr; c = c->next) {
		count++;
	}
	EXPECT_EQ(count, 201);
}

TEST_F(CanvasCullTest, PolygonsAreReleasedWithTheirCommands) {
	RID rid = item(RID(), Rect2());
	Vector<Vector2> points;
	points.push_back(Vector2(0, 0));
	points.push_back(Vector2(10, 0));
	points.push_back(Vector2(0, 10));
	cull.canvas_item_add_polygon(rid, points, Vector<Color>());
	cull.canvas_item_add_circle(rid, Vector2(), 5, Color(1, 1, 1, 1), true);
	EXPECT_EQ(renderer.polygons_live, 3);
	cull.free(rid);
	EXPECT_EQ(renderer.polygons_live, 0);
}

TEST_F(CanvasCullTest, TriangleArrayChecks) {
	RID rid = item(RID(), Rect2());
	Vector<Vector2> points;
	points.push_back(Vector2(0, 0));
	points.push_back(Vector2(10, 0));
	points.push_back(Vector2(0, 10));
	Vector<int> indices;
	for (int i : { 0, 1, 2, 2, 1, 0 }) {
		indices.push_back(i);
	}
	cull.canvas_item_add_triangle_array(rid, indices, points, Vector<Color>(), Vector<Vector2>(), Vector<int>(), Vector<float>(), RID(), 2);
	cull.canvas_item_add_triangle_array(rid, indices, points, Vector<Color>(), Vector<Vector2>(), Vector<int>(), Vector<float>(), RID(), -1);
	ASSERT_EQ(renderer.last_polygon_counts.size(), 2u);
	EXPECT_EQ(renderer.last_polygon_counts[0], 6);
	EXPECT_EQ(renderer.last_polygon_counts[1], 6);

	Vector<int> bad = indices;
	bad.write[4] = 3; // past the last point
	ErrorCapture errors;
	cull.canvas_item_add_triangle_array(rid, bad, points, Vector<Color>(), Vector<Vector2>(), Vector<int>(), Vector<float>(), RID(), -1);
	cull.canvas_item_add_triangle_array(rid, indices, points, Vector<Color>(), Vector<Vector2>(), Vector<int>(), Vector<float>(), RID(), INT32_MAX);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(renderer.last_polygon_counts.size(), 2u);
}

TEST_F(CanvasCullTest, LineAndRectFeathers) {
	struct Case {
		float width;
		float feather;
	};
	for (Case c : { Case{ -1.0f, 1.25f }, Case{ 0.4f, 0.5f }, Case{ 3.0f, 1.25f } }) {
		RID rid = item(RID(), Rect2());
		cull.canvas_item_add_line(rid, Vector2(0, 0), Vector2(10, 0), Color(1, 0, 0, 1), c.width, true);
		const RItem::CommandPrimitive *line = static_cast<const RItem::CommandPrimitive *>(get(rid)->first_command);
		EXPECT_EQ(line->point_count, c.width < 0 ? 2u : 4u);
		const RItem::CommandPrimitive *side = static_cast<const RItem::CommandPrimitive *>(line->next);
		EXPECT_NEAR((side->points[1] - side->points[0]).length(), c.feather, 1e-5) << c.width;
		EXPECT_EQ(side->colors[1].a, 0.0f);
		cull.free(rid);
	}
	RID rid = item(RID(), Rect2());
	cull.canvas_item_add_rect(rid, Rect2(0, 0, 0.5, 10), Color(1, 1, 1, 1), true);
	const RItem::CommandPrimitive *top = static_cast<const RItem::CommandPrimitive *>(get(rid)->first_command->next);
	EXPECT_NEAR((top->points[1] - top->points[0]).length(), 0.625, 1e-6);
}

TEST_F(CanvasCullTest, PrimitiveAndPolygonRefusals) {
	Vector<Vector2> five;
	for (int i = 0; i < 5; i++) {
		five.push_back(Vector2(i, 0));
	}
	ErrorCapture errors;
	cull.canvas_item_add_primitive(RID::from_uint64(999), five, Vector<Color>(), Vector<Vector2>(), RID());
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("pc == 0 || pc > 4"));

	RID rid = item(RID(), Rect2());
	Vector<Vector2> line;
	line.push_back(Vector2(0, 0));
	line.push_back(Vector2(1, 0));
	line.push_back(Vector2(2, 0));
	cull.canvas_item_add_polygon(rid, line, Vector<Color>());
	EXPECT_TRUE(errors.contains("Invalid polygon data, triangulation failed."));
	EXPECT_EQ(get(rid)->first_command, nullptr);
}

Vector<Vector2> points_of(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> points;
	for (const Vector2 &p : p_points) {
		points.push_back(p);
	}
	return points;
}

TEST_F(CanvasCullTest, PolylineStripsCapsAndJoins) {
	RID rid = item(RID(), Rect2());
	// Open right angle: the corner offset is sqrt(2) times the half width.
	cull.canvas_item_add_polyline(rid, points_of({ Vector2(0, 0), Vector2(10, 0), Vector2(10, 10) }), Vector<Color>(), 2.0f, false);
	ASSERT_EQ(renderer.polygon_points.size(), 1u);
	const Vector<Vector2> &strip = renderer.polygon_points[0];
	ASSERT_EQ(strip.size(), 6);
	EXPECT_NEAR((strip[2] - Vector2(10, 0)).length(), std::sqrt(2.0), 1e-5);
	EXPECT_EQ(renderer.polygon_colors[0][0], Color(1, 1, 1, 1));

	// Antialiased: open strips get caps (2n + 4 and 2n + 5), closed ones none.
	struct Case {
		Vector<Vector2> points;
		int main_size;
		int feather_size;
	};
	const Case cases[] = {
		{ points_of({ Vector2(0, 0), Vector2(10, 0), Vector2(10, 10) }), 10, 11 },
		{ points_of({ Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 0) }), 8, 8 },
	};
	for (const Case &c : cases) {
		renderer.polygon_points.clear();
		cull.canvas_item_add_polyline(rid, c.points, Vector<Color>(), 2.0f, true);
		ASSERT_EQ(renderer.polygon_points.size(), 3u);
		EXPECT_EQ(renderer.polygon_points[0].size(), c.main_size);
		EXPECT_EQ(renderer.polygon_points[1].size(), c.feather_size);
		EXPECT_EQ(renderer.polygon_points[2].size(), c.feather_size);
	}

	// Thin: two colours for five points become five, the last repeated.
	renderer.polygon_colors.clear();
	Vector<Color> two;
	two.push_back(Color(1, 0, 0, 1));
	two.push_back(Color(0, 1, 0, 1));
	ErrorCapture errors;
	cull.canvas_item_add_polyline(rid, points_of({ Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(3, 0), Vector2(4, 0) }), two, -1.0f, true);
	EXPECT_TRUE(errors.contains("Antialiasing is not supported for thin polylines"));
	ASSERT_EQ(renderer.polygon_colors.size(), 1u);
	ASSERT_EQ(renderer.polygon_colors[0].size(), 5);
	EXPECT_EQ(renderer.polygon_colors[0][4], Color(0, 1, 0, 1));
}

TEST_F(CanvasCullTest, LightsFollowTheirModeAndCanvas) {
	RID light = cull.canvas_light_allocate();
	cull.canvas_light_initialize(light);
	RendererCanvasRender::Light *clight = cull.canvas_light_owner.get_or_null(light);
	RendererCanvasCull::Canvas *record = cull.canvas_owner.get_or_null(canvas);
	EXPECT_TRUE(clight->enabled);
	EXPECT_EQ(clight->z_min, -1024);
	EXPECT_EQ(clight->directional_distance, 10000.0f);

	cull.canvas_light_attach_to_canvas(light, canvas);
	cull.canvas_light_set_mode(light, RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL);
	EXPECT_TRUE(record->directional_lights.has(clight));
	EXPECT_FALSE(record->lights.has(clight));

	// Attaching to something that is not a canvas detaches, silently.
	ErrorCapture errors;
	cull.canvas_light_attach_to_canvas(light, light);
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_FALSE(clight->canvas.is_valid());
	EXPECT_FALSE(record->directional_lights.has(clight));

	// Texture and shadow changes bump the version once per real change.
	const RID texture = RID::from_uint64(555);
	cull.canvas_light_set_texture(light, texture);
	cull.canvas_light_set_texture(light, texture);
	cull.canvas_light_set_shadow_enabled(light, true);
	cull.canvas_light_set_shadow_enabled(light, true);
	EXPECT_EQ(clight->version, 2u);
	EXPECT_EQ(renderer.texture_calls, 1);
	EXPECT_EQ(renderer.shadow_calls, 1);

	cull.canvas_light_attach_to_canvas(light, canvas);
	EXPECT_TRUE(cull.free(light));
	EXPECT_TRUE(record->directional_lights.is_empty());
}

TEST_F(CanvasCullTest, OccludersBindToOnePolygon) {
	RID occluder = cull.canvas_light_occluder_allocate();
	cull.canvas_light_occluder_initialize(occluder);
	RID p = cull.canvas_occluder_polygon_allocate();
	cull.canvas_occluder_polygon_initialize(p);
	RID q = cull.canvas_occluder_polygon_allocate();
	cull.canvas_occluder_polygon_initialize(q);
	RendererCanvasRender::LightOccluderInstance *inst = cull.canvas_light_occluder_owner.get_or_null(occluder);
	EXPECT_FALSE(inst->interpolated);

	Vector<Vector2> shape;
	shape.push_back(Vector2(1, 2));
	shape.push_back(Vector2(5, -1));
	cull.canvas_occluder_polygon_set_shape(q, shape, false);
	cull.canvas_occluder_polygon_set_cull_mode(q, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
	cull.canvas_light_occluder_set_polygon(occluder, p);
	cull.canvas_light_occluder_set_polygon(occluder, q);
	EXPECT_FALSE(cull.canvas_occluder_polygon_owner.get_or_null(p)->owners.has(inst));
	EXPECT_TRUE(cull.canvas_occluder_polygon_owner.get_or_null(q)->owners.has(inst));
	EXPECT_EQ(inst->aabb_cache, Rect2(1, -1, 4, 3));
	EXPECT_EQ(inst->cull_cache, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_CLOCKWISE);
	cull.canvas_occluder_polygon_set_cull_mode(q, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED);
	EXPECT_EQ(inst->cull_cache, RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED);

	ErrorCapture errors;
	Vector<Vector2> one;
	one.push_back(Vector2(9, 9));
	cull.canvas_occluder_polygon_set_shape(q, one, false);
	EXPECT_TRUE(errors.contains("pc < 2"));
	EXPECT_EQ(inst->aabb_cache, Rect2(1, -1, 4, 3));

	cull.canvas_light_occluder_set_polygon(occluder, occluder);
	EXPECT_TRUE(errors.contains("Parameter \"occluder_poly\" is null."));
	EXPECT_FALSE(inst->polygon.is_valid());
	EXPECT_FALSE(inst->renderer_polygon.is_valid());

	cull.canvas_light_occluder_set_polygon(occluder, q);
	EXPECT_TRUE(cull.free(q));
	EXPECT_FALSE(inst->polygon.is_valid());
}

TEST_F(CanvasCullTest, TextureRectFlipsAndFlags) {
	RID rid = item(RID(), Rect2());
	const RID texture = RID::from_uint64(42);
	auto last = [&]() { return static_cast<const RItem::CommandRect *>(get(rid)->last_command); };

	cull.canvas_item_add_texture_rect(rid, Rect2(10, 10, -32, 16), texture, false, Color(1, 1, 1, 1), true);
	EXPECT_EQ(last()->rect, Rect2(10, 10, 16, 32));
	EXPECT_EQ(last()->flags, RItem::RECT_FLAG_FLIP_H | RItem::RECT_FLAG_TRANSPOSE);

	cull.canvas_item_add_texture_rect(rid, Rect2(0, 0, -64, 32), texture, true);
	EXPECT_EQ(last()->source, Rect2(0, 0, 64, 32));
	EXPECT_EQ(last()->flags, RItem::RECT_FLAG_REGION | RItem::RECT_FLAG_TILE | RItem::RECT_FLAG_FLIP_H);

	// Mirrored on both sides cancels out.
	cull.canvas_item_add_texture_rect_region(rid, Rect2(0, 0, -8, 8), texture, Rect2(0, 0, -4, 4), Color(1, 1, 1, 1), false, false);
	EXPECT_EQ(last()->rect.size, Vector2(8, 8));
	EXPECT_EQ(last()->source.size, Vector2(4, 4));
	EXPECT_EQ(last()->flags, RItem::RECT_FLAG_REGION);

	cull.canvas_item_add_msdf_texture_rect_region(rid, Rect2(0, 0, 8, 8), texture, Rect2(0, 0, 4, 4), Color(1, 1, 1, 1), 4, 3.0f, 2.0f);
	EXPECT_EQ(last()->outline, 0.5f);
	EXPECT_EQ(last()->px_range, 3.0f);
	EXPECT_EQ(last()->flags, RItem::RECT_FLAG_REGION | RItem::RECT_FLAG_MSDF);

	cull.canvas_item_add_lcd_texture_rect_region(rid, Rect2(0, 0, 8, 8), texture, Rect2(0, 0, 4, 4), Color(1, 1, 1, 1));
	EXPECT_EQ(last()->flags, RItem::RECT_FLAG_REGION | RItem::RECT_FLAG_LCD);
	EXPECT_EQ(last()->outline, 0.0f);
	EXPECT_EQ(last()->px_range, 1.0f);

	ErrorCapture errors;
	cull.canvas_item_add_mesh(rid, RID());
	EXPECT_TRUE(errors.contains("!p_mesh.is_valid()"));
	EXPECT_EQ(get(rid)->last_command->type, RItem::Command::COMMAND_RECT);

	// A set transform moves the bounds of the commands after it; a custom
	// rectangle replaces them.
	RID moved = item(RID(), Rect2());
	cull.canvas_item_add_set_transform(moved, Transform2D(0, Vector2(100, 0)));
	cull.canvas_item_add_rect(moved, Rect2(0, 0, 10, 10), Color(1, 1, 1, 1));
	EXPECT_EQ(cull._debug_canvas_item_get_rect(moved), Rect2(100, 0, 10, 10));
	cull.canvas_item_set_custom_rect(moved, true, Rect2(1, 2, 3, 4));
	EXPECT_EQ(cull._debug_canvas_item_get_rect(moved), Rect2(1, 2, 3, 4));
	EXPECT_EQ(cull._debug_canvas_item_get_rect(RID::from_uint64(3)), Rect2());
}

TEST_F(CanvasCullTest, InterpolationPumpKeepsPreviousTransforms) {
	cull.interpolation_enabled = true;
	RID rid = item(canvas);
	Item *ci = get(rid);
	const Transform2D moved(0, Vector2(10, 0));
	cull.canvas_item_set_transform(rid, moved);
	cull.canvas_item_set_transform(rid, moved);
	EXPECT_EQ(cull.interpolated_items[cull.interpolation_current].size(), 1u);
	EXPECT_TRUE(ci->in_transform_update_list);
	EXPECT_EQ(ci->previous_transform, Transform2D());

	cull.tick(); // start of the next tick: the move becomes the start state
	EXPECT_FALSE(ci->in_transform_update_list);
	EXPECT_EQ(ci->previous_transform, moved);
	cull.tick();
	cull.tick();
	EXPECT_TRUE(cull.interpolated_items[0].is_empty());
	EXPECT_TRUE(cull.interpolated_items[1].is_empty());

	// Moving by a transform moves both ends of the blend.
	const Transform2D shift(0, Vector2(0, 5));
	cull.canvas_item_transform_physics_interpolation(rid, shift);
	EXPECT_EQ(ci->transform.columns[2], Vector2(10, 5));
	EXPECT_EQ(ci->previous_transform.columns[2], Vector2(10, 5));

	// Occluders start out of it; freed records leave both lists.
	RID occluder = cull.canvas_light_occluder_allocate();
	cull.canvas_light_occluder_initialize(occluder);
	cull.canvas_light_occluder_set_transform(occluder, moved);
	EXPECT_TRUE(cull.interpolated_occluders[cull.interpolation_current].is_empty());
	cull.canvas_item_set_transform(rid, Transform2D());
	cull.tick();
	cull.canvas_item_set_transform(rid, moved);
	EXPECT_TRUE(cull.free(rid));
	EXPECT_TRUE(cull.interpolated_items[0].is_empty());
	EXPECT_TRUE(cull.interpolated_items[1].is_empty());

	// Switched off: setters add nothing and the pump does nothing.
	cull.interpolation_enabled = false;
	RID still = item(canvas);
	cull.canvas_item_set_transform(still, moved);
	cull.tick();
	EXPECT_EQ(get(still)->previous_transform, Transform2D());
}

TEST_F(CanvasCullTest, MirroringRepeatAndDebugRedraw) {
	RID top = item(canvas, Rect2(-40, 0, 10, 10)); // off screen on its own
	RID child = item(top);
	{
		ErrorCapture errors;
		cull.canvas_set_item_mirroring(canvas, child, Vector2(50, 0));
		EXPECT_TRUE(errors.contains("idx == -1"));
		// The count is checked before the item is looked up.
		cull.canvas_set_item_repeat(RID::from_uint64(7), Vector2(1, 1), -1);
		EXPECT_TRUE(errors.contains("p_repeat_times < 0"));
		EXPECT_FALSE(errors.contains("Parameter \"canvas_item\" is null."));
	}
	std::vector<RItem *> list = render();
	EXPECT_EQ(std::count(list.begin(), list.end(), get(top)), 0);
	// Mirrored every 50 units, a copy reaches into the clip rectangle.
	cull.canvas_set_item_mirroring(canvas, top, Vector2(50, 0));
	EXPECT_TRUE(get(top)->repeat_source);
	list = render();
	EXPECT_EQ(std::count(list.begin(), list.end(), get(top)), 1);
	EXPECT_EQ(get(child)->repeat_source_item, get(top));

	cull.canvas_item_set_debug_redraw(true);
	cull.canvas_item_set_clip(top, true);
	cull.canvas_item_clear(top);
	EXPECT_FALSE(get(top)->clip);
	EXPECT_EQ(get(top)->debug_redraw_time, cull.debug_redraw_time);
}

TEST(CanvasRenderRegistration, DuplicateDoesNotUnregisterTheFirst) {
	RecordingCanvasRender first;
	{
		ErrorCapture errors;
		RecordingCanvasRender second;
		EXPECT_TRUE(errors.contains("A RendererCanvasRender singleton already exists."));
	}
	EXPECT_EQ(RendererCanvasRender::singleton, &first);
}

// Notifiers and per-instance parameters, with fake storages and a compositor
// whose frame number the test advances.
class CanvasNotifierTest : public CanvasCullTest {
protected:
	scene_fakes::World world;
	scene_fakes::Compositor compositor;
	SignalCounter entered;
	SignalCounter exited;

	void SetUp() override {
		CanvasCullTest::SetUp();
		RSG::rasterizer = &compositor;
	}
	void TearDown() override {
		CanvasCullTest::TearDown();
		RSG::rasterizer = nullptr;
	}

	void notify(RID p_item, bool p_enable = true, const Rect2 &p_area = Rect2()) {
		cull.canvas_item_set_visibility_notifier(p_item, p_enable, p_area, callable_mp(&entered, &SignalCounter::hit), callable_mp(&exited, &SignalCounter::hit));
	}
	// One frame in the server's order: flush, cull, end-of-frame pass. The
	// canvas is shown moved by p_offset.
	void frame(const Vector2 &p_offset = Vector2()) {
		compositor.frame++;
		cull.update_dirty_items();
		cull.render_canvas(RID(), cull.canvas_owner.get_or_null(canvas), Transform2D(0, p_offset), nullptr, nullptr, Rect2(0, 0, 100, 100), RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT, RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT, false, false, 0xFFFFFFFF);
		cull.update_visibility_notifiers();
	}
	RID material(const std::vector<const char *> &p_params) {
		const RID rid = world.resources.add(RenderingServer::INSTANCE_NONE, AABB());
		int index = 0;
		for (const char *name : p_params) {
			RendererMaterialStorage::InstanceShaderParam param;
			param.info = PropertyInfo(Variant::FLOAT, name);
			param.index = index++;
			param.default_value = 0.5;
			world.materials.exported[rid.get_id()].push_back(param);
		}
		return rid;
	}
	std::vector<String> parameter_names(RID p_item) {
		List<PropertyInfo> list;
		cull.canvas_item_get_instance_shader_parameter_list(p_item, &list);
		std::vector<String> names;
		for (const List<PropertyInfo>::Element *element = list.front(); element != nullptr; element = element->next()) {
			names.push_back(element->get().name);
		}
		return names;
	}
};

TEST_F(CanvasNotifierTest, EnterAndExitFollowTheFramesThatDrawTheItem) {
	RID rid = item(canvas);
	notify(rid);
	// (clip rectangle of the frame, enter calls, exit calls after it)
	struct Step {
		Vector2 offset;
		int entered;
		int exited;
	};
	const Vector2 on;
	const Vector2 off(500, 500);
	const Step steps[] = {
		{ on, 1, 0 }, // first drawn: one enter
		{ on, 1, 0 }, // still drawn: nothing
		{ off, 1, 1 }, // gone: one exit
		{ off, 1, 1 },
		{ off, 1, 1 },
		{ on, 2, 1 }, // back: a new enter
	};
	for (const Step &step : steps) {
		frame(step.offset);
		EXPECT_EQ(entered.count, step.entered);
		EXPECT_EQ(exited.count, step.exited);
	}
}

TEST_F(CanvasNotifierTest, AreaCountsAsPartOfAnItemWithoutCommands) {
	RID rid = item(canvas, Rect2());
	notify(rid, true, Rect2(200, 200, 10, 10));
	// The area merged with the empty command bounds spans (0, 0)-(210, 210).
	frame(Vector2(-300, -300));
	EXPECT_EQ(entered.count, 0);
	frame(Vector2(-205, -205));
	EXPECT_EQ(entered.count, 1);
	// Drawn for its notifier only: nothing is handed to the renderer.
	EXPECT_TRUE(renderer.last_list.empty());
}

TEST_F(CanvasNotifierTest, DisablingOrReplacingKeepsCallsSilent) {
	RID rid = item(canvas);
	notify(rid);
	frame();
	ASSERT_EQ(entered.count, 1);
	// Re-enabling only replaces the callables and area: no new enter.
	SignalCounter other;
	cull.canvas_item_set_visibility_notifier(rid, true, Rect2(), callable_mp(&other, &SignalCounter::hit), callable_mp(&other, &SignalCounter::hit));
	frame();
	EXPECT_EQ(entered.count, 1);
	EXPECT_EQ(other.count, 0);
	frame(Vector2(500, 500));
	EXPECT_EQ(other.count, 1); // the new exit callable
	frame();
	EXPECT_EQ(other.count, 2);

	// Disabled while on screen: no exit, and the list no longer holds it.
	notify(rid, false);
	EXPECT_EQ(get(rid)->visibility_notifier, nullptr);
	EXPECT_EQ(cull.visible_notifier_list.first(), nullptr);
	frame(Vector2(500, 500));
	EXPECT_EQ(other.count, 2);
	EXPECT_EQ(exited.count, 0);

	// Freeing an item on screen drops its notifier from the list too.
	notify(rid);
	frame();
	ASSERT_NE(cull.visible_notifier_list.first(), nullptr);
	cull.free(rid);
	EXPECT_EQ(cull.visible_notifier_list.first(), nullptr);
	cull.update_visibility_notifiers();
}

TEST_F(CanvasNotifierTest, ThreadedCallsWaitForTheMessageQueue) {
	MessageQueue *messages = MessageQueue::get_singleton() == nullptr ? memnew(MessageQueue) : nullptr;
	RSG::threaded = true;
	RID rid = item(canvas);
	notify(rid);
	frame();
	EXPECT_EQ(entered.count, 0);
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(entered.count, 1);
	RSG::threaded = false;
	if (messages != nullptr) {
		memdelete(messages);
	}
}

TEST_F(CanvasNotifierTest, NullLookupsReport) {
	ErrorCapture errors;
	cull.canvas_item_set_visibility_notifier(RID(), true, Rect2(), Callable(), Callable());
	EXPECT_TRUE(errors.contains("Parameter \"canvas_item\" is null."));
	EXPECT_EQ(cull._debug_canvas_item_get_rect(RID()), Rect2());
	EXPECT_EQ(cull.canvas_item_get_instance_shader_parameter(RID(), "a"), Variant());
	EXPECT_EQ(cull.canvas_item_get_instance_shader_parameter_default_value(RID(), "a"), Variant());
	EXPECT_TRUE(errors.contains("Parameter \"item\" is null."));

	// A null list is refused before the item is looked up.
	ErrorCapture list_errors;
	cull.canvas_item_get_instance_shader_parameter_list(RID(), nullptr);
	EXPECT_TRUE(list_errors.contains("Parameter \"p_parameters\" is null."));
	EXPECT_FALSE(list_errors.contains("Parameter \"item\" is null."));
}

TEST_F(CanvasNotifierTest, MaterialChangesAreRebuiltOncePerFlush) {
	RID rid = item(canvas);
	const RID first = material({ "a" });
	const RID second = material({ "b" });
	cull.canvas_item_set_material(rid, first);
	cull.canvas_item_set_material(rid, second);
	EXPECT_TRUE(get(rid)->uniforms_update_element.in_list());
	// Before a flush the getters answer from the previous layout.
	EXPECT_EQ(cull.canvas_item_get_instance_shader_parameter_default_value(rid, "b"), Variant());

	const int flushes = world.utilities.flushes;
	cull.update_dirty_items();
	EXPECT_EQ(world.utilities.flushes, flushes + 1);
	EXPECT_FALSE(get(rid)->uniforms_update_element.in_list());
	EXPECT_EQ(cull.canvas_item_get_instance_shader_parameter_default_value(rid, "b"), Variant(0.5));
	EXPECT_EQ(world.materials.next_location, 1); // one block for two changes
	EXPECT_EQ(get(rid)->instance_uniform_location, 0);

	cull.canvas_item_set_instance_shader_parameter(rid, "b", 2.0);
	EXPECT_EQ(cull.canvas_item_get_instance_shader_parameter(rid, "b"), Variant(2.0));

	// An empty queue still flushes the storages.
	cull.update_dirty_items();
	EXPECT_EQ(world.utilities.flushes, flushes + 2);
}

TEST_F(CanvasNotifierTest, ParentMaterialWalkStopsAtTheFirstOwnMaterial) {
	const RID mat_b = material({ "from_b" });
	const RID mat_a = material({ "from_a" });
	const RID mat_top = material({ "from_top" });
	RID b = item(canvas);
	RID a = item(b);
	RID leaf = item(a);
	RID top = item(canvas);
	cull.canvas_item_set_material(b, mat_b);
	cull.canvas_item_set_material(a, mat_a);
	cull.canvas_item_set_use_parent_material(a, true);
	cull.canvas_item_set_use_parent_material(leaf, true);
	// Directly under the canvas the item keeps its own material.
	cull.canvas_item_set_material(top, mat_top);
	cull.canvas_item_set_use_parent_material(top, true);

	EXPECT_EQ(parameter_names(leaf), std::vector<String>{ "from_b" });
	EXPECT_EQ(parameter_names(a), std::vector<String>{ "from_b" });
	EXPECT_EQ(parameter_names(top), std::vector<String>{ "from_top" });
}

TEST_F(CanvasNotifierTest, ParameterListFlushesEveryQueuedItem) {
	RID first = item(canvas);
	RID second = item(canvas);
	cull.canvas_item_set_material(first, material({ "x" }));
	cull.canvas_item_set_material(second, material({ "y" }));
	EXPECT_EQ(parameter_names(first), std::vector<String>{ "x" });
	EXPECT_FALSE(get(second)->uniforms_update_element.in_list());
	EXPECT_EQ(cull.canvas_item_get_instance_shader_parameter_default_value(second, "y"), Variant(0.5));
}

TEST_F(CanvasNotifierTest, MaterialNotificationsQueueTheItem) {
	RID rid = item(canvas);
	const RID mat = material({ "p" });
	cull.canvas_item_set_material(rid, mat);
	cull.update_dirty_items();
	scene_fakes::Resources::Base *base = world.resources.get(mat);
	ASSERT_NE(base, nullptr);

	// Only material changes concern the item.
	base->dependency.notify_changed(CHANGE_BOUNDS);
	EXPECT_FALSE(get(rid)->uniforms_update_element.in_list());
	base->dependency.notify_changed(CHANGE_MATERIAL);
	EXPECT_TRUE(get(rid)->uniforms_update_element.in_list());
	EXPECT_TRUE(get(rid)->uniforms_dirty);
	cull.update_dirty_items();

	// A freed material is dropped and the block released at the next flush.
	world.resources.free(mat);
	EXPECT_EQ(get(rid)->material, RID());
	EXPECT_TRUE(get(rid)->uniforms_update_element.in_list());
	cull.update_dirty_items();
	EXPECT_EQ(get(rid)->dependency_tracker.get_declared_count(), 0u);
	EXPECT_TRUE(parameter_names(rid).empty());
}

TEST_F(CanvasNotifierTest, FreeingAnItemLeavesItsMaterialAndQueue) {
	RID rid = item(canvas);
	const RID mat = material({ "p" });
	cull.canvas_item_set_material(rid, mat);
	cull.update_dirty_items();
	cull.canvas_item_set_material(rid, mat);
	cull.free(rid);
	EXPECT_EQ(cull.item_update_list.first(), nullptr);
	EXPECT_EQ(world.resources.get(mat)->dependency.get_listener_count(), 0u);
	EXPECT_EQ(world.materials.freed.size(), 1u);
}

} // namespace
