#include "core/variant/variant_call.h"

#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "tests/core/variant/builtin_method_rows.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MiscMethodsTest : public ::testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

// Calls a method by name on p_base with the given arguments.
Variant call_method(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret;
	r_error = Callable::CallError();
	p_base.call_named_method(p_method, ptrs.data(), int(ptrs.size()), ret, r_error);
	return ret;
}

Variant call_ok(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	Callable::CallError ce;
	const Variant ret = call_method(p_base, p_method, p_args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

Variant call_static_ok(Variant::Type p_type, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret;
	Callable::CallError ce;
	Variant::call_static_named_method(p_type, p_method, ptrs.data(), int(ptrs.size()), ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

// An object with one user signal, for the Signal methods.
class SignalSource {
public:
	Object *object = memnew(Object);
	SignalSource() { object->add_user_signal(MethodInfo("changed")); }
	~SignalSource() { memdelete(object); }
	Signal signal() const { return Signal(object, "changed"); }
};

} // namespace

TEST_F(MiscMethodsTest, TablesHoldTheListedMethods) {
	const builtin_rows::TypeTable tables[] = {
		{ Variant::RID,
				{
						"is_valid() -> bool",
						"get_id() -> int",
				},
				{  },
				{  },
				{  },
		},
		{ Variant::NODE_PATH,
				{
						"is_absolute() -> bool",
						"get_name_count() -> int",
						"get_name(idx: int) -> StringName",
						"get_subname_count() -> int",
						"hash() -> int",
						"get_subname(idx: int) -> StringName",
						"get_concatenated_names() -> StringName",
						"get_concatenated_subnames() -> StringName",
						"slice(begin: int, end: int = 2147483647) -> NodePath",
						"get_as_property_path() -> NodePath",
						"is_empty() -> bool",
				},
				{  },
				{  },
				{  },
		},
		{ Variant::CALLABLE,
				{
						"create(variant: Variant, method: StringName) -> Callable",
						"callv(arguments: Array) -> Variant",
						"is_null() -> bool",
						"is_custom() -> bool",
						"is_standard() -> bool",
						"is_valid() -> bool",
						"get_object() -> Object",
						"get_object_id() -> int",
						"get_method() -> StringName",
						"get_argument_count() -> int",
						"get_bound_arguments_count() -> int",
						"get_bound_arguments() -> Array",
						"get_unbound_arguments_count() -> int",
						"hash() -> int",
						"bindv(arguments: Array) -> Callable",
						"unbind(argcount: int) -> Callable",
						"call() -> Variant",
						"call_deferred()",
						"rpc()",
						"rpc_id(peer_id: int)",
						"bind() -> Callable",
				},
				{ "create" },
				{ "call", "call_deferred", "rpc", "rpc_id", "bind" },
				{ "bindv" },
		},
		{ Variant::SIGNAL,
				{
						"is_null() -> bool",
						"get_object() -> Object",
						"get_object_id() -> int",
						"get_name() -> StringName",
						"connect(callable: Callable, flags: int = 0) -> int",
						"disconnect(callable: Callable)",
						"is_connected(callable: Callable) -> bool",
						"get_connections() -> Array",
						"has_connections() -> bool",
						"emit()",
				},
				{  },
				{ "emit" },
				{ "connect", "disconnect" },
		},
		{ Variant::TRANSFORM2D,
				{
						"inverse() -> Transform2D",
						"affine_inverse() -> Transform2D",
						"get_rotation() -> float",
						"get_origin() -> Vector2",
						"get_scale() -> Vector2",
						"get_skew() -> float",
						"orthonormalized() -> Transform2D",
						"rotated(angle: float) -> Transform2D",
						"rotated_local(angle: float) -> Transform2D",
						"scaled(scale: Vector2) -> Transform2D",
						"scaled_local(scale: Vector2) -> Transform2D",
						"translated(offset: Vector2) -> Transform2D",
						"translated_local(offset: Vector2) -> Transform2D",
						"determinant() -> float",
						"basis_xform(v: Vector2) -> Vector2",
						"basis_xform_inv(v: Vector2) -> Vector2",
						"interpolate_with(xform: Transform2D, weight: float) -> Transform2D",
						"is_conformal() -> bool",
						"is_equal_approx(xform: Transform2D) -> bool",
						"is_finite() -> bool",
						"looking_at(target: Vector2 = Vector2(0, 0)) -> Transform2D",
				},
				{  },
				{  },
				{  },
		},
		{ Variant::BASIS,
				{
						"inverse() -> Basis",
						"transposed() -> Basis",
						"orthonormalized() -> Basis",
						"determinant() -> float",
						"rotated(axis: Vector3, angle: float) -> Basis",
						"scaled(scale: Vector3) -> Basis",
						"scaled_local(scale: Vector3) -> Basis",
						"get_scale() -> Vector3",
						"get_euler(order: int = 2) -> Vector3",
						"tdotx(with: Vector3) -> float",
						"tdoty(with: Vector3) -> float",
						"tdotz(with: Vector3) -> float",
						"slerp(to: Basis, weight: float) -> Basis",
						"is_conformal() -> bool",
						"is_equal_approx(b: Basis) -> bool",
						"is_finite() -> bool",
						"get_rotation_quaternion() -> Quaternion",
						"looking_at(target: Vector3, up: Vector3 = Vector3(0, 1, 0), use_model_front: bool = false) -> Basis",
						"from_scale(scale: Vector3) -> Basis",
						"from_euler(euler: Vector3, order: int = 2) -> Basis",
				},
				{ "looking_at", "from_scale", "from_euler" },
				{  },
				{  },
		},
		{ Variant::AABB,
				{
						"abs() -> AABB",
						"get_center() -> Vector3",
						"get_volume() -> float",
						"has_volume() -> bool",
						"has_surface() -> bool",
						"has_point(point: Vector3) -> bool",
						"is_equal_approx(aabb: AABB) -> bool",
						"is_finite() -> bool",
						"intersects(with: AABB) -> bool",
						"encloses(with: AABB) -> bool",
						"intersects_plane(plane: Plane) -> bool",
						"intersection(with: AABB) -> AABB",
						"merge(with: AABB) -> AABB",
						"expand(to_point: Vector3) -> AABB",
						"grow(by: float) -> AABB",
						"get_support(direction: Vector3) -> Vector3",
						"get_longest_axis() -> Vector3",
						"get_longest_axis_index() -> int",
						"get_longest_axis_size() -> float",
						"get_shortest_axis() -> Vector3",
						"get_shortest_axis_index() -> int",
						"get_shortest_axis_size() -> float",
						"get_endpoint(idx: int) -> Vector3",
						"intersects_segment(from: Vector3, to: Vector3) -> Variant",
						"intersects_ray(from: Vector3, dir: Vector3) -> Variant",
				},
				{  },
				{  },
				{  },
		},
		{ Variant::TRANSFORM3D,
				{
						"inverse() -> Transform3D",
						"affine_inverse() -> Transform3D",
						"orthonormalized() -> Transform3D",
						"rotated(axis: Vector3, angle: float) -> Transform3D",
						"rotated_local(axis: Vector3, angle: float) -> Transform3D",
						"scaled(scale: Vector3) -> Transform3D",
						"scaled_local(scale: Vector3) -> Transform3D",
						"translated(offset: Vector3) -> Transform3D",
						"translated_local(offset: Vector3) -> Transform3D",
						"looking_at(target: Vector3, up: Vector3 = Vector3(0, 1, 0), use_model_front: bool = false) -> Transform3D",
						"interpolate_with(xform: Transform3D, weight: float) -> Transform3D",
						"is_equal_approx(xform: Transform3D) -> bool",
						"is_finite() -> bool",
				},
				{  },
				{  },
				{  },
		},
		{ Variant::PROJECTION,
				{
						"create_depth_correction(flip_y: bool) -> Projection",
						"create_light_atlas_rect(rect: Rect2) -> Projection",
						"create_perspective(fovy: float, aspect: float, z_near: float, z_far: float, flip_fov: bool = false) -> Projection",
						"create_perspective_hmd(fovy: float, aspect: float, z_near: float, z_far: float, flip_fov: bool, eye: int, intraocular_dist: float, convergence_dist: float) -> Projection",
						"create_for_hmd(eye: int, aspect: float, intraocular_dist: float, display_width: float, display_to_lens: float, oversample: float, z_near: float, z_far: float) -> Projection",
						"create_orthogonal(left: float, right: float, bottom: float, top: float, z_near: float, z_far: float) -> Projection",
						"create_orthogonal_aspect(size: float, aspect: float, z_near: float, z_far: float, flip_fov: bool = false) -> Projection",
						"create_frustum(left: float, right: float, bottom: float, top: float, z_near: float, z_far: float) -> Projection",
						"create_frustum_aspect(size: float, aspect: float, offset: Vector2, z_near: float, z_far: float, flip_fov: bool = false) -> Projection",
						"create_fit_aabb(aabb: AABB) -> Projection",
						"determinant() -> float",
						"perspective_znear_adjusted(new_znear: float) -> Projection",
						"get_projection_plane(plane: int) -> Plane",
						"flipped_y() -> Projection",
						"jitter_offseted(offset: Vector2) -> Projection",
						"get_fovy(fovx: float, aspect: float) -> float",
						"get_z_far() -> float",
						"get_z_near() -> float",
						"get_aspect() -> float",
						"get_fov() -> float",
						"is_orthogonal() -> bool",
						"get_viewport_half_extents() -> Vector2",
						"get_far_plane_half_extents() -> Vector2",
						"inverse() -> Projection",
						"get_pixels_per_meter(for_pixel_width: int) -> int",
						"get_lod_multiplier() -> float",
				},
				{ "create_depth_correction", "create_light_atlas_rect", "create_perspective", "create_perspective_hmd", "create_for_hmd", "create_orthogonal", "create_orthogonal_aspect", "create_frustum", "create_frustum_aspect", "create_fit_aabb", "get_fovy" },
				{  },
				{  },
		},
		{ Variant::DICTIONARY,
				{
						"size() -> int",
						"is_empty() -> bool",
						"clear()",
						"assign(dictionary: Dictionary)",
						"sort()",
						"merge(dictionary: Dictionary, overwrite: bool = false)",
						"merged(dictionary: Dictionary, overwrite: bool = false) -> Dictionary",
						"has(key: Variant) -> bool",
						"has_all(keys: Array) -> bool",
						"find_key(value: Variant) -> Variant",
						"erase(key: Variant) -> bool",
						"hash() -> int",
						"keys() -> Array",
						"values() -> Array",
						"duplicate(deep: bool = false) -> Dictionary",
						"duplicate_deep(deep_subresources_mode: int = 1) -> Dictionary",
						"get(key: Variant, default: Variant = null) -> Variant",
						"get_or_add(key: Variant, default: Variant = null) -> Variant",
						"set(key: Variant, value: Variant) -> bool",
						"is_typed() -> bool",
						"is_typed_key() -> bool",
						"is_typed_value() -> bool",
						"is_same_typed(dictionary: Dictionary) -> bool",
						"is_same_typed_key(dictionary: Dictionary) -> bool",
						"is_same_typed_value(dictionary: Dictionary) -> bool",
						"get_typed_key_builtin() -> int",
						"get_typed_value_builtin() -> int",
						"get_typed_key_class_name() -> StringName",
						"get_typed_value_class_name() -> StringName",
						"get_typed_key_script() -> Variant",
						"get_typed_value_script() -> Variant",
						"make_read_only()",
						"is_read_only() -> bool",
						"recursive_equal(dictionary: Dictionary, recursion_count: int) -> bool",
				},
				{  },
				{  },
				{ "clear", "assign", "sort", "merge", "erase", "get_or_add", "set", "make_read_only" },
		},
	};
	for (const builtin_rows::TypeTable &t : tables) {
		builtin_rows::expect_table(t);
	}
}

TEST_F(MiscMethodsTest, RidAndNodePath) {
	Variant rid = ::RID::from_uint64(42);
	EXPECT_TRUE(bool(call_ok(rid, "is_valid")));
	EXPECT_EQ(int64_t(call_ok(rid, "get_id")), 42);
	Variant none = ::RID();
	EXPECT_FALSE(bool(call_ok(none, "is_valid")));

	Variant path = NodePath("/root/a/b:x:y");
	EXPECT_TRUE(bool(call_ok(path, "is_absolute")));
	EXPECT_EQ(int64_t(call_ok(path, "get_name_count")), 3);
	EXPECT_EQ(StringName(call_ok(path, "get_subname", { 1 })), StringName("y"));
	// The end of the slice defaults to the largest 32-bit int.
	EXPECT_EQ(NodePath(call_ok(path, "slice", { 1 })), NodePath(call_ok(path, "slice", { 1, 2147483647 })));
	EXPECT_EQ(int64_t(call_ok(path, "hash")), int64_t(NodePath("/root/a/b:x:y").hash()));
}

TEST_F(MiscMethodsTest, CallableCreate) {
	{
		ErrorCapture errors;
		Variant made = call_static_ok(Variant::CALLABLE, "create", { ::AABB(), StringName() });
		EXPECT_TRUE(Callable(made).is_null());
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("at: create ("));
	}
	const Callable on_nil = call_static_ok(Variant::CALLABLE, "create", { Variant(), StringName("m") });
	EXPECT_TRUE(on_nil.is_standard());
	EXPECT_TRUE(on_nil.get_object_id().is_null());

	Object *obj = memnew(Object);
	const Callable on_object = call_static_ok(Variant::CALLABLE, "create", { obj, StringName("get_class") });
	EXPECT_TRUE(on_object.is_standard());
	EXPECT_EQ(on_object.get_object(), obj);
	memdelete(obj);

	Variant custom = call_static_ok(Variant::CALLABLE, "create", { ::AABB(Vector3(), Vector3(1, 2, 3)), StringName("get_volume") });
	EXPECT_TRUE(bool(call_ok(custom, "is_custom")));
	EXPECT_FALSE(bool(call_ok(custom, "is_standard")));
	EXPECT_FALSE(bool(call_ok(custom, "is_null")));
	EXPECT_DOUBLE_EQ(double(call_ok(custom, "call")), 6.0);
}

TEST_F(MiscMethodsTest, CallableCallReportsButCallvSwallows) {
	Variant grow = Callable::create(::AABB(), "grow");
	Callable::CallError ce;
	// The inner call's error reaches the caller of call ...
	call_method(grow, "call", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(::AABB(call_ok(grow, "call", { 1.0 })), ::AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));

	// ... while callv drops it and gives null.
	const Variant ret = call_method(grow, "callv", { Array() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	Array one;
	one.push_back(1.0);
	EXPECT_EQ(::AABB(call_ok(grow, "callv", { one })), ::AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));
}

TEST_F(MiscMethodsTest, CallableBindAndQueries) {
	Variant grow = Callable::create(::AABB(), "grow");
	Variant bound = call_ok(grow, "bind", { 2.0 });
	ASSERT_EQ(bound.get_type(), Variant::CALLABLE);
	EXPECT_EQ(int64_t(call_ok(bound, "get_bound_arguments_count")), 1);
	EXPECT_EQ(Array(call_ok(bound, "get_bound_arguments")).size(), 1);
	EXPECT_EQ(::AABB(call_ok(bound, "call")), ::AABB(Vector3(-2, -2, -2), Vector3(4, 4, 4)));
	Array args;
	args.push_back(3.0);
	Variant bound_v = call_ok(grow, "bindv", { args });
	EXPECT_EQ(::AABB(call_ok(bound_v, "call")), ::AABB(Vector3(-3, -3, -3), Vector3(6, 6, 6)));
	Variant unbound = call_ok(bound, "unbind", { 1 });
	EXPECT_EQ(int64_t(call_ok(unbound, "get_unbound_arguments_count")), 1);

	EXPECT_EQ(int64_t(call_ok(grow, "get_argument_count")), 1);
	EXPECT_EQ(StringName(call_ok(grow, "get_method")), StringName("grow"));
	EXPECT_EQ(int64_t(call_ok(grow, "get_object_id")), 0);
	EXPECT_EQ(call_ok(grow, "get_object").get_type(), Variant::OBJECT);
	EXPECT_EQ(int64_t(call_ok(grow, "hash")), int64_t(Callable(grow).hash()));
	EXPECT_TRUE(bool(call_ok(grow, "is_valid")));
}

TEST_F(MiscMethodsTest, CallableRpcId) {
	Variant c = Callable::create(::AABB(), "get_volume");
	Callable::CallError ce;
	call_method(c, "rpc_id", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	// The peer must already be an int; a float is not converted.
	for (const Variant &peer : { Variant("1"), Variant(1.0) }) {
		call_method(c, "rpc_id", { peer }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(ce.argument, 0);
		EXPECT_EQ(ce.expected, int(Variant::INT));
	}
	// A custom callable answers remote calls itself: not configured.
	call_method(c, "rpc_id", { 1, "extra" }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	call_method(c, "rpc", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	// The validated form does nothing in the refused cases and reports
	// nothing.
	const Variant::ValidatedBuiltInMethod validated = Variant::get_validated_builtin_method(Variant::CALLABLE, "rpc_id");
	ASSERT_NE(validated, nullptr);
	Variant ret;
	validated(&c, nullptr, 0, &ret);
	const Variant text = "1";
	const Variant *args[] = { &text };
	validated(&c, args, 1, &ret);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
}

TEST_F(MiscMethodsTest, CallableCallDeferredQueues) {
	MessageQueue queue;
	Dictionary d;
	d["k"] = 1;
	Variant clear = Callable::create(d, "clear");
	Callable::CallError ce;
	call_method(clear, "call_deferred", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(d.size(), 1);
	queue.flush();
	EXPECT_TRUE(d.is_empty());
}

TEST_F(MiscMethodsTest, SignalMethods) {
	SignalSource source;
	Variant sig = source.signal();
	EXPECT_FALSE(bool(call_ok(sig, "is_null")));
	EXPECT_EQ(StringName(call_ok(sig, "get_name")), StringName("changed"));
	EXPECT_EQ(ObjectID(uint64_t(int64_t(call_ok(sig, "get_object_id")))), source.object->get_instance_id());
	EXPECT_FALSE(bool(call_ok(sig, "has_connections")));

	Dictionary d;
	d["k"] = 1;
	const Variant slot = Callable::create(d, "clear");
	EXPECT_EQ(int64_t(call_ok(sig, "connect", { slot })), int64_t(OK));
	const Array connections = call_ok(sig, "get_connections");
	ASSERT_EQ(connections.size(), 1);
	// The flags default to 0.
	EXPECT_EQ(int64_t(Dictionary(connections[0])["flags"]), 0);
	// An equal callable made separately names the same connection.
	EXPECT_TRUE(bool(call_ok(sig, "is_connected", { Callable::create(d, "clear") })));

	call_ok(sig, "emit");
	EXPECT_TRUE(d.is_empty());

	call_ok(sig, "disconnect", { slot });
	EXPECT_FALSE(bool(call_ok(sig, "has_connections")));
}

TEST_F(MiscMethodsTest, TransformAndBasisDefaults) {
	Variant t2 = Transform2D(0, Vector2(1, 1));
	EXPECT_EQ(Transform2D(call_ok(t2, "looking_at")), Transform2D(call_ok(t2, "looking_at", { Vector2(0, 0) })));

	Variant basis = Basis::from_euler(Vector3(0.1, 0.2, 0.3));
	EXPECT_EQ(Vector3(call_ok(basis, "get_euler")), Vector3(call_ok(basis, "get_euler", { 2 })));
	EXPECT_EQ(Basis(call_static_ok(Variant::BASIS, "from_euler", { Vector3(0.1, 0.2, 0.3) })), Basis(call_static_ok(Variant::BASIS, "from_euler", { Vector3(0.1, 0.2, 0.3), 2 })));
	EXPECT_EQ(Basis(call_static_ok(Variant::BASIS, "from_scale", { Vector3(1, 2, 3) })), Basis(1, 0, 0, 0, 2, 0, 0, 0, 3));
	EXPECT_EQ(Basis(call_static_ok(Variant::BASIS, "looking_at", { Vector3(1, 0, 0) })), Basis::looking_at(Vector3(1, 0, 0), Vector3(0, 1, 0), false));

	Variant t3 = Transform3D();
	EXPECT_EQ(Transform3D(call_ok(t3, "looking_at", { Vector3(0, 0, -5) })), Transform3D().looking_at(Vector3(0, 0, -5), Vector3(0, 1, 0), false));
	EXPECT_EQ(Transform3D(call_ok(t3, "translated", { Vector3(1, 2, 3) })).origin, Vector3(1, 2, 3));
}

TEST_F(MiscMethodsTest, ProjectionStatics) {
	const Projection four = call_static_ok(Variant::PROJECTION, "create_perspective", { 60.0, 1.5, 0.1, 100.0 });
	EXPECT_EQ(four, Projection::create_perspective(60, 1.5, 0.1, 100, false));

	// No defaults: all eight arguments are needed.
	std::vector<Variant> seven = { 60.0, 1.5, 0.1, 100.0, false, 1, 0.06 };
	std::vector<const Variant *> ptrs;
	for (const Variant &v : seven) {
		ptrs.push_back(&v);
	}
	Variant ret;
	Callable::CallError ce;
	Variant::call_static_named_method(Variant::PROJECTION, "create_perspective_hmd", ptrs.data(), int(ptrs.size()), ret, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 8);

	EXPECT_DOUBLE_EQ(double(call_static_ok(Variant::PROJECTION, "get_fovy", { 90.0, 1.0 })), Projection::get_fovy(90, 1));
	Variant p = four;
	EXPECT_NEAR(double(call_ok(p, "get_z_far")), 100.0, 1e-3);
}

TEST_F(MiscMethodsTest, AabbIntersectionsGiveAPointOrNull) {
	Variant box = ::AABB(Vector3(0, 0, 0), Vector3(2, 2, 2));
	EXPECT_EQ(Vector3(call_ok(box, "intersects_segment", { Vector3(-1, 1, 1), Vector3(3, 1, 1) })), Vector3(0, 1, 1));
	EXPECT_EQ(call_ok(box, "intersects_segment", { Vector3(-1, 5, 1), Vector3(3, 5, 1) }).get_type(), Variant::NIL);
	EXPECT_EQ(Vector3(call_ok(box, "intersects_ray", { Vector3(-1, 1, 1), Vector3(1, 0, 0) })), Vector3(0, 1, 1));
	// A ray starting inside hits at its own start.
	EXPECT_EQ(Vector3(call_ok(box, "intersects_ray", { Vector3(1, 1, 1), Vector3(1, 0, 0) })), Vector3(1, 1, 1));
	EXPECT_EQ(call_ok(box, "intersects_ray", { Vector3(-1, 1, 1), Vector3(-1, 0, 0) }).get_type(), Variant::NIL);
	EXPECT_DOUBLE_EQ(double(call_ok(box, "get_volume")), 8.0);
	EXPECT_EQ(Vector3(call_ok(box, "get_endpoint", { 7 })), Vector3(2, 2, 2));
}

TEST_F(MiscMethodsTest, DictionaryMethods) {
	Dictionary d;
	d["a"] = 1;
	Variant v = d;
	// Absent key without default: null.
	EXPECT_EQ(call_ok(v, "get", { "missing" }).get_type(), Variant::NIL);
	EXPECT_EQ(int64_t(call_ok(v, "get", { "missing", 5 })), 5);
	EXPECT_EQ(int64_t(call_ok(v, "get_or_add", { "b", 2 })), 2);
	EXPECT_EQ(d.size(), 2);

	Dictionary other;
	other["a"] = 9;
	other["c"] = 3;
	// merge keeps existing values unless told to overwrite.
	call_ok(v, "merge", { other });
	EXPECT_EQ(int64_t(d["a"]), 1);
	EXPECT_EQ(d.size(), 3);
	const Dictionary merged = call_ok(v, "merged", { other, true });
	EXPECT_EQ(int64_t(merged["a"]), 9);

	EXPECT_TRUE(bool(call_ok(v, "set", { "z", 0 })));
	EXPECT_TRUE(bool(call_ok(v, "erase", { "z" })));
	EXPECT_FALSE(bool(call_ok(v, "erase", { "z" })));
	call_ok(v, "make_read_only");
	{
		ErrorCapture errors;
		EXPECT_FALSE(bool(call_ok(v, "set", { "y", 0 })));
	}
	EXPECT_TRUE(bool(call_ok(v, "is_read_only")));
	EXPECT_EQ(int64_t(call_ok(v, "size")), 3);
}

TEST_F(MiscMethodsTest, ConstOnlyCallsRefuseChangingMethods) {
	struct Case {
		Variant base;
		const char *method;
		bool allowed;
	};
	Dictionary d;
	d["k"] = 1;
	const Variant callable = Callable::create(::AABB(), "get_volume");
	const Case cases[] = {
		{ d, "clear", false },
		{ d, "size", true },
		{ callable, "bindv", false },
		{ callable, "bind", true },
		{ callable, "call", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Variant ret;
		Callable::CallError ce;
		const Variant arg = Array();
		const Variant *args[] = { &arg };
		const int argc = String(c.method) == "bindv" ? 1 : 0;
		c.base.call_named_method_const(c.method, args, argc, ret, ce);
		EXPECT_EQ(ce.error, c.allowed ? Callable::CallError::CALL_OK : Callable::CallError::CALL_METHOD_NOT_CONST);
	}
	EXPECT_EQ(d.size(), 1);
}

TEST_F(MiscMethodsTest, VarargPointerCallsTakeVariants) {
	// Every argument of a vararg pointer call is a Variant, and the result
	// of call is one too.
	const Callable grow = Callable::create(::AABB(), "grow");
	const Variant::PTRBuiltInMethod call = Variant::get_ptr_builtin_method(Variant::CALLABLE, "call");
	ASSERT_NE(call, nullptr);
	const Variant by = 1.0;
	const void *args[] = { &by };
	Variant ret;
	call(const_cast<Callable *>(&grow), args, &ret, 1);
	EXPECT_EQ(::AABB(ret), ::AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));

	// bind gives back a native Callable.
	const Variant::PTRBuiltInMethod bind = Variant::get_ptr_builtin_method(Variant::CALLABLE, "bind");
	ASSERT_NE(bind, nullptr);
	Callable bound;
	bind(const_cast<Callable *>(&grow), args, &bound, 1);
	EXPECT_EQ(bound.get_bound_arguments_count(), 1);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::CALLABLE, "rpc_id", 0), Variant::INT);
}
