#include "core/object/vx_virtual_method.h"

#include "core/object/class_db.h"
#include "tests/core/object/object_test_access.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TestServer {
	enum BodyMode {
		BODY_MODE_STATIC,
		BODY_MODE_KINEMATIC,
		BODY_MODE_RIGID,
	};
};

} // namespace

VX_ENUM_TYPE_NAME(TestServer::BodyMode)

namespace {

class Probe : public Object {
	VXCLASS(Probe, Object);

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED_CONST(TestServer::BodyMode, _body_get_mode, RID)
	VXVIRTUAL_REQUIRED(Transform2D, _get_xform, RID, int32_t)
	VXVIRTUAL_CONST(bool, _is_on)
	VXVIRTUAL(void, _tick, double)
	VXVIRTUAL_COMPAT(_tick_bind_compat, void, _tick)
	VXVIRTUAL_CONST(Variant, _get_data)
	VXVIRTUAL_CONST(void, _nothing)
	VXVIRTUAL_CONST(float, _get_real)
	VXVIRTUAL_CONST(uint32_t, _get_layer)
	VXVIRTUAL_CONST(ObjectID, _get_owner_id)

public:
	// Forwarding members: a missing override yields the type's default.
	TestServer::BodyMode body_get_mode(RID p_body) const {
		TestServer::BodyMode ret = TestServer::BodyMode(0);
		_vxvirtual__body_get_mode_call(p_body, ret);
		return ret;
	}
	Transform2D get_xform(RID p_rid, int32_t p_index) {
		Transform2D ret;
		_vxvirtual__get_xform_call(p_rid, p_index, ret);
		return ret;
	}

	friend class VirtualMethods;
	friend class VirtualMethodsThreads;
	friend class VirtualMethodDescriptions;
};

void Probe::_bind_methods() {
	VXVIRTUAL_BIND(_body_get_mode, "body");
	VXVIRTUAL_BIND(_get_xform, "rid", "index");
	VXVIRTUAL_BIND(_is_on);
	VXVIRTUAL_BIND(_tick, "delta");
	VXVIRTUAL_BIND_COMPAT(_tick_bind_compat);
	VXVIRTUAL_BIND(_get_data);
	VXVIRTUAL_BIND(_nothing);
	VXVIRTUAL_BIND(_get_real);
	VXVIRTUAL_BIND(_get_layer);
	VXVIRTUAL_BIND(_get_owner_id);
}

// The extension library side: lookups and calls it has seen.
struct Library {
	std::map<std::string, void *> functions;
	std::vector<std::string> lookups;
	std::vector<uint32_t> hashes;
	std::vector<std::string> calls;

	static void *lookup_with_hash(void *p_userdata, const StringName *p_name, uint32_t p_hash) {
		Library *lib = static_cast<Library *>(p_userdata);
		const std::string name = String(*p_name).utf8().get_data();
		lib->lookups.push_back(name);
		lib->hashes.push_back(p_hash);
		auto it = lib->functions.find(name);
		return it == lib->functions.end() ? nullptr : it->second;
	}
	static void *lookup(void *p_userdata, const StringName *p_name) {
		Library *lib = static_cast<Library *>(p_userdata);
		const std::string name = String(*p_name).utf8().get_data();
		lib->lookups.push_back(name);
		auto it = lib->functions.find(name);
		return it == lib->functions.end() ? nullptr : it->second;
	}
	static void call_with_data(void *p_instance, const StringName *p_name, void *p_data, const void **p_args, void *r_ret) {
		Library *lib = static_cast<Library *>(p_instance);
		lib->calls.push_back("data:" + std::string(String(*p_name).utf8().get_data()));
		reinterpret_cast<vx_virtual::ExtensionVirtualCall>(p_data)(p_instance, p_args, r_ret);
	}
};

// Library implementations, in the pointer-call encoding.
void ext_body_get_mode(void *p_instance, const void **p_args, void *r_ret) {
	Library *lib = static_cast<Library *>(p_instance);
	const RID rid = *static_cast<const RID *>(p_args[0]);
	lib->calls.push_back("body_get_mode:" + std::to_string(rid.get_id()));
	*static_cast<int64_t *>(r_ret) = TestServer::BODY_MODE_KINEMATIC;
}
void ext_tick(void *p_instance, const void **p_args, void *r_ret) {
	Library *lib = static_cast<Library *>(p_instance);
	lib->calls.push_back("tick:" + std::to_string(*static_cast<const double *>(p_args[0])) + (r_ret ? ":ret" : ":noret"));
}
void ext_tick_old(void *p_instance, const void **p_args, void *r_ret) {
	Library *lib = static_cast<Library *>(p_instance);
	lib->calls.push_back(std::string("tick_old") + (p_args ? ":args" : ":noargs") + (r_ret ? ":ret" : ":noret"));
}
void ext_writes_nothing(void *p_instance, const void **p_args, void *) {
	Library *lib = static_cast<Library *>(p_instance);
	lib->calls.push_back(std::string("nothing") + (p_args ? ":args" : ":noargs"));
}

class VirtualMethods : public testing::Test {
protected:
	Probe *probe = nullptr;
	Library lib;
	ObjectVXExtension ext;

