// Constructor table, constructor kinds and the catalogue of built-in
// constructors.
#include "core/object/object.h"
#include "core/variant/variant_construct.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class VariantConstructTest : public testing::Test {
protected:
	void SetUp() override { Variant::register_tables(); }
};

std::string str(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

// "(name:type,name:type)" per constructor, in table order.
std::string signature_of(Variant::Type p_type) {
	List<MethodInfo> list;
	Variant::get_constructor_list(p_type, &list);
	std::string out;
	for (const List<MethodInfo>::Element *e = list.front(); e; e = e->next()) {
		const MethodInfo &mi = e->get();
		out += "(";
		for (int i = 0; i < mi.arguments.size(); i++) {
			if (i) {
				out += ",";
			}
			out += str(mi.arguments[i].name) + ":" + str(Variant::get_type_name(mi.arguments[i].type));
		}
		out += ")";
	}
	return out;
}

Variant construct(Variant::Type p_type, std::vector<Variant> p_args, Callable::CallError &r_ce, const Variant &p_initial = Variant()) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Variant ret = p_initial;
	Variant::construct(p_type, ret, ptrs.empty() ? nullptr : ptrs.data(), int(ptrs.size()), r_ce);
	return ret;
}

} // namespace

TEST_F(VariantConstructTest, VectorFromComponents) {
	Callable::CallError ce;
	const Variant v = construct(Variant::VECTOR2, { 1.5, 2 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Vector2(v), Vector2(1.5, 2));
}

// --- Catalogue -----------------------------------------------------------------

TEST_F(VariantConstructTest, CatalogueHasEveryEntryInOrderWithNamesAndTypes) {
	struct Row {
		Variant::Type type;
		const char *signature;
	};
	const Row rows[] = {
		{ Variant::NIL, "()(from:Nil)" },
		{ Variant::BOOL, "()(from:bool)(from:int)(from:float)" },
		{ Variant::INT, "()(from:int)(from:float)(from:bool)(from:String)" },
		{ Variant::FLOAT, "()(from:float)(from:int)(from:bool)(from:String)" },
		{ Variant::STRING, "()(from:String)(from:StringName)(from:NodePath)" },
		{ Variant::VECTOR2, "()(from:Vector2)(from:Vector2i)(x:float,y:float)" },
		{ Variant::VECTOR2I, "()(from:Vector2i)(from:Vector2)(x:int,y:int)" },
		{ Variant::RECT2, "()(from:Rect2)(from:Rect2i)(position:Vector2,size:Vector2)(x:float,y:float,width:float,height:float)" },
		{ Variant::RECT2I, "()(from:Rect2i)(from:Rect2)(position:Vector2i,size:Vector2i)(x:int,y:int,width:int,height:int)" },
		{ Variant::VECTOR3, "()(from:Vector3)(from:Vector3i)(x:float,y:float,z:float)" },
		{ Variant::VECTOR3I, "()(from:Vector3i)(from:Vector3)(x:int,y:int,z:int)" },
		{ Variant::TRANSFORM2D, "()(from:Transform2D)(rotation:float,position:Vector2)(rotation:float,scale:Vector2,skew:float,position:Vector2)(x_axis:Vector2,y_axis:Vector2,origin:Vector2)" },
		{ Variant::VECTOR4, "()(from:Vector4)(from:Vector4i)(x:float,y:float,z:float,w:float)" },
		{ Variant::VECTOR4I, "()(from:Vector4i)(from:Vector4)(x:int,y:int,z:int,w:int)" },
		{ Variant::PLANE, "()(from:Plane)(normal:Vector3)(normal:Vector3,d:float)(normal:Vector3,point:Vector3)(point1:Vector3,point2:Vector3,point3:Vector3)(a:float,b:float,c:float,d:float)" },
		{ Variant::QUATERNION, "()(from:Quaternion)(from:Basis)(axis:Vector3,angle:float)(arc_from:Vector3,arc_to:Vector3)(x:float,y:float,z:float,w:float)" },
		{ Variant::AABB, "()(from:AABB)(position:Vector3,size:Vector3)" },
		{ Variant::BASIS, "()(from:Basis)(from:Quaternion)(axis:Vector3,angle:float)(x_axis:Vector3,y_axis:Vector3,z_axis:Vector3)" },
		{ Variant::TRANSFORM3D, "()(from:Transform3D)(basis:Basis,origin:Vector3)(x_axis:Vector3,y_axis:Vector3,z_axis:Vector3,origin:Vector3)(from:Projection)" },
		{ Variant::PROJECTION, "()(from:Projection)(from:Transform3D)(x_axis:Vector4,y_axis:Vector4,z_axis:Vector4,w_axis:Vector4)" },
		{ Variant::COLOR, "()(from:Color)(from:Color,alpha:float)(r:float,g:float,b:float)(r:float,g:float,b:float,a:float)(code:String)(code:String,alpha:float)" },
		{ Variant::STRING_NAME, "()(from:StringName)(from:String)" },
		{ Variant::NODE_PATH, "()(from:NodePath)(from:String)" },
		{ Variant::RID, "()(from:RID)" },
		{ Variant::OBJECT, "()(from:Object)(from:Nil)" },
		{ Variant::CALLABLE, "()(from:Callable)(object:Object,method:StringName)" },
		{ Variant::SIGNAL, "()(from:Signal)(object:Object,signal:StringName)" },
		{ Variant::DICTIONARY, "()(from:Dictionary)(base:Dictionary,key_type:int,key_class_name:StringName,key_script:Nil,value_type:int,value_class_name:StringName,value_script:Nil)" },
		{ Variant::ARRAY, "()(from:Array)(base:Array,type:int,class_name:StringName,script:Nil)(from:PackedByteArray)(from:PackedInt32Array)(from:PackedInt64Array)(from:PackedFloat32Array)(from:PackedFloat64Array)(from:PackedStringArray)(from:PackedVector2Array)(from:PackedVector3Array)(from:PackedColorArray)(from:PackedVector4Array)" },
		{ Variant::PACKED_BYTE_ARRAY, "()(from:PackedByteArray)(from:Array)" },
		{ Variant::PACKED_INT32_ARRAY, "()(from:PackedInt32Array)(from:Array)" },
		{ Variant::PACKED_INT64_ARRAY, "()(from:PackedInt64Array)(from:Array)" },
		{ Variant::PACKED_FLOAT32_ARRAY, "()(from:PackedFloat32Array)(from:Array)" },
		{ Variant::PACKED_FLOAT64_ARRAY, "()(from:PackedFloat64Array)(from:Array)" },
		{ Variant::PACKED_STRING_ARRAY, "()(from:PackedStringArray)(from:Array)" },
		{ Variant::PACKED_VECTOR2_ARRAY, "()(from:PackedVector2Array)(from:Array)" },
		{ Variant::PACKED_VECTOR3_ARRAY, "()(from:PackedVector3Array)(from:Array)" },
		{ Variant::PACKED_COLOR_ARRAY, "()(from:PackedColorArray)(from:Array)" },
		{ Variant::PACKED_VECTOR4_ARRAY, "()(from:PackedVector4Array)(from:Array)" },
	};
	ASSERT_EQ(std::size(rows), size_t(Variant::VARIANT_MAX));
	int total = 0;
	for (const Row &row : rows) {
		SCOPED_TRACE(str(Variant::get_type_name(row.type)));
		EXPECT_EQ(signature_of(row.type), row.signature);
		total += Variant::get_constructor_count(row.type);
	}
	EXPECT_EQ(total, 159);
	EXPECT_EQ(Variant::get_constructor_count(Variant::ARRAY), 13);
	EXPECT_EQ(Variant::get_constructor_count(Variant::COLOR), 7);
	EXPECT_EQ(Variant::get_constructor_count(Variant::NIL), 2);
}

TEST_F(VariantConstructTest, ConstructorListEntriesBearTheTypeNameAndReturnTheType) {
	List<MethodInfo> list;
	list.push_back(MethodInfo("kept"));
	Variant::get_constructor_list(Variant::VECTOR2, &list);
	ASSERT_EQ(list.size(), 5);
	EXPECT_EQ(str(list.front()->get().name), "kept");
	for (const List<MethodInfo>::Element *e = list.front()->next(); e; e = e->next()) {
		EXPECT_EQ(str(e->get().name), "Vector2");
		EXPECT_EQ(e->get().return_info.type, Variant::VECTOR2);
	}
}

// --- Table queries ---------------------------------------------------------------

TEST_F(VariantConstructTest, QueriesRefuseBadTypesAndIndicesWithTheirDefaults) {
	ErrorCapture errors;
	EXPECT_EQ(Variant::get_constructor_count(Variant::Type(39)), -1);
	EXPECT_EQ(Variant::get_constructor_count(Variant::Type(-1)), -1);
	EXPECT_EQ(Variant::get_validated_constructor(Variant::VECTOR2, 4), nullptr);
	EXPECT_EQ(Variant::get_ptr_constructor(Variant::VECTOR2, -1), nullptr);
	EXPECT_EQ(Variant::get_constructor_argument_count(Variant::Type(39), 0), -1);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 9, 0), Variant::VARIANT_MAX);
	// Index 2 of a two-argument constructor: the kind's answer, no report.
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 3, 0), Variant::FLOAT);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 3, 1), Variant::FLOAT);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 3, 2), Variant::NIL);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 3, -1), Variant::NIL);
	EXPECT_TRUE(errors.contains("Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."));
	EXPECT_TRUE(errors.contains("Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39)."));
	EXPECT_TRUE(errors.contains("Index p_constructor = 4 is out of bounds ((int)construct_data[p_type].size() = 4)."));
	EXPECT_EQ(errors.count_reports(), 6u);
}

