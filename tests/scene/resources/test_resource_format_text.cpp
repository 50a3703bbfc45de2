#include "tests/scene/resources/scene_resource_fixture.h"

#include "core/io/file_access.h"

namespace {

class TextFormatTest : public SceneResourceTest {
protected:
	ResTestDir dir;

	std::string read_res(const std::string &p_rel) {
		const std::vector<uint8_t> b = dir.read("res/" + p_rel);
		return std::string(b.begin(), b.end());
	}

	Ref<Resource> load(const String &p_path, Error *r_error = nullptr) {
		return ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_IGNORE, r_error);
	}
};

TEST_F(TextFormatTest, SceneSavedLoadedAndSavedAgainKeepsItsBytes) {
	SceneNode *root = build_tree();
	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	ASSERT_EQ(ResourceSaver::save(scene, "res://main.tscn"), OK);
	const std::string first = read_res("main.tscn");
	EXPECT_EQ(first.rfind("[vx_scene format=3]\n\n[sub_resource type=\"ValueRes\" id=\"ValueRes_", 0), 0u) << first;
	EXPECT_NE(first.find("[node name=\"A\" type=\"SceneNode\" parent=\".\""), std::string::npos) << first;
	EXPECT_NE(first.find("groups=[\"b_group\", \"enemies\"]"), std::string::npos) << first;
	EXPECT_NE(first.find("[connection signal=\"hit\" from=\"A\" to=\".\" method=\"on_hit\" binds= [10]]"), std::string::npos) << first;

	const Ref<PackedScene> loaded = load("res://main.tscn");
	ASSERT_TRUE(loaded.is_valid());
	Node *copy = loaded->instantiate();
	expect_same_tree(root, copy);
	EXPECT_EQ(copy->get_scene_file_path(), String("res://main.tscn"));

	ASSERT_EQ(ResourceSaver::save(loaded, "res://main.tscn"), OK);
	EXPECT_EQ(read_res("main.tscn"), first);

	// Packing the loaded copy and saving it gives the same file too.
	Ref<PackedScene> repacked;
	repacked.instantiate();
	ASSERT_EQ(repacked->pack(copy), OK);
	ASSERT_EQ(ResourceSaver::save(repacked, "res://main.tscn"), OK);
	EXPECT_EQ(read_res("main.tscn"), first);
	memdelete(copy);
	memdelete(root);
}

TEST_F(TextFormatTest, ResourceFileRoundTripsAndExternalReferencesLoad) {
	Ref<ValueRes> res;
	res.instantiate();
	res->set_value(7);
	ASSERT_EQ(ResourceSaver::save(res, "res://value.tres"), OK);
	EXPECT_EQ(read_res("value.tres"), "[vx_resource type=\"ValueRes\" format=3]\n\n[resource]\nvalue = 7\n");
	const Ref<ValueRes> back = load("res://value.tres");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_value(), 7);
	EXPECT_EQ(String(ResourceLoader::get_resource_type("res://value.tres")), String("ValueRes"));

	dir.write_res("ext.tscn",
			"[vx_scene format=3]\n\n"
			"[ext_resource type=\"ValueRes\" path=\"res://value.tres\" id=\"1\"]\n\n"
			"[node name=\"Root\" type=\"SceneNode\"]\n"
			"res = ExtResource(1)\n");
	const Ref<PackedScene> scene = load("res://ext.tscn");
	ASSERT_TRUE(scene.is_valid());
	SceneNode *n = Object::cast_to<SceneNode>(scene->instantiate());
	ASSERT_NE(n, nullptr);
	ASSERT_TRUE(n->get_res().is_valid());
	EXPECT_EQ(n->get_res()->get_value(), 7);
	List<String> deps;
	ResourceLoader::get_dependencies("res://ext.tscn", &deps);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(deps.front()->get(), String("res://value.tres"));
	memdelete(n);

	// Renaming a dependency rewrites only its tag.
	HashMap<String, String> renames;
	renames["res://value.tres"] = "res://moved.tres";
	ASSERT_EQ(ResourceFormatLoaderText::singleton->rename_dependencies("res://ext.tscn", renames), OK);
	EXPECT_EQ(read_res("ext.tscn"),
			"[vx_scene format=3]\n\n"
			"[ext_resource type=\"ValueRes\" path=\"res://moved.tres\" id=\"1\"]\n\n"
			"[node name=\"Root\" type=\"SceneNode\"]\n"
			"res = ExtResource(1)\n");
	EXPECT_FALSE(dir.res_exists("ext.tscn.depren"));
}