	void SetUp() override {
		probe = memnew(Probe);
		ext.class_userdata = &lib;
		ext.virtual_lookup_with_hash = &Library::lookup_with_hash;
	}
	void TearDown() override {
		memdelete(probe);
	}

	void attach_library(Probe *p_probe) { ObjectTestAccess::attach_extension(p_probe, &ext, &lib); }
	ScriptedInstance *attach_script(Probe *p_probe) {
		ScriptedInstance *si = memnew(ScriptedInstance);
		p_probe->set_script_instance(si);
		return si;
	}

	static TestServer::BodyMode mode_of(Probe *p_probe) { return p_probe->body_get_mode(RID::from_uint64(7)); }
	static bool call_tick(Probe *p_probe, double p_delta) { return p_probe->_vxvirtual__tick_call(p_delta); }
};

TEST_F(VirtualMethods, ScriptAnswersFirstAndResultsConvert) {
	ScriptedInstance *si = attach_script(probe);
	Variant answer = 2.0;
	si->methods["_body_get_mode"] = [&](const Variant **, int, Callable::CallError &) { return answer; };
	lib.functions["_body_get_mode"] = reinterpret_cast<void *>(&ext_body_get_mode);
	attach_library(probe);

	EXPECT_EQ(mode_of(probe), TestServer::BODY_MODE_RIGID);
	ASSERT_EQ(si->received.size(), 1u);
	EXPECT_EQ(si->received[0].argcount, 1);
	EXPECT_EQ(si->received[0].args[0].get_type(), Variant::RID);
	// The extension is not asked while the script answers.
	EXPECT_TRUE(lib.calls.empty());

	answer = Variant();
	EXPECT_EQ(mode_of(probe), TestServer::BODY_MODE_STATIC);

	// A script result of another type never refuses: nil gives identity.
	si->methods["_get_xform"] = [](const Variant **, int, Callable::CallError &) { return Variant(); };
	Transform2D t;
	t.columns[2] = Vector2(5, 5);
	EXPECT_TRUE(probe->_vxvirtual__get_xform_call(RID(), 3, t));
	EXPECT_EQ(t, Transform2D());
}

TEST_F(VirtualMethods, ScriptCallErrorFallsThrough) {
	ScriptedInstance *si = attach_script(probe);
	si->methods["_body_get_mode"] = [](const Variant **, int, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
		r_error.expected = 0;
		return Variant(int64_t(2));
	};
	lib.functions["_body_get_mode"] = reinterpret_cast<void *>(&ext_body_get_mode);
	attach_library(probe);
	ErrorCapture errors;
	EXPECT_EQ(mode_of(probe), TestServer::BODY_MODE_KINEMATIC);
	EXPECT_EQ(lib.calls, (std::vector<std::string> { "body_get_mode:7" }));
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST_F(VirtualMethods, ArgumentlessAndResultlessShapes) {
	ScriptedInstance *si = attach_script(probe);
	si->methods["_is_on"] = [](const Variant **, int, Callable::CallError &) { return Variant(true); };
	si->methods["_tick"] = [](const Variant **, int, Callable::CallError &) { return Variant("ignored"); };
	bool on = false;
	EXPECT_TRUE(probe->_vxvirtual__is_on_call(on));
	EXPECT_TRUE(on);
	EXPECT_TRUE(call_tick(probe, 0.5));
	ASSERT_EQ(si->received.size(), 2u);
	EXPECT_TRUE(si->received[0].args_null);
	EXPECT_EQ(si->received[0].argcount, 0);
	EXPECT_EQ(si->received[1].args[0].get_type(), Variant::FLOAT);

	probe->set_script_instance(nullptr);
	lib.functions["_tick"] = reinterpret_cast<void *>(&ext_tick);
	lib.functions["_nothing"] = reinterpret_cast<void *>(&ext_writes_nothing);
	attach_library(probe);
	EXPECT_TRUE(call_tick(probe, 0.25));
	EXPECT_TRUE(probe->_vxvirtual__nothing_call());
	EXPECT_EQ(lib.calls, (std::vector<std::string> { "tick:0.250000:noret", "nothing:noargs" }));
}

TEST_F(VirtualMethods, UnwrittenExtensionResultsReadAsDefaults) {
	for (const char *name : { "_is_on", "_get_real", "_get_layer", "_get_owner_id", "_get_data" }) {
		lib.functions[name] = reinterpret_cast<void *>(&ext_writes_nothing);
	}
	attach_library(probe);
	bool on = true;
	float real = 1.5f;
	uint32_t layer = 9;
	ObjectID id(uint64_t(77));
	Variant data = 3;
	EXPECT_TRUE(probe->_vxvirtual__is_on_call(on));
	EXPECT_TRUE(probe->_vxvirtual__get_real_call(real));
	EXPECT_TRUE(probe->_vxvirtual__get_layer_call(layer));
	EXPECT_TRUE(probe->_vxvirtual__get_owner_id_call(id));
	EXPECT_TRUE(probe->_vxvirtual__get_data_call(data));
	EXPECT_FALSE(on);
	EXPECT_EQ(real, 0.0f);
	EXPECT_EQ(layer, 0u);
	EXPECT_TRUE(id.is_null());
	EXPECT_EQ(data.get_type(), Variant::NIL);
}

TEST_F(VirtualMethods, CallWithDataIsUsedWhenOffered) {
	lib.functions["_body_get_mode"] = reinterpret_cast<void *>(&ext_body_get_mode);
	ext.virtual_lookup_with_hash = nullptr;
	ext.virtual_data_lookup_with_hash = &Library::lookup_with_hash;
	ext.virtual_call_with_data = &Library::call_with_data;
	attach_library(probe);
	EXPECT_EQ(mode_of(probe), TestServer::BODY_MODE_KINEMATIC);
	EXPECT_EQ(lib.calls, (std::vector<std::string> { "data:_body_get_mode", "body_get_mode:7" }));
	ASSERT_EQ(lib.hashes.size(), 1u);
	EXPECT_EQ(lib.hashes[0], Probe::_vxvirtual__body_get_mode_get_method_info().get_compatibility_hash());
}

TEST_F(VirtualMethods, LookupOncePerObjectAndDeclaration) {
	lib.functions["_tick"] = reinterpret_cast<void *>(&ext_tick);
	Probe *second = memnew(Probe);
	attach_library(probe);
	attach_library(second);
	EXPECT_TRUE(call_tick(probe, 1));
	EXPECT_TRUE(call_tick(probe, 2));
	EXPECT_TRUE(probe->_vxvirtual__tick_overridden());
	EXPECT_TRUE(call_tick(second, 3));
	// Nothing found is not asked again on that object.
	EXPECT_FALSE(probe->_vxvirtual__is_on_overridden());
	bool on = false;
	EXPECT_FALSE(probe->_vxvirtual__is_on_call(on));
	EXPECT_EQ(lib.lookups, (std::vector<std::string> { "_tick", "_tick", "_is_on" }));
	memdelete(second);
}

TEST_F(VirtualMethods, OverriddenQueryWithoutScriptOrLibrary) {
	EXPECT_FALSE(probe->_vxvirtual__tick_overridden());
	// The cache stayed unset: a library attached later is asked.
	lib.functions["_tick"] = reinterpret_cast<void *>(&ext_tick);
	attach_library(probe);
	EXPECT_TRUE(probe->_vxvirtual__tick_overridden());
	EXPECT_TRUE(lib.calls.empty());

	Probe *scripted = memnew(Probe);
	ScriptedInstance *si = attach_script(scripted);
	si->methods["_tick"] = [](const Variant **, int, Callable::CallError &) { return Variant(); };
	EXPECT_TRUE(scripted->_vxvirtual__tick_overridden());
	EXPECT_FALSE(scripted->_vxvirtual__is_on_overridden());
	EXPECT_TRUE(si->received.empty());
	memdelete(scripted);
}

TEST_F(VirtualMethods, MissingRequiredReportsOncePerProcess) {
	Probe *second = memnew(Probe);
	ErrorCapture errors;
	EXPECT_EQ(mode_of(probe), TestServer::BODY_MODE_STATIC);
	EXPECT_EQ(mode_of(second), TestServer::BODY_MODE_STATIC);
	EXPECT_FALSE(call_tick(probe, 1));
	EXPECT_EQ(errors.count_reports(), 1);
	EXPECT_TRUE(errors.contains("Required virtual method Probe::_body_get_mode must be overridden before calling."));
	EXPECT_TRUE(errors.contains("_vxvirtual__body_get_mode_call"));
	EXPECT_TRUE(errors.contains("test_virtual_methods.cpp"));

	// Defaults of the forwarding members.
	EXPECT_EQ(probe->get_xform(RID(), 0), Transform2D());
	EXPECT_EQ(errors.count_reports(), 2);
	EXPECT_EQ(second->get_xform(RID(), 0), Transform2D());
	EXPECT_EQ(errors.count_reports(), 2);
	memdelete(second);
}

TEST_F(VirtualMethods, CompatibilityDeclarationTakesOldLibraries) {
	// A library whose lookups take no hash.
	ext.virtual_lookup_with_hash = nullptr;
	ext.virtual_lookup = &Library::lookup;
	lib.functions["_tick"] = reinterpret_cast<void *>(&ext_tick_old);
	attach_library(probe);
	EXPECT_FALSE(call_tick(probe, 1));
	EXPECT_TRUE(probe->_vxvirtual__tick_bind_compat_call());
	EXPECT_EQ(lib.calls, (std::vector<std::string> { "tick_old:noargs:noret" }));
	// The current declaration did not ask the name-only lookup.
	EXPECT_EQ(lib.lookups, (std::vector<std::string> { "_tick" }));

	// The compatibility declaration has no script path.
	ScriptedInstance *si = attach_script(probe);
	si->methods["_tick"] = [](const Variant **, int, Callable::CallError &) { return Variant(); };
	EXPECT_TRUE(probe->_vxvirtual__tick_bind_compat_call());
	EXPECT_TRUE(si->received.empty());
}

class VirtualMethodDescriptions : public testing::Test {};

TEST_F(VirtualMethodDescriptions, FlagsResultsAndArguments) {
	struct FlagCase {
		MethodInfo info;
		uint32_t flags;
	};
	const std::vector<FlagCase> flags = {
		{ Probe::_vxvirtual__body_get_mode_get_method_info(), 140 },
		{ Probe::_vxvirtual__get_xform_get_method_info(), 136 },
		{ Probe::_vxvirtual__is_on_get_method_info(), 12 },
		{ Probe::_vxvirtual__tick_get_method_info(), 8 },
		{ Probe::_vxvirtual__tick_bind_compat_get_method_info(), 8 },
	};
	for (const FlagCase &c : flags) {
		EXPECT_EQ(c.info.flags, c.flags) << String(c.info.name).utf8().get_data();
	}

	const MethodInfo mode = Probe::_vxvirtual__body_get_mode_get_method_info();
	EXPECT_EQ(mode.name, String("_body_get_mode"));
	EXPECT_EQ(mode.return_info.type, Variant::INT);
	EXPECT_EQ(mode.return_info.usage, 65542u);
	EXPECT_EQ(mode.return_info.class_name, StringName("TestServer.BodyMode"));
	ASSERT_EQ(mode.arguments.size(), 1);
	EXPECT_EQ(mode.arguments[0].type, Variant::RID);
	EXPECT_TRUE(mode.arguments[0].name.is_empty());

	const MethodInfo xform = Probe::_vxvirtual__get_xform_get_method_info();
	EXPECT_EQ(xform.return_info.type, Variant::TRANSFORM2D);
	ASSERT_EQ(xform.argument_metadata.size(), 2);
	EXPECT_EQ(xform.argument_metadata[0], 0);
	EXPECT_EQ(xform.argument_metadata[1], 3);

	struct ResultCase {
		MethodInfo info;
		Variant::Type type;
		uint32_t usage;
		int32_t metadata;
		PropertyHint hint;
	};
	const std::vector<ResultCase> results = {
		{ Probe::_vxvirtual__nothing_get_method_info(), Variant::NIL, 6, 0, PROPERTY_HINT_NONE },
		{ Probe::_vxvirtual__get_data_get_method_info(), Variant::NIL, 131078, 0, PROPERTY_HINT_NONE },
		{ Probe::_vxvirtual__get_real_get_method_info(), Variant::FLOAT, 6, 9, PROPERTY_HINT_NONE },
		{ Probe::_vxvirtual__get_layer_get_method_info(), Variant::INT, 6, 7, PROPERTY_HINT_NONE },
		{ Probe::_vxvirtual__get_owner_id_get_method_info(), Variant::INT, 6, 8, PROPERTY_HINT_INT_IS_OBJECTID },
	};
	for (const ResultCase &c : results) {
		SCOPED_TRACE(String(c.info.name).utf8().get_data());
		EXPECT_EQ(c.info.return_info.type, c.type);
		EXPECT_EQ(c.info.return_info.usage, c.usage);
		EXPECT_EQ(c.info.return_metadata, c.metadata);
		EXPECT_EQ(c.info.return_info.hint, c.hint);
	}
	// No result and a Variant result hash apart.
	EXPECT_NE(Probe::_vxvirtual__nothing_get_method_info().get_compatibility_hash(), Probe::_vxvirtual__get_data_get_method_info().get_compatibility_hash());
}

TEST_F(VirtualMethodDescriptions, RegisteredWithArgumentNames) {
	Probe *probe = memnew(Probe);
	List<MethodInfo> methods;
	ClassDB::get_virtual_methods("Probe", &methods, true);
	bool found = false;
	for (const List<MethodInfo>::Element *E = methods.front(); E; E = E->next()) {
		const MethodInfo &m = E->get();
		if (m.name == String("_get_xform")) {
			found = true;
			EXPECT_EQ(m.flags, 136u);
			ASSERT_EQ(m.arguments.size(), 2);
			EXPECT_EQ(m.arguments[0].name, String("rid"));
			EXPECT_EQ(m.arguments[1].name, String("index"));
			// Names play no part in the hash.
			EXPECT_EQ(m.get_compatibility_hash(), Probe::_vxvirtual__get_xform_get_method_info().get_compatibility_hash());
		}
	}
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_virtual_method_compatibility_hashes("Probe", "_tick"),
			Vector<uint32_t> { Probe::_vxvirtual__tick_bind_compat_get_method_info().get_compatibility_hash() });
	memdelete(probe);
}

TEST(VirtualMethodsThreads, RacingFirstCallsAgree) {
	Library lib;
	lib.functions["_tick"] = reinterpret_cast<void *>(&ext_tick_old);
	ObjectVXExtension ext;
	ext.class_userdata = &lib;
	// Both threads may look up at once: this library answers from its fixed
	// table and records nothing.
	ext.virtual_lookup = [](void *p_userdata, const StringName *) -> void * {
		return static_cast<Library *>(p_userdata)->functions.at("_tick");
	};
	ext.virtual_call_with_data = [](void *, const StringName *, void *p_data, const void **, void *) {
		EXPECT_EQ(p_data, reinterpret_cast<void *>(&ext_tick_old));
	};
	Probe *probe = memnew(Probe);
	ObjectTestAccess::attach_extension(probe, &ext, &lib);
	std::atomic<int> ran { 0 };
	auto body = [&]() {
		for (int i = 0; i < 100; i++) {
			if (probe->_vxvirtual__tick_bind_compat_call()) {
				ran++;
			}
		}
	};
	std::thread a(body);
	std::thread b(body);
	a.join();
	b.join();
	EXPECT_EQ(ran.load(), 200);
	memdelete(probe);
}

} // namespace