TEST_F(VariantConstructTest, ArgumentNameOutsideTheNamesIsReportedNotRead) {
	ErrorCapture errors;
	EXPECT_EQ(str(Variant::get_constructor_argument_name(Variant::VECTOR2, 3, 1)), "y");
	EXPECT_EQ(str(Variant::get_constructor_argument_name(Variant::VECTOR2, 3, 2)), "");
	EXPECT_EQ(str(Variant::get_constructor_argument_name(Variant::VECTOR2, 0, 0)), "");
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("Index p_argument = 2 is out of bounds"));
}

TEST_F(VariantConstructTest, AddConstructorRefusesAMismatchedNameCount) {
	ErrorCapture errors;
	Variant::add_constructor<ConvertingConstructor<Vector2, double, double>>(Vector<String>({ String("x") }));
	EXPECT_EQ(Variant::get_constructor_count(Variant::VECTOR2), 4);
	EXPECT_TRUE(errors.contains("Argument names size mismatch for 'Vector2'."));
}

// --- Choice of constructor ---------------------------------------------------------

TEST_F(VariantConstructTest, BadTypeTouchesNeitherTargetNorRecord) {
	ErrorCapture errors;
	Callable::CallError ce;
	ce.argument = 7;
	const Variant v = construct(Variant::Type(39), {}, ce, Variant(5));
	EXPECT_EQ(v, Variant(5));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ce.argument, 7);
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST_F(VariantConstructTest, NoArgumentsGiveEveryTypesDefaultWithoutAnArray) {
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		Callable::CallError ce;
		Variant v = 5;
		Variant::construct(Variant::Type(t), v, nullptr, 0, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << t;
		EXPECT_EQ(v.get_type(), Variant::Type(t));
	}
	Callable::CallError ce;
	EXPECT_EQ(Quaternion(construct(Variant::QUATERNION, {}, ce)), Quaternion(0, 0, 0, 1));
	EXPECT_EQ(Color(construct(Variant::COLOR, {}, ce)), Color(0, 0, 0, 1));
	EXPECT_EQ(Transform3D(construct(Variant::TRANSFORM3D, {}, ce)), Transform3D());
}