TEST_F(TextFormatTest, PathsWithQuotesAreEscaped) {
	Ref<ValueRes> res;
	res.instantiate();
	res->set_value(3);
	const String odd = "res://we\"ird.tres";
	ASSERT_EQ(ResourceSaver::save(res, odd), OK);
	const Ref<ValueRes> saved = load(odd);
	ASSERT_TRUE(saved.is_valid());
	saved->set_path(odd);

	SceneNode *root = memnew(SceneNode);
	root->set_name("Root");
	root->set_res(saved);
	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	ASSERT_EQ(ResourceSaver::save(scene, "res://odd.tscn"), OK);
	EXPECT_NE(read_res("odd.tscn").find("path=\"res://we\\\"ird.tres\""), std::string::npos) << read_res("odd.tscn");
	const Ref<PackedScene> back = load("res://odd.tscn");
	ASSERT_TRUE(back.is_valid());
	SceneNode *n = Object::cast_to<SceneNode>(back->instantiate());
	ASSERT_NE(n, nullptr);
	ASSERT_TRUE(n->get_res().is_valid());
	EXPECT_EQ(n->get_res()->get_value(), 3);
	memdelete(n);
	memdelete(root);
}

TEST_F(TextFormatTest, SaveRefusesNonScenesAsTscnAndKeepsTheOldFileOnFailure) {
	Ref<ValueRes> res;
	res.instantiate();
	EXPECT_EQ(ResourceFormatSaverText::singleton->save(res, "res://x.tscn"), ERR_FILE_UNRECOGNIZED);
	EXPECT_FALSE(dir.res_exists("x.tscn"));
	// A folder where the temporary file would go: the save fails and the
	// target stays as it was.
	dir.write_res("keep.tres", "old");
	std::filesystem::create_directories(dir.root / "res" / "keep.tres.tmp");
	ErrorCapture errors;
	EXPECT_NE(ResourceSaver::save(res, "res://keep.tres"), OK);
	EXPECT_EQ(read_res("keep.tres"), "old");
}

// Malformed files fail the load with an error and no result; none of them
// may crash or read out of bounds (the sanitizer builds run this too).
TEST_F(TextFormatTest, MalformedFilesFailCleanly) {
	struct Case {
		const char *what;
		const char *text;
	};
	const Case cases[] = {
		{ "header only", "[vx_scene format=3]\n" },
		{ "newer format", "[vx_scene format=5]\n\n[node name=\"R\" type=\"Node\"]\n" },
		{ "unknown header", "[vx_thing format=3]\n\n[node name=\"R\" type=\"Node\"]\n" },
		{ "node without name", "[vx_scene format=3]\n\n[node type=\"Node\"]\n" },
		{ "unknown class", "[vx_scene format=3]\n\n[node name=\"R\" type=\"NoSuchClass\"]\n[node name=\"C\" type=\"NoSuchClass\" parent=\".\"]\n" },
		{ "placeholder root", "[vx_scene format=3]\n\n[node name=\"R\" instance_placeholder=\"res://x.tscn\"]\n" },
		{ "connection without signal", "[vx_scene format=3]\n\n[node name=\"R\" type=\"Node\"]\n\n[connection from=\".\" to=\".\" method=\"m\"]\n" },
		{ "undeclared sub-resource", "[vx_scene format=3]\n\n[node name=\"R\" type=\"SceneNode\"]\nres = SubResource(\"9\")\n" },
		{ "undeclared external", "[vx_scene format=3]\n\n[node name=\"R\" type=\"SceneNode\"]\nres = ExtResource(\"9\")\n" },
		{ "missing external file", "[vx_scene format=3]\n\n[ext_resource type=\"ValueRes\" path=\"res://none.tres\" id=\"1\"]\n\n[node name=\"R\" type=\"Node\"]\n" },
		{ "resource tag in a scene", "[vx_scene format=3]\n\n[resource]\n" },
		{ "cut inside a value", "[vx_scene format=3]\n\n[node name=\"R\" type=\"SceneNode\"]\nitems = [1, 2" },
		{ "cut inside a tag", "[vx_scene format=3]\n\n[node name=\"R\" type=" },
		{ "sub-resource of a node class", "[vx_resource type=\"ValueRes\" format=3]\n\n[sub_resource type=\"Node\" id=\"a\"]\n\n[resource]\n" },
		{ "tag after main resource", "[vx_resource type=\"ValueRes\" format=3]\n\n[resource]\nvalue = 1\n[node name=\"x\"]\n" },
	};
	for (const Case &c : cases) {
		dir.write_res("bad.tscn", c.text);
		ErrorCapture errors;
		Error err = OK;
		const Ref<Resource> res = load("res://bad.tscn", &err);
		Node *n = nullptr;
		if (res.is_valid()) {
			// Loading may succeed (an unknown class becomes a plain node);
			// instantiating must then work or fail without damage.
			n = Object::cast_to<PackedScene>(res.ptr()) ? Object::cast_to<PackedScene>(res.ptr())->instantiate() : nullptr;
			if (n) {
				memdelete(n);
			}
		} else {
			EXPECT_NE(err, OK) << c.what;
			EXPECT_GT(errors.count_reports(), 0u) << c.what;
		}
	}
}

