#include "core/core_bind.h"

#include "core/config/engine.h"

#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

Vector<uint8_t> bytes(std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> v;
	for (uint8_t b : p_bytes) {
		v.push_back(b);
	}
	return v;
}

class MarshallsTest : public testing::Test {
protected:
	CoreBind::Marshalls m;
};

TEST_F(MarshallsTest, ValuesRoundTrip) {
	Array arr;
	arr.push_back(1.5);
	arr.push_back("two");
	Dictionary dict;
	dict["k"] = Vector2(1, 2);
	const Variant values[] = { true, int64_t(-7), 2.25, String("text"), Color(1, 0, 0, 1), arr, dict, bytes({ 1, 2, 3 }) };
	for (const Variant &v : values) {
		ErrorCapture errors;
		const String b64 = m.variant_to_base64(v);
		EXPECT_FALSE(b64.is_empty());
		EXPECT_TRUE(m.base64_to_variant(b64) == v) << str(b64);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	// Integer header then the value, little-endian.
	EXPECT_EQ(str(m.variant_to_base64(int64_t(1))), str(m.raw_to_base64(bytes({ 2, 0, 0, 0, 1, 0, 0, 0 }))));
	// Bytes after the first value are ignored.
	EXPECT_TRUE(m.base64_to_variant(m.raw_to_base64(bytes({ 2, 0, 0, 0, 1, 0, 0, 0, 9, 9 }))) == Variant(int64_t(1)));
}

TEST_F(MarshallsTest, ObjectsOnlyWhenAllowed) {
	if (!ClassDB::class_exists("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	if (!ClassDB::class_exists("EncodedObjectAsID")) {
		ClassDB::register_class<EncodedObjectAsID>();
	}
	Ref<RefCounted> obj;
	obj.instantiate();
	const String as_id = m.variant_to_base64(Variant(obj.ptr()));
	for (bool allow : { false, true }) {
		const Variant decoded = m.base64_to_variant(as_id, allow);
		const EncodedObjectAsID *id = Object::cast_to<EncodedObjectAsID>(decoded.get_validated_object());
		ASSERT_NE(id, nullptr);
		EXPECT_EQ(id->get_object_id(), obj->get_instance_id());
	}

	const String whole = m.variant_to_base64(Variant(obj.ptr()), true);
	ErrorCapture errors;
	EXPECT_EQ(m.base64_to_variant(whole).get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Error when trying to decode Variant."));
}

TEST_F(MarshallsTest, RawAndUtf8) {
	{
		ErrorCapture errors;
		EXPECT_TRUE(m.base64_to_raw("").is_empty());
		EXPECT_EQ(str(m.utf8_to_base64("")), "");
		EXPECT_EQ(str(m.base64_to_utf8("")), "");
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(str(m.raw_to_base64(Vector<uint8_t>())), "");
		EXPECT_TRUE(errors.contains("Condition \"ret.is_empty()\" is true. Returning: ret"));
	}
	String accented;
	accented.append_utf8("h\xC3\xA9");
	EXPECT_EQ(str(m.utf8_to_base64(accented)), "aMOp");
	EXPECT_EQ(str(m.base64_to_utf8("aMOp")), "h\xC3\xA9");
	EXPECT_EQ(str(m.base64_to_utf8(m.raw_to_base64(bytes({ 0x41, 0x00, 0x42 })))), "A");
	EXPECT_EQ(str(m.base64_to_utf8(m.raw_to_base64(bytes({ 0xEF, 0xBB, 0xBF, 0x41 })))), "A");
	EXPECT_EQ(m.base64_to_raw("AAEC\nAwQF\r\nBg=="), bytes({ 0, 1, 2, 3, 4, 5, 6 }));
}

TEST_F(MarshallsTest, BadBase64IsRefusedByEveryDecoder) {
	const char *bad[] = { "QUI", "QU=I", "QUJD====", "QU JD", "QUJ*" };
	for (const char *text : bad) {
		ErrorCapture errors;
		EXPECT_TRUE(m.base64_to_raw(text).is_empty()) << text;
		EXPECT_EQ(m.base64_to_variant(text).get_type(), Variant::NIL) << text;
		EXPECT_EQ(str(m.base64_to_utf8(text)), "") << text;
		EXPECT_EQ(errors.count_reports(), 3u) << text;
		EXPECT_TRUE(errors.contains("CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK")) << text;
	}
	// Spaces before a line break or at the very end are allowed.
	EXPECT_EQ(m.base64_to_raw("QUJD \nREVG "), bytes({ 'A', 'B', 'C', 'D', 'E', 'F' }));
}

} // namespace

namespace {

class EngineBindTest : public testing::Test {
protected:
	::Engine engine;
	CoreBind::Engine bind;
};

TEST_F(EngineBindTest, ScriptSingletonsAreUserCreatedAndKeptAlive) {
	Ref<RefCounted> obj;
	obj.instantiate();
	bind.register_singleton("Scores", obj.ptr());
	EXPECT_TRUE(bind.has_singleton("Scores"));
	EXPECT_EQ(bind.get_singleton_object("Scores"), obj.ptr());
	const Vector<String> list = bind.get_singleton_list();
	EXPECT_EQ(str(list[list.size() - 1]), "Scores");
	List<::Engine::Singleton> records;
	engine.get_singletons(&records);
	EXPECT_EQ(records.back()->get().class_name, StringName("Scores"));

	// The script drops its own reference: the registered singleton lives on.
	const ObjectID id = obj->get_instance_id();
	obj.unref();
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	bind.unregister_singleton("Scores");
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	ErrorCapture errors;
	bind.unregister_singleton("Scores");
	EXPECT_TRUE(errors.contains("Attempt to remove unregistered singleton: 'Scores'."));
}

TEST_F(EngineBindTest, RegistrationRefusals) {
	Object *obj = memnew(Object);
	bind.register_singleton("First", obj);
	struct Case {
		const char *name;
		Object *instance;
		const char *error;
	};
	const Case cases[] = {
		{ "First", obj, "Singleton already registered: 'First'." },
		{ "1st", obj, "Singleton name is not a valid identifier: '1st'." },
		{ "has blank", obj, "Singleton name is not a valid identifier: 'has blank'." },
		{ "", obj, "Singleton name is not a valid identifier: ''." },
		{ "Nothing", nullptr, "Cannot register a null singleton: 'Nothing'." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		bind.register_singleton(c.name, c.instance);
		EXPECT_TRUE(errors.contains(c.error)) << c.name;
	}
	EXPECT_FALSE(bind.has_singleton("Nothing"));
	EXPECT_EQ(bind.get_singleton_object("First"), obj);

	engine.add_singleton(::Engine::Singleton("OS", obj));
	ErrorCapture errors;
	bind.unregister_singleton("OS");
	EXPECT_TRUE(errors.contains("Attempt to remove non-user created singleton: 'OS'."));
	EXPECT_TRUE(bind.has_singleton("OS"));
	bind.unregister_singleton("First");
	memdelete(obj);
}

TEST_F(EngineBindTest, ForwardedSettings) {
	bind.set_physics_jitter_fix(-1.0);
	EXPECT_EQ(bind.get_physics_jitter_fix(), 0.0);
	bind.set_max_fps(-5);
	EXPECT_EQ(bind.get_max_fps(), 0);
	const int ticks = bind.get_physics_ticks_per_second();
	{
		ErrorCapture errors;
		bind.set_physics_ticks_per_second(0);
		EXPECT_TRUE(errors.contains("Engine iterations per second must be greater than 0."));
	}
	EXPECT_EQ(bind.get_physics_ticks_per_second(), ticks);
	EXPECT_FALSE(bind.is_editor_hint());
	EXPECT_EQ(str(bind.get_architecture_name()), "x86_64");
}

} // namespace

#include "core/object/callable_method_pointer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> calls { 0 };
std::atomic<bool> release_worker { false };

int64_t answer() {
	calls++;
	return 42;
}

int64_t wait_for_release() {
	while (!release_worker.load()) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return 7;
}

int64_t needs_argument(int64_t p_value) {
	return p_value;
}

void wait_until_dead(const Ref<CoreBind::Thread> &p_thread) {
	while (p_thread->is_alive()) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

TEST(ScriptThread, RunsOnceAndHandsBackTheResult) {
	Ref<CoreBind::Thread> t;
	t.instantiate();
	EXPECT_EQ(str(t->get_id()), "0");
	ASSERT_EQ(t->start(callable_mp_static(&answer)), OK);
	EXPECT_TRUE(t->is_started());
	EXPECT_NE(str(t->get_id()), "0");
	wait_until_dead(t);
	EXPECT_TRUE(t->is_started()) << "finished but not joined";
	{
		ErrorCapture errors;
		EXPECT_EQ(t->start(callable_mp_static(&answer)), ERR_ALREADY_IN_USE);
		EXPECT_TRUE(errors.contains("Thread already started."));
	}
	EXPECT_EQ(int64_t(t->wait_to_finish()), 42);
	EXPECT_FALSE(t->is_started());
	EXPECT_EQ(str(t->get_id()), "0");
	ASSERT_EQ(t->start(callable_mp_static(&answer)), OK);
	EXPECT_EQ(int64_t(t->wait_to_finish()), 42);
}

TEST(CoreBindTeardown, MarshallsClearsItsSingleton) {
	{
		CoreBind::Marshalls m;
		EXPECT_EQ(CoreBind::Marshalls::get_singleton(), &m);
	}
	EXPECT_EQ(CoreBind::Marshalls::get_singleton(), nullptr);
}

// A reference-counted result whose end the test sees.
class ThreadResult : public RefCounted {
public:
	bool *destroyed = nullptr;
	~ThreadResult() override {
		if (destroyed) {
			*destroyed = true;
		}
	}
};

bool thread_result_destroyed = false;

Variant make_thread_result() {
	Ref<ThreadResult> r;
	r.instantiate();
	r->destroyed = &thread_result_destroyed;
	return Variant(static_cast<Object *>(r.ptr()));
}

TEST(CoreBindTeardown, AThreadWrapperReleasesWhatItsFunctionReturned) {
	thread_result_destroyed = false;
	Ref<CoreBind::Thread> t;
	t.instantiate();
	ASSERT_EQ(t->start(callable_mp_static(&make_thread_result)), OK);
	wait_until_dead(t);
	// Finished but never waited for: the result sits in the wrapper.
	EXPECT_FALSE(thread_result_destroyed);
	{
		ErrorCapture errors;
		t.unref();
	}
	EXPECT_TRUE(thread_result_destroyed);
}

TEST(ScriptThread, Refusals) {
	Ref<CoreBind::Thread> t;
	t.instantiate();
	ErrorCapture errors;
	EXPECT_EQ(t->start(Callable()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(t->start(callable_mp_static(&answer), CoreBind::Thread::Priority(3)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(t->start(callable_mp_static(&answer), CoreBind::Thread::Priority(-1)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(t->wait_to_finish().get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Thread must have been started to wait for its completion."));
	EXPECT_FALSE(t->is_started());
	ASSERT_TRUE(CoreBind::Thread::is_main_thread());
	const bool safe = is_current_thread_safe_for_nodes();
	CoreBind::Thread::set_thread_safety_checks_enabled(false);
	EXPECT_TRUE(errors.contains("This call is forbidden on the main thread."));
	EXPECT_EQ(is_current_thread_safe_for_nodes(), safe);
}

TEST(ScriptThread, FailedCallIsReportedAndStillJoins) {
	Ref<CoreBind::Thread> t;
	t.instantiate();
	ErrorCapture errors;
	ASSERT_EQ(t->start(callable_mp_static(&needs_argument)), OK);
	t->wait_to_finish();
	EXPECT_FALSE(t->is_alive());
	EXPECT_TRUE(errors.contains("to start thread"));
}

TEST(ScriptThread, DroppingTheLastScriptReferenceWhileRunningIsSafe) {
	release_worker = false;
	Ref<CoreBind::Thread> t;
	t.instantiate();
	const ObjectID id = t->get_instance_id();
	ASSERT_EQ(t->start(callable_mp_static(&wait_for_release)), OK);
	t.unref();
	// The running thread keeps its object alive until the call returns.
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	release_worker = true;
	for (int i = 0; i < 5000 && ObjectDB::get_instance(id); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(ScriptSync, SemaphoreCountsAndRefusesNonPositivePosts) {
	Ref<CoreBind::Semaphore> s;
	s.instantiate();
	s->post(3);
	EXPECT_TRUE(s->try_wait());
	EXPECT_TRUE(s->try_wait());
	EXPECT_TRUE(s->try_wait());
	EXPECT_FALSE(s->try_wait());
	ErrorCapture errors;
	s->post(0);
	s->post(-1);
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_FALSE(s->try_wait());

	Ref<CoreBind::Mutex> m;
	m.instantiate();
	EXPECT_TRUE(m->try_lock());
	EXPECT_TRUE(m->try_lock()) << "recursive";
	m->unlock();
	m->unlock();
}

} // namespace

#include "core/string/print_string.h"

namespace {

class RecordingLogger : public CoreBind::Logger {
public:
	std::vector<std::string> messages;
	std::vector<std::string> errors;
	bool print_inside = false;

	void log_message(const String &p_text, bool p_error) override {
		messages.push_back(str(p_text));
		if (print_inside) {
			print_line("nested");
		}
	}
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, int p_type, const Array &p_script_backtraces) override {
		errors.push_back(std::string(p_code));
		if (print_inside) {
			print_line("from error hook");
		}
	}
};

class LoggerBindTest : public testing::Test {
protected:
	CoreBind::OS os;
	Ref<RecordingLogger> first;
	Ref<RecordingLogger> second;

	void SetUp() override {
		first.instantiate();
		second.instantiate();
	}
};

TEST_F(LoggerBindTest, EveryLoggerSeesEveryLineInOrder) {
	os.add_logger(first);
	os.add_logger(second);
	print_line("hello");
	ASSERT_FALSE(first->messages.empty());
	EXPECT_EQ(first->messages.back(), "hello\n");
	EXPECT_EQ(second->messages.back(), "hello\n");
	os.remove_logger(first);
	print_line("again");
	EXPECT_EQ(first->messages.back(), "hello\n");
	EXPECT_EQ(second->messages.back(), "again\n");

	ERR_PRINT("broken");
	EXPECT_FALSE(second->errors.empty());
}

TEST_F(LoggerBindTest, Refusals) {
	{
		ErrorCapture errors;
		os.remove_logger(first);
		EXPECT_TRUE(errors.contains("Could not remove logger, as it hasn't been added."));
	}
	os.add_logger(first);
	{
		ErrorCapture errors;
		os.add_logger(first);
		EXPECT_TRUE(errors.contains("Could not add logger, as it has already been added."));
		os.add_logger(Ref<CoreBind::Logger>());
		EXPECT_TRUE(errors.contains("Condition \"p_logger.is_null()\" is true."));
	}
	const size_t before = first->messages.size();
	print_line("once");
	EXPECT_EQ(first->messages.size(), before + 1);
}

TEST_F(LoggerBindTest, LongMessagesArriveWhole) {
	os.add_logger(first);
	for (int len : { 1022, 1023, 5000 }) {
		const std::string text(size_t(len), 'x');
		print_line(String(text.c_str()));
		ASSERT_FALSE(first->messages.empty());
		EXPECT_EQ(first->messages.back().size(), size_t(len) + 1) << len;
	}
}

TEST_F(LoggerBindTest, HooksDoNotRecurseIntoThemselves) {
	os.add_logger(first);
	first->print_inside = true;
	const size_t before = first->messages.size();
	print_line("outer");
	// The nested print is not forwarded to the message hook again.
	EXPECT_EQ(first->messages.size(), before + 1);
	first->messages.clear();
	ERR_PRINT("failure");
	// A print from the error hook still reaches the message hook, once.
	bool seen = false;
	for (const std::string &m : first->messages) {
		seen |= m == "from error hook\n";
	}
	EXPECT_TRUE(seen);
}

} // namespace

#include "core/io/resource_loader.h"

namespace {

TEST(ResourceLoaderBind, ProgressArrayIsFilledOnlyWhenPassed) {
	CoreBind::ResourceLoader loader;
	ErrorCapture errors;
	EXPECT_EQ(loader.load_threaded_get_status("res://never.tres"), CoreBind::ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_TRUE(CoreBind::default_array().is_empty());
	Array progress;
	loader.load_threaded_get_status("res://never.tres", progress);
	ASSERT_EQ(progress.size(), 1);
	EXPECT_EQ(float(progress[0]), 0.0f);
}

TEST(ResourceLoaderBind, CacheLookupsUseLocalPaths) {
	CoreBind::ResourceLoader loader;
	Ref<Resource> res;
	res.instantiate();
	res->set_path("res://cached_by_bind.tres");
	EXPECT_TRUE(loader.has_cached("cached_by_bind.tres"));
	EXPECT_EQ(loader.get_cached_ref("res://cached_by_bind.tres").ptr(), res.ptr());
	EXPECT_FALSE(loader.has_cached("res://other.tres"));
}

TEST(ResourceLoaderBind, FailuresPassThrough) {
	CoreBind::ResourceLoader loader;
	CoreBind::ResourceSaver saver;
	ErrorCapture errors;
	EXPECT_TRUE(loader.load("res://missing_for_bind.tres").is_null());
	EXPECT_TRUE(errors.contains("Error loading resource: 'res://missing_for_bind.tres'."));
	Ref<Resource> res;
	res.instantiate();
	EXPECT_EQ(saver.save(res), ERR_INVALID_PARAMETER);
	EXPECT_EQ(saver.get_resource_id_for_path("res://a.tres", true), -1);
}

} // namespace

namespace {

class BindStaticHost : public Object {
	VXCLASS(BindStaticHost, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_static_method(get_class_static(), D_METHOD("twice", "value"), &BindStaticHost::twice);
		ClassDB::bind_method(D_METHOD("plain"), &BindStaticHost::plain);
		ClassDB::bind_method(D_METHOD("set_level", "level"), &BindStaticHost::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &BindStaticHost::get_level);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "read_only"), StringName(), "get_level");
		ClassDB::bind_integer_constant(get_class_static(), "Mode", "MODE_A", 3);
	}

public:
	int64_t level = 0;
	static int64_t twice(int64_t p_value) { return p_value * 2; }
	void plain() {}
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }
};

class ClassDBBindTest : public testing::Test {
protected:
	CoreBind::Special::ClassDB db;
	static void SetUpTestSuite() {
		if (!ClassDB::class_exists("RefCounted")) {
			ClassDB::register_class<RefCounted>();
		}
		ClassDB::register_class<BindStaticHost>();
	}

	Variant call_static(std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		std::vector<Variant> args(p_args);
		std::vector<const Variant *> ptrs;
		for (const Variant &v : args) {
			ptrs.push_back(&v);
		}
		return db.class_call_static(ptrs.data(), int(ptrs.size()), r_error);
	}
};

TEST_F(ClassDBBindTest, StaticCallsOnly) {
	Callable::CallError ce;
	EXPECT_EQ(int64_t(call_static({ StringName("BindStaticHost"), String("twice"), int64_t(21) }, ce)), 42);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	Callable::CallError few;
	call_static({ StringName("BindStaticHost") }, few);
	EXPECT_EQ(few.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	Callable::CallError bad;
	call_static({ int64_t(1), String("twice") }, bad);
	EXPECT_EQ(bad.error, Callable::CallError::CALL_INVALID_ARGUMENT);

	ErrorCapture errors;
	Callable::CallError ignored;
	EXPECT_EQ(call_static({ StringName("BindStaticHost"), String("plain") }, ignored).get_type(), Variant::INT);
	EXPECT_TRUE(errors.contains("Method is not static."));
	call_static({ StringName("BindStaticHost"), String("nope") }, ignored);
	EXPECT_TRUE(errors.contains("Cannot find static method."));
}

TEST_F(ClassDBBindTest, PropertiesAndConstants) {
	BindStaticHost *host = memnew(BindStaticHost);
	EXPECT_EQ(db.class_set_property(host, "level", int64_t(5)), OK);
	EXPECT_EQ(int64_t(db.class_get_property(host, "level")), 5);
	EXPECT_EQ(db.class_set_property(host, "read_only", int64_t(1)), ERR_INVALID_DATA);
	EXPECT_EQ(db.class_set_property(host, "missing", int64_t(1)), ERR_UNAVAILABLE);
	EXPECT_EQ(int64_t(db.class_get_property(host, "MODE_A")), 3);
	memdelete(host);

	EXPECT_TRUE(db.class_has_integer_constant("BindStaticHost", "MODE_A"));
	{
		ErrorCapture errors;
		EXPECT_EQ(db.class_get_integer_constant("BindStaticHost", "MODE_B"), 0);
		EXPECT_TRUE(errors.contains("Condition \"!found\" is true. Returning: 0"));
	}
	EXPECT_EQ(db.class_get_enum_constants("BindStaticHost", "Mode").size(), 1);
	EXPECT_EQ(str(db.get_parent_class("BindStaticHost")), "Object");
	EXPECT_TRUE(db.is_parent_class("BindStaticHost", "Object"));
	const Array props = db.class_get_property_list("BindStaticHost", true);
	ASSERT_EQ(props.size(), 2);
	EXPECT_EQ(str(Dictionary(props[0])["name"]), "level");
}

TEST_F(ClassDBBindTest, InstantiatedReferencesAreOwnedByTheValue) {
	ObjectID id;
	{
		const Variant v = db.instantiate("RefCounted");
		Object *obj = v.get_validated_object();
		ASSERT_NE(obj, nullptr);
		id = obj->get_instance_id();
		EXPECT_EQ(Object::cast_to<RefCounted>(obj)->get_reference_count(), 1);
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	ErrorCapture errors;
	EXPECT_EQ(db.instantiate("NoSuchClass").get_type(), Variant::NIL);
}

} // namespace

namespace {

TEST(OSBind, DelaysAreCheckedAndNeverTruncated) {
	CoreBind::OS os;
	TestOS *test_os = TestOS::get();
	const uint64_t before = test_os->total_delay_usec;
	os.delay_msec(2);
	EXPECT_EQ(test_os->total_delay_usec - before, 2000u);
	{
		ErrorCapture errors;
		os.delay_usec(-1);
		os.delay_msec(-5);
		EXPECT_TRUE(errors.contains("Can't sleep for -1 microseconds."));
		EXPECT_TRUE(errors.contains("Can't sleep for -5 milliseconds."));
	}
	EXPECT_EQ(test_os->total_delay_usec - before, 2000u);
	// 5000 seconds: more than 32 bits of microseconds.
	os.delay_msec(5000000);
	EXPECT_EQ(test_os->total_delay_usec - before, 2000u + 5000000000u);
}

TEST(OSBind, EntropyAndIdentity) {
	CoreBind::OS os;
	EXPECT_EQ(os.get_entropy(16).size(), 16);
	EXPECT_TRUE(os.get_entropy(0).is_empty());
	ErrorCapture errors;
	EXPECT_TRUE(os.get_entropy(-4).is_empty());
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_EQ(str(os.get_name()), "Windows");
	EXPECT_TRUE(os.has_feature("windows"));
	EXPECT_TRUE(os.has_feature("windows")) << "answered from the cache";
	EXPECT_FALSE(os.has_feature("no_such_feature_tag"));
	EXPECT_EQ(os.find_keycode_from_string("Shift+A"), Key(KEY_MASK_SHIFT | KEY_A));
	EXPECT_EQ(str(os.get_keycode_string(Key(KEY_MASK_CTRL | KEY_S))), "Ctrl+S");
	EXPECT_EQ(os.get_main_thread_id(), ::Thread::MAIN_ID);
	// Scripts switch the platform's safe save.
	os.set_use_file_access_save_and_swap(true);
	EXPECT_TRUE(FileAccess::is_backup_save_enabled());
	os.set_use_file_access_save_and_swap(false);
	EXPECT_FALSE(FileAccess::is_backup_save_enabled());
	// No rendering server: no adapter to describe.
	EXPECT_TRUE(os.get_video_adapter_driver_info().is_empty());
	// Both are script methods, the crash one taking the message.
	ClassDB::register_class<CoreBind::OS>();
	EXPECT_TRUE(ClassDB::has_method("OS", "get_video_adapter_driver_info"));
	EXPECT_EQ(ClassDB::get_method_argument_count("OS", "crash"), 1);
}

TEST(OSBindDeathTest, CrashReportsTheMessageAndStopsAbnormally) {
	EXPECT_DEATH(
			{
				CoreBind::OS os;
				os.crash("the save file is gone");
			},
			"the save file is gone");
}

} // namespace

namespace {

TEST(OSBind, ExecuteAppendsToAPassedArrayOnly) {
	CoreBind::OS os;
	// The test OS cannot run programs: every start fails.
	Vector<String> args;
	args.push_back("-v");
	EXPECT_EQ(os.execute("prog", args), -1);
	EXPECT_TRUE(CoreBind::default_array().is_empty());
	Array output;
	output.push_back(1);
	output.push_back(2);
	EXPECT_EQ(os.execute("prog", args, output), -1);
	ASSERT_EQ(output.size(), 3);
	EXPECT_EQ(output[2].get_type(), Variant::STRING);
	EXPECT_EQ(os.create_process("prog", args), -1);
}

TEST(OSBind, ShellWarnsAboutEnginePaths) {
	CoreBind::OS os;
	ErrorCapture errors;
	os.shell_open("res://readme.txt");
	EXPECT_TRUE(errors.contains("Attempting to open an URL with the \"res://\" protocol."));
	os.shell_show_in_file_manager("user://saves");
	EXPECT_TRUE(errors.contains("Attempting to explore file path with the \"user://\" protocol."));
	Vector<String> restart;
	restart.push_back("--level");
	os.set_restart_on_exit(true, restart);
	EXPECT_TRUE(os.is_restart_on_exit_set());
	EXPECT_EQ(os.get_restart_on_exit_arguments(), restart);
	os.set_restart_on_exit(false);
}

} // namespace