TEST_F(VariantConstructTest, FirstFitCases) {
	struct Case {
		const char *what;
		Variant::Type type;
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
		Variant result;
	};
	const Case cases[] = {
		{ "nil from int", Variant::NIL, { 1 }, Callable::CallError::CALL_INVALID_ARGUMENT, 0, Variant::NIL, Variant(7) },
		{ "int from float truncates", Variant::INT, { -2.9 }, Callable::CallError::CALL_OK, 0, 0, Variant(-2) },
		{ "int from StringName parses", Variant::INT, { StringName("42") }, Callable::CallError::CALL_OK, 0, 0, Variant(42) },
		{ "float from String", Variant::FLOAT, { "2.5" }, Callable::CallError::CALL_OK, 0, 0, Variant(2.5) },
		{ "int from NodePath refused", Variant::INT, { NodePath("a") }, Callable::CallError::CALL_INVALID_ARGUMENT, 0, Variant::STRING, Variant(7) },
		{ "bool from NaN", Variant::BOOL, { NAN }, Callable::CallError::CALL_OK, 0, 0, Variant(true) },
		{ "vector2 with three arguments", Variant::VECTOR2, { 1, 2, 3 }, Callable::CallError::CALL_METHOD_NOT_FOUND, 0, 0, Variant(7) },
		{ "rect2 with a string component", Variant::RECT2, { 1, "x", 2, 3 }, Callable::CallError::CALL_METHOD_NOT_FOUND, 0, 0, Variant(7) },
		{ "color from StringName code", Variant::COLOR, { StringName("red") }, Callable::CallError::CALL_OK, 0, 0, Variant(Color(1, 0, 0, 1)) },
		{ "color from html code and alpha", Variant::COLOR, { "#00ff00", 0.5 }, Callable::CallError::CALL_OK, 0, 0, Variant(Color(0, 1, 0, 0.5)) },
		{ "color with alpha", Variant::COLOR, { Color(1, 1, 1, 1), 0.25 }, Callable::CallError::CALL_OK, 0, 0, Variant(Color(1, 1, 1, 0.25)) },
		{ "color from three channels", Variant::COLOR, { 0.5, 0.25, 1 }, Callable::CallError::CALL_OK, 0, 0, Variant(Color(0.5, 0.25, 1, 1)) },
		{ "plane from normal", Variant::PLANE, { Vector3(0, 1, 0) }, Callable::CallError::CALL_OK, 0, 0, Variant(Plane(0, 1, 0, 0)) },
		{ "plane from normal and point", Variant::PLANE, { Vector3(0, 1, 0), Vector3(5, 3, 1) }, Callable::CallError::CALL_OK, 0, 0, Variant(Plane(0, 1, 0, 3)) },
		{ "plane from three points", Variant::PLANE, { Vector3(0, 2, 0), Vector3(1, 2, 0), Vector3(0, 2, 1) }, Callable::CallError::CALL_OK, 0, 0, Variant(Plane(0, 1, 0, 2)) },
		{ "vector2i from vector2 truncates", Variant::VECTOR2I, { Vector2(-1.7, 2.9) }, Callable::CallError::CALL_OK, 0, 0, Variant(Vector2i(-1, 2)) },
		{ "transform3d from two axes and origins", Variant::TRANSFORM3D, { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(4, 5, 6) }, Callable::CallError::CALL_OK, 0, 0, Variant(Transform3D(Basis(), Vector3(4, 5, 6))) },
		{ "string from name", Variant::STRING, { StringName("abc") }, Callable::CallError::CALL_OK, 0, 0, Variant("abc") },
		{ "node path from name", Variant::NODE_PATH, { StringName("a/b") }, Callable::CallError::CALL_OK, 0, 0, Variant(NodePath("a/b")) },
		{ "packed from another packed type", Variant::PACKED_INT32_ARRAY, { PackedByteArray() }, Callable::CallError::CALL_INVALID_ARGUMENT, 0, Variant::ARRAY, Variant(7) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Callable::CallError ce;
		const Variant v = construct(c.type, c.args, ce, Variant(7));
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, c.expected);
		EXPECT_EQ(v.get_type(), c.result.get_type());
		EXPECT_TRUE(v.hash_compare(c.result)) << str(v.stringify());
	}
}