TEST_F(TextFormatTest, InheritedSceneAndPlaceholderTags) {
	SceneNode *root = build_tree();
	Ref<PackedScene> base;
	base.instantiate();
	ASSERT_EQ(base->pack(root), OK);
	ASSERT_EQ(ResourceSaver::save(base, "res://base.tscn"), OK);
	memdelete(root);

	dir.write_res("derived.tscn",
			"[vx_scene format=3]\n\n"
			"[ext_resource type=\"PackedScene\" path=\"res://base.tscn\" id=\"1\"]\n\n"
			"[node name=\"Root\" instance=ExtResource(\"1\")]\n"
			"hp = 99\n\n"
			"[node name=\"A\" parent=\".\"]\n"
			"hp = 6\n\n"
			"[node name=\"Later\" parent=\".\" instance_placeholder=\"res://base.tscn\"]\n");
	const Ref<PackedScene> derived = load("res://derived.tscn");
	ASSERT_TRUE(derived.is_valid());
	const Ref<SceneState> s = derived->get_state();
	EXPECT_GE(s->get_base_scene_index(), 0);
	EXPECT_TRUE(s->is_node_instance_placeholder(2));
	SceneNode *n = Object::cast_to<SceneNode>(derived->instantiate());
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(n->get_hp(), 99);
	SceneNode *a = Object::cast_to<SceneNode>(n->get_node_or_null(NodePath("A")));
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->get_hp(), 6);
	EXPECT_NE(Object::cast_to<InstancePlaceholder>(n->get_node_or_null(NodePath("Later"))), nullptr);
	memdelete(n);
}

} // namespace

namespace {

TEST_F(TextFormatTest, SetUidRewritesOnlyTheHeaderAndClassesAreListed) {
	dir.write_res("u.tres", "[vx_resource type=\"ValueRes\" format=3]\n\n[sub_resource type=\"ValueRes\" id=\"a\"]\nvalue = 1\n\n[resource]\nvalue = 2\n");
	const ResourceUID::ID uid = 123456789;
	EXPECT_EQ(ResourceFormatSaverText::singleton->set_uid("res://u.txt", uid), ERR_FILE_UNRECOGNIZED);
	ASSERT_EQ(ResourceFormatSaverText::singleton->set_uid("res://u.tres", uid), OK);
	EXPECT_EQ(read_res("u.tres"), "[vx_resource type=\"ValueRes\" format=3 uid=\"" + std::string(ResourceUID::id_to_text(uid).utf8().get_data()) + "\"]\n\n[sub_resource type=\"ValueRes\" id=\"a\"]\nvalue = 1\n\n[resource]\nvalue = 2\n");
	EXPECT_FALSE(dir.res_exists("u.tres.uidren"));
	EXPECT_EQ(ResourceFormatLoaderText::singleton->get_resource_uid("res://u.tres"), uid);

	dir.write_res("c.tscn",
			"[vx_scene format=3]\n\n[sub_resource type=\"ValueRes\" id=\"a\"]\n\n"
			"[node name=\"R\" type=\"SceneNode\"]\nres = SubResource(\"a\")\n\n"
			"[node name=\"I\" parent=\".\"]\n\n"
			"[connection signal=\"hit\" from=\".\" to=\".\" method=\"on_hit\"]\n\n"
			"[node name=\"Late\" type=\"Timer\" parent=\".\"]\n");
	HashSet<StringName> classes;
	ResourceFormatLoaderText::singleton->get_classes_used("res://c.tscn", &classes);
	EXPECT_EQ(classes.size(), 3u);
	EXPECT_TRUE(classes.has("PackedScene") && classes.has("ValueRes") && classes.has("SceneNode"));
}

TEST_F(TextFormatTest, LocalToSceneResourcesAreCopiedPerInstance) {
	SceneNode *root = memnew(SceneNode);
	root->set_name("Root");
	SceneNode *child = add(root, "Child", root);
	Ref<ValueRes> local;
	local.instantiate();
	local->set_value(5);
	local->set_local_to_scene(true);
	root->set_res(local);
	child->set_res(local);
	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	ASSERT_EQ(ResourceSaver::save(scene, "res://local.tscn"), OK);
	const Ref<PackedScene> loaded = load("res://local.tscn");
	ASSERT_TRUE(loaded.is_valid());
	SceneNode *a = Object::cast_to<SceneNode>(loaded->instantiate());
	SceneNode *b = Object::cast_to<SceneNode>(loaded->instantiate());
	ASSERT_TRUE(a && b);
	// One copy per instance, shared inside it.
	EXPECT_NE(a->get_res(), b->get_res());
	EXPECT_EQ(a->get_res(), Object::cast_to<SceneNode>(a->get_child(0))->get_res());
	EXPECT_EQ(a->get_res()->get_value(), 5);
	memdelete(a);
	memdelete(b);
	memdelete(root);
}

TEST_F(TextFormatTest, ConnectionsAreWrittenInAFixedOrder) {
	// Targets created in an order that differs from their names' order:
	// the file lists the connections by target path all the same.
	std::string files[2];
	for (int round = 0; round < 2; round++) {
		SceneNode *root = memnew(SceneNode);
		root->set_name("Root");
		SceneNode *first = add(root, round == 0 ? "Zed" : "Amy", root);
		SceneNode *second = add(root, round == 0 ? "Amy" : "Zed", root);
		SceneNode *amy = Object::cast_to<SceneNode>(root->get_node_or_null(NodePath("Amy")));
		SceneNode *zed = Object::cast_to<SceneNode>(root->get_node_or_null(NodePath("Zed")));
		root->connect("hit", Callable(zed, "on_hit"), Object::CONNECT_PERSIST);
		root->connect("hit", Callable(amy, "on_hit"), Object::CONNECT_PERSIST);
		(void)first;
		(void)second;
		root->move_child(amy, 0);
		Ref<PackedScene> scene;
		scene.instantiate();
		ASSERT_EQ(scene->pack(root), OK);
		ASSERT_EQ(ResourceSaver::save(scene, "res://order.tscn"), OK);
		files[round] = read_res("order.tscn");
		memdelete(root);
	}
	const size_t amy_at = files[0].find("to=\"Amy\"");
	const size_t zed_at = files[0].find("to=\"Zed\"");
	ASSERT_NE(amy_at, std::string::npos);
	EXPECT_LT(amy_at, zed_at);
	const std::string tail0 = files[0].substr(files[0].find("[connection"));
	const std::string tail1 = files[1].substr(files[1].find("[connection"));
	EXPECT_EQ(tail0, tail1);
}

} // namespace