TEST_F(VariantConstructTest, ObjectFromAnyOtherTypeLeavesANullObject) {
	Callable::CallError ce;
	const Variant v = construct(Variant::OBJECT, { Vector2(1, 2) }, ce, Variant(3));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, Variant::NIL);
	EXPECT_EQ(v.get_type(), Variant::OBJECT);
	EXPECT_EQ(v.get_validated_object(), nullptr);
}

TEST_F(VariantConstructTest, ArrayCopyShares) {
	Array a = { 1 };
	Callable::CallError ce;
	Array b = construct(Variant::ARRAY, { a }, ce);
	b.push_back(2);
	EXPECT_EQ(a.size(), 2);
}

TEST_F(VariantConstructTest, DefaultArrayReplacesTheSharedOneWithoutEmptyingIt) {
	Array shared = { 1, 2 };
	Variant target = shared;
	Callable::CallError ce;
	Variant::construct(Variant::ARRAY, target, nullptr, 0, ce);
	EXPECT_EQ(Array(target).size(), 0);
	EXPECT_EQ(shared.size(), 2);
}

TEST_F(VariantConstructTest, ArrayFromPackedConvertsEveryElement) {
	Callable::CallError ce;
	const Array a = construct(Variant::ARRAY, { PackedByteArray({ 1, 255 }) }, ce);
	// Reached through the conversion of index 1, as registration order says.
	ASSERT_EQ(a.size(), 2);
	EXPECT_EQ(a[1], Variant(255));
	Variant out;
	const PackedFloat32Array packed({ 0.5f });
	const Variant arg = packed;
	const Variant *args[] = { &arg };
	Variant::get_validated_constructor(Variant::ARRAY, 6)(&out, args);
	ASSERT_EQ(Array(out).size(), 1);
	EXPECT_EQ(Array(out)[0].get_type(), Variant::FLOAT);
}

// --- Kinds called directly --------------------------------------------------------

TEST_F(VariantConstructTest, ConvertingConstructorNamesTheLowestFailingArgumentAndBuildsAnyway) {
	typedef ConvertingConstructor<Rect2, double, double, double, double> Rect2FromFloats;
	{
		const Variant a0 = 1.0, a1 = Vector2(5, 5), a2 = 3.0, a3 = true;
		const Variant *args[] = { &a0, &a1, &a2, &a3 };
		Variant r;
		Callable::CallError ce;
		Rect2FromFloats::construct(r, args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(ce.argument, 1);
		EXPECT_EQ(ce.expected, Variant::FLOAT);
		EXPECT_EQ(Rect2(r), Rect2(1, 0, 3, 1));
	}
	{
		const Variant a0 = Vector2(), a1 = "x", a2 = 3.0, a3 = 4.0;
		const Variant *args[] = { &a0, &a1, &a2, &a3 };
		Variant r;
		Callable::CallError ce;
		Rect2FromFloats::construct(r, args, ce);
		EXPECT_EQ(ce.argument, 0);
	}
}

TEST_F(VariantConstructTest, NumberFromStringRefusesOtherTypes) {
	const Variant arg = 5;
	const Variant *args[] = { &arg };
	Variant r = "kept";
	Callable::CallError ce;
	NumberFromStringConstructor<int64_t>::construct(r, args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.expected, Variant::STRING);
	EXPECT_EQ(r, Variant("kept"));
}

TEST_F(VariantConstructTest, ObjectFromObjectWithAFloatLeavesNil) {
	const Variant arg = 1.5;
	const Variant *args[] = { &arg };
	Variant r = 3;
	Callable::CallError ce;
	ObjectFromObjectConstructor::construct(r, args, ce);
	EXPECT_EQ(r.get_type(), Variant::NIL);
	EXPECT_EQ(ce.expected, Variant::OBJECT);
}

TEST_F(VariantConstructTest, CallableFromNilObjectAndNames) {
	Callable::CallError ce;
	const Callable c = construct(Variant::CALLABLE, { Variant(), "run" }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(c.get_method(), StringName("run"));
	EXPECT_EQ(c.get_object_id(), ObjectID());

	ErrorCapture errors;
	const Variant empty = construct(Variant::CALLABLE, { Variant(), StringName() }, ce);
	EXPECT_TRUE(Callable(empty).is_null());
	EXPECT_TRUE(errors.contains("Method argument to Callable constructor must be a non-empty string."));

	// Called directly: through the table an int name fits no constructor.
	const Variant nil, five = 5;
	const Variant *args[] = { &nil, &five };
	Variant refused = 9;
	SignalFromObjectConstructor::construct(refused, args, ce);
	EXPECT_EQ(refused, Variant(9));
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(ce.expected, Variant::STRING_NAME);
}

TEST_F(VariantConstructTest, TypedContainersTakeAStringClassName) {
	Callable::CallError ce;
	const Array a = construct(Variant::ARRAY, { Array({ 1, 2.0 }), int64_t(Variant::INT), String(), Variant() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(a[1].get_type(), Variant::INT);

	Dictionary base;
	base[1] = "x";
	// A String class name is taken for the dictionary as for the array.
	const Dictionary d = construct(Variant::DICTIONARY, { base, int64_t(Variant::INT), String(), Variant(), int64_t(Variant::STRING), StringName(), Variant() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(d.is_typed());
	EXPECT_EQ(d.size(), 1);

	const Variant refused = construct(Variant::DICTIONARY, { base, 1.5, StringName(), Variant(), 1, StringName(), Variant() }, ce, Variant(4));
	EXPECT_EQ(refused, Variant(4));
	EXPECT_EQ(ce.argument, 1);
	EXPECT_EQ(ce.expected, Variant::INT);
}

TEST_F(VariantConstructTest, PointerForms) {
	alignas(Vector2) uint8_t storage[sizeof(Vector2)];
	const double x = 1.5, y = -2;
	const void *args[] = { &x, &y };
	Variant::get_ptr_constructor(Variant::VECTOR2, 3)(storage, args);
	EXPECT_EQ(*reinterpret_cast<Vector2 *>(storage), Vector2(1.5, -2));

	alignas(String) uint8_t text[sizeof(String)];
	const StringName name("abc");
	const void *name_args[] = { &name };
	Variant::get_ptr_constructor(Variant::STRING, 2)(text, name_args);
	EXPECT_EQ(*reinterpret_cast<String *>(text), String("abc"));
	reinterpret_cast<String *>(text)->~String();

	const uint8_t truth = 7;
	bool out = false;
	const void *bool_args[] = { &truth };
	Variant::get_ptr_constructor(Variant::BOOL, 1)(&out, bool_args);
	EXPECT_TRUE(out);

	ErrorCapture errors;
	int64_t untouched = 5;
	Variant::get_ptr_constructor(Variant::NIL, 0)(&untouched, nullptr);
	EXPECT_EQ(untouched, 5);
	EXPECT_TRUE(errors.contains("Cannot ptrcall nil constructor"));
}

TEST_F(VariantConstructTest, ValidatedFormsTrustTheirArguments) {
	const Variant a = Vector3(1, 0, 0), b = 0.0;
	const Variant *args[] = { &a, &b };
	Variant r = Basis();
	Variant::get_validated_constructor(Variant::QUATERNION, 3)(&r, args);
	EXPECT_EQ(r.get_type(), Variant::QUATERNION);
	EXPECT_EQ(Quaternion(r), Quaternion(0, 0, 0, 1));
}