// A node instanced from res://sub.tscn ("Sub" with a child "Inner"), with an
// ordinary child "Extra" added to the instance and a child "Hidden" added
// below the instance's own node "Inner", both owned by the outer root.
TEST_F(TextFormatTest, DuplicateByInstantiationCopiesOnlyWhatTheSceneFileLacks) {
	dir.write_res("sub.tscn", "[vx_scene format=3]\n\n[node name=\"Sub\" type=\"Node\"]\n\n[node name=\"Inner\" type=\"Node\" parent=\".\"]\n");
	const Ref<PackedScene> sub = load("res://sub.tscn");
	ASSERT_TRUE(sub.is_valid());
	Node *top = memnew(Node);
	Node *inst = sub->instantiate();
	ASSERT_NE(inst, nullptr);
	ASSERT_EQ(inst->get_scene_file_path(), String("res://sub.tscn"));
	top->add_child(inst);
	inst->set_owner(top);
	Node *extra = memnew(Node);
	extra->set_name("Extra");
	inst->add_child(extra);
	extra->set_owner(top);
	Node *hidden = memnew(Node);
	hidden->set_name("Hidden");
	inst->get_node(NodePath("Inner"))->add_child(hidden);
	hidden->set_owner(top);

	for (const bool by_instance : { true, false }) {
		SCOPED_TRACE(by_instance);
		// The default flags include instancing.
		Node *copy = inst->duplicate(by_instance ? int(Node::DUPLICATE_DEFAULT) : Node::DUPLICATE_SIGNALS | Node::DUPLICATE_GROUPS | Node::DUPLICATE_SCRIPTS);
		ASSERT_NE(copy, nullptr);
		ASSERT_EQ(copy->get_child_count(), 2);
		EXPECT_EQ(String(copy->get_child(0)->get_name()), String("Inner"));
		EXPECT_EQ(String(copy->get_child(1)->get_name()), String("Extra"));
		Node *inner = copy->get_child(0);
		ASSERT_EQ(inner->get_child_count(), 1);
		EXPECT_EQ(String(inner->get_child(0)->get_name()), String("Hidden"));
		// Only an instanced copy owns what its scene file made.
		EXPECT_EQ(inner->get_owner(), by_instance ? copy : nullptr);
		EXPECT_EQ(copy->get_scene_file_path(), String("res://sub.tscn"));
		memdelete(copy);
	}

	// A scene file that no longer loads gives no copy.
	inst->set_scene_file_path("res://gone.tscn");
	ErrorCapture errors;
	EXPECT_EQ(inst->duplicate(), nullptr);
	EXPECT_TRUE(errors.contains("Condition \"res.is_null()\" is true. Returning: nullptr")) << testing::PrintToString(errors.lines());
	memdelete(top);
}
