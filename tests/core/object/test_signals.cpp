#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/script_test_fakes.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class Sender : public Object {
	VXCLASS(Sender, Object);
};

class RefSender : public RefCounted {
	VXCLASS(RefSender, RefCounted);
};

class Receiver : public Object {
	VXCLASS(Receiver, Object);

public:
	std::vector<std::string> log;
	Object *to_free = nullptr;
	Ref<RefSender> *to_drop = nullptr;
	Sender *sender = nullptr;
	Callable other;

	void a() { log.push_back("a"); }
	void b() { log.push_back("b"); }
	void one(int64_t p_v) { log.push_back("one:" + std::to_string(p_v)); }
	void two(int64_t p_v, Object *p_o) { log.push_back("two:" + std::to_string(p_v) + (p_o ? ":obj" : ":null")); }
	void three(int64_t p_a, int64_t p_b, Object *p_o) { log.push_back("three:" + std::to_string(p_a) + ":" + std::to_string(p_b) + (p_o ? ":obj" : ":null")); }
	void free_target() {
		log.push_back("free");
		memdelete(to_free);
		to_free = nullptr;
	}
	void drop_ref() {
		log.push_back("drop");
		to_drop->unref();
	}
	void disconnect_other() {
		log.push_back("disc");
		sender->disconnect("fired", other);
	}
	void connect_other() {
		log.push_back("conn");
		sender->connect("fired", other);
	}
	void emit_again() {
		log.push_back("again");
		sender->emit_signal("fired");
	}
};

// A script instance that declares one signal.
class FakeScriptInstance : public TestScriptInstanceBase {
public:
	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	FakeScriptInstance() {
		Ref<TestScript> declaring;
		declaring.instantiate();
		declaring->signals.push_back("scripted");
		script = declaring;
	}
};

class SignalsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Sender>();
		ClassDB::register_class<RefSender>();
		ClassDB::register_class<Receiver>();
		if (!ClassDB::has_signal("Sender", "fired")) {
			ClassDB::add_signal("Sender", MethodInfo("fired"));
			ClassDB::add_signal("Sender", MethodInfo("valued", PropertyInfo(Variant::INT, "v")));
			ClassDB::add_signal("RefSender", MethodInfo("fired"));
		}
	}
	void SetUp() override {
		s = memnew(Sender);
		r = memnew(Receiver);
		r->sender = s;
	}
	void TearDown() override {
		if (r) {
			memdelete(r);
		}
		if (s) {
			memdelete(s);
		}
	}
	Sender *s = nullptr;
	Receiver *r = nullptr;
};

std::vector<std::string> connection_signals(const List<Object::SignalConnection> &p_list) {
	std::vector<std::string> out;
	for (const List<Object::SignalConnection>::Element *E = p_list.front(); E; E = E->next()) {
		out.push_back(String(E->get().signal.get_name()).utf8().get_data());
	}
	return out;
}

TEST_F(SignalsTest, ConnectEmitDisconnect) {
	const Callable a = callable_mp(r, &Receiver::a);
	EXPECT_EQ(s->connect("fired", a, Object::CONNECT_PERSIST), OK);
	EXPECT_TRUE(s->is_connected("fired", a));
	EXPECT_TRUE(s->has_connections("fired"));
	EXPECT_EQ(s->get_signal_connection_flags("fired", a), uint32_t(Object::CONNECT_PERSIST));
	EXPECT_EQ(s->get_persistent_signal_connection_count(), 1);
	List<Object::SignalConnection> incoming;
	r->get_signals_connected_to_this(&incoming);
	EXPECT_EQ(connection_signals(incoming), (std::vector<std::string>{ "fired" }));

	EXPECT_EQ(s->emit_signal("fired"), OK);
	EXPECT_EQ(r->log, (std::vector<std::string>{ "a" }));

	s->disconnect("fired", a);
	ErrorCapture errors;
	EXPECT_FALSE(s->is_connected("fired", a));
	EXPECT_FALSE(s->has_connections("fired"));
	EXPECT_EQ(errors.count_reports(), 0);
	// The class signal's record went with its last connection.
	EXPECT_EQ(s->emit_signal("fired"), ERR_UNAVAILABLE);
	EXPECT_TRUE(r->_get_incoming_connections().is_empty());
}

TEST_F(SignalsTest, ConnectRefusals) {
	const Callable a = callable_mp(r, &Receiver::a);
	struct Case {
		const char *signal;
		Callable callable;
		const char *message;
	} cases[] = {
		{ "fired", Callable(), "Cannot connect to 'fired': the provided callable is null." },
		{ "nope", a, "In Object of type 'Sender': Attempt to connect nonexistent signal 'nope' to callable 'Receiver::a'." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(s->connect(c.signal, c.callable), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
	}
	ASSERT_EQ(s->connect("fired", a), OK);
	{
		ErrorCapture errors;
		// A bound wrapper of the same callable is the same connection.
		EXPECT_EQ(s->connect("fired", a.bind(1)), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains("Signal 'fired' is already connected to given callable"));
	}
	EXPECT_EQ(s->get_signal_connection_flags("fired", a.bind(1)), 0u);

	Receiver *gone = memnew(Receiver);
	const Callable gone_call(gone, "a");
	memdelete(gone);
	ErrorCapture errors;
	EXPECT_EQ(s->connect("fired", gone_call), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("the callable object is null."));
}

TEST_F(SignalsTest, ReferenceCountedConnections) {
	const Callable a = callable_mp(r, &Receiver::a);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(s->connect("fired", a, Object::CONNECT_REFERENCE_COUNTED), OK);
	}
	ErrorCapture errors;
	EXPECT_FALSE(s->_disconnect("fired", a));
	EXPECT_FALSE(s->_disconnect("fired", a));
	EXPECT_TRUE(s->is_connected("fired", a));
	EXPECT_TRUE(s->_disconnect("fired", a));
	EXPECT_FALSE(s->is_connected("fired", a));
	EXPECT_EQ(errors.count_reports(), 0);

	// A plain connect then a counted one counts 1: one disconnect removes it.
	EXPECT_EQ(s->connect("fired", a), OK);
	EXPECT_EQ(s->connect("fired", a, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_TRUE(s->_disconnect("fired", a));
}

TEST_F(SignalsTest, DisconnectAndQueryReports) {
	const Callable a = callable_mp(r, &Receiver::a);
	struct Case {
		const char *signal;
		const char *message;
	} cases[] = {
		{ "fired", "Attempt to disconnect a nonexistent connection from '" },
		{ "nope", "Disconnecting nonexistent signal 'nope' in '" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_FALSE(s->_disconnect(c.signal, a));
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
	}
	{
		// A record without that callable.
		ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::b)), OK);
		ErrorCapture errors;
		EXPECT_FALSE(s->_disconnect("fired", a));
		EXPECT_TRUE(errors.contains("Attempt to disconnect a nonexistent connection from '<Sender#"));
	}
	ErrorCapture errors;
	EXPECT_FALSE(s->is_connected("nope", a));
	EXPECT_TRUE(errors.contains("Nonexistent signal: 'nope'."));
}

TEST_F(SignalsTest, UserSignals) {
	s->add_user_signal(MethodInfo("custom"));
	EXPECT_TRUE(s->has_user_signal("custom"));
	EXPECT_TRUE(s->has_signal("custom"));
	EXPECT_EQ(s->emit_signal("custom"), OK);
	{
		ErrorCapture errors;
		s->_remove_user_signal("custom");
		EXPECT_TRUE(errors.contains("Signal is not removable (not added with add_user_signal)."));
	}
	{
		ErrorCapture errors;
		s->_add_user_signal("custom");
		EXPECT_TRUE(errors.contains("Trying to add already existing signal 'custom'."));
	}
	ASSERT_EQ(s->connect("custom", callable_mp(r, &Receiver::a)), OK);
	s->_remove_user_signal("custom");
	EXPECT_FALSE(s->has_user_signal("custom"));
	EXPECT_TRUE(r->_get_incoming_connections().is_empty());

	{
		ErrorCapture errors;
		s->add_user_signal(MethodInfo("fired"));
		EXPECT_TRUE(errors.contains("User signal's name conflicts with a built-in signal of 'Sender'."));
	}

	Dictionary arg;
	arg["name"] = "amount";
	arg["type"] = int64_t(Variant::INT);
	Array args;
	args.push_back(arg);
	args.push_back(int64_t(5));
	s->_add_user_signal("typed", args);
	Dictionary bad;
	bad["type"] = int64_t(9999);
	Array bad_args;
	bad_args.push_back(bad);
	{
		ErrorCapture errors;
		s->_add_user_signal("bad_type", bad_args);
		EXPECT_TRUE(errors.contains("Invalid type 9999"));
	}
	List<MethodInfo> list;
	s->get_signal_list(&list);
	std::vector<std::string> names;
	const MethodInfo *typed = nullptr;
	const MethodInfo *bad_type = nullptr;
	for (const List<MethodInfo>::Element *E = list.front(); E; E = E->next()) {
		names.push_back(E->get().name.utf8().get_data());
		if (E->get().name == "typed") {
			typed = &E->get();
		}
		if (E->get().name == "bad_type") {
			bad_type = &E->get();
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "fired", "valued", "script_changed", "property_list_changed", "typed", "bad_type" }));
	ASSERT_NE(typed, nullptr);
	ASSERT_EQ(typed->arguments.size(), 2);
	EXPECT_EQ(typed->arguments[0].type, Variant::INT);
	EXPECT_EQ(typed->arguments[0].name, "amount");
	EXPECT_EQ(typed->arguments[1].type, Variant::NIL);
	ASSERT_NE(bad_type, nullptr);
	EXPECT_EQ(bad_type->arguments[0].type, Variant::NIL);
}

TEST_F(SignalsTest, EmissionResults) {
	s->set_block_signals(true);
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::a), Object::CONNECT_ONE_SHOT), OK);
	EXPECT_EQ(s->emit_signal("fired"), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_TRUE(s->is_connected("fired", callable_mp(r, &Receiver::a)));
	s->set_block_signals(false);

	ErrorCapture errors;
	EXPECT_EQ(s->emit_signal("valued", 1), ERR_UNAVAILABLE);
	EXPECT_EQ(s->emit_signal("undeclared"), ERR_UNAVAILABLE);
	EXPECT_EQ(errors.count_reports(), 0);

	FakeScriptInstance *script = memnew(FakeScriptInstance);
	s->set_script_instance(script);
	EXPECT_TRUE(s->has_signal("scripted"));
	EXPECT_EQ(s->connect("scripted", callable_mp(r, &Receiver::b)), OK);
	EXPECT_EQ(s->emit_signal("scripted"), OK);
	EXPECT_EQ(s->emit_signal("undeclared"), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("Can't emit non-existing signal \"undeclared\"."));
	s->set_script_instance(nullptr);
}

TEST_F(SignalsTest, FailedCallIsReportedAndOthersStillRun) {
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::one)), OK);
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::a)), OK);
	ErrorCapture errors;
	EXPECT_EQ(s->emit_signal("fired"), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(errors.count_reports(), 1);
	EXPECT_TRUE(errors.contains("Error calling from signal 'fired' to callable: "));
	EXPECT_EQ(r->log, (std::vector<std::string>{ "a" }));
}

TEST_F(SignalsTest, SnapshotFixesTheConnectionsOfOneEmission) {
	r->other = callable_mp(r, &Receiver::b);
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::disconnect_other)), OK);
	ASSERT_EQ(s->connect("fired", r->other), OK);
	s->emit_signal("fired");
	EXPECT_EQ(r->log, (std::vector<std::string>{ "disc", "b" }));

	r->log.clear();
	s->disconnect("fired", callable_mp(r, &Receiver::disconnect_other));
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::connect_other)), OK);
	s->emit_signal("fired");
	EXPECT_EQ(r->log, (std::vector<std::string>{ "conn" }));
	r->log.clear();
	s->emit_signal("fired");
	EXPECT_EQ(r->log, (std::vector<std::string>{ "conn", "b" }));
}

// Emissions share one copy of the connections until a connect or disconnect
// changes them: the copy must not outlive the connection it holds.
TEST_F(SignalsTest, DisconnectReleasesWhatTheConnectionHeld) {
	Ref<RefSender> held;
	held.instantiate();
	ASSERT_EQ(held->get_reference_count(), 1);
	Callable bound = callable_mp(r, &Receiver::two).bind(Variant(held.ptr()));
	ASSERT_EQ(held->get_reference_count(), 2);
	// A second connection keeps the signal's record alive after the disconnect.
	ASSERT_EQ(s->connect("valued", callable_mp(r, &Receiver::one)), OK);
	ASSERT_EQ(s->connect("valued", bound), OK);
	for (int i = 0; i < 2; i++) {
		s->emit_signal("valued", i);
	}
	EXPECT_EQ(r->log, (std::vector<std::string>{ "one:0", "two:0:obj", "one:1", "two:1:obj" }));
	s->disconnect("valued", bound);
	r->log.clear();
	s->emit_signal("valued", 2);
	EXPECT_EQ(r->log, (std::vector<std::string>{ "one:2" }));

	// Only the callable kept here still holds the bound argument.
	bound = Callable();
	EXPECT_EQ(held->get_reference_count(), 1);
}

TEST_F(SignalsTest, OneShotConnections) {
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::emit_again), Object::CONNECT_ONE_SHOT), OK);
	s->emit_signal("fired");
	EXPECT_EQ(r->log, (std::vector<std::string>{ "again" }));

	r->log.clear();
	const Callable a = callable_mp(r, &Receiver::a);
	const uint32_t flags = Object::CONNECT_ONE_SHOT | Object::CONNECT_REFERENCE_COUNTED;
	ASSERT_EQ(s->connect("fired", a, flags), OK);
	ASSERT_EQ(s->connect("fired", a, flags), OK);
	s->emit_signal("fired");
	EXPECT_TRUE(s->is_connected("fired", a));
	s->emit_signal("fired");
	EXPECT_FALSE(s->is_connected("fired", a));
	EXPECT_EQ(r->log, (std::vector<std::string>{ "a", "a" }));
}

TEST_F(SignalsTest, ManyConnectionsRunInOrder) {
	std::vector<Receiver *> receivers;
	for (int i = 0; i < 8; i++) {
		receivers.push_back(memnew(Receiver));
		ASSERT_EQ(s->connect("valued", callable_mp(receivers.back(), &Receiver::one)), OK);
	}
	// A freed target is skipped silently.
	memdelete(receivers[3]);
	receivers[3] = nullptr;
	ErrorCapture errors;
	EXPECT_EQ(s->emit_signal("valued", 7), OK);
	EXPECT_EQ(errors.count_reports(), 0);
	for (Receiver *rc : receivers) {
		if (rc) {
			EXPECT_EQ(rc->log, (std::vector<std::string>{ "one:7" }));
			memdelete(rc);
		}
	}
}

TEST_F(SignalsTest, AppendSourceObject) {
	s->add_user_signal(MethodInfo("pair"));
	ASSERT_EQ(s->connect("valued", callable_mp(r, &Receiver::two), Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	// The source goes before the argument the wrapper unbinds.
	ASSERT_EQ(s->connect("pair", callable_mp(r, &Receiver::two).unbind(1), Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	s->emit_signal("valued", 4);
	s->emit_signal("pair", 5, 6);
	EXPECT_EQ(r->log, (std::vector<std::string>{ "two:4:obj", "two:5:obj" }));
	// Unbinding more than given: the source is not passed.
	r->log.clear();
	Receiver *r2 = memnew(Receiver);
	ASSERT_EQ(s->connect("pair", callable_mp(r2, &Receiver::a).unbind(3), Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	ErrorCapture errors;
	s->emit_signal("pair", 1, 2);
	EXPECT_EQ(r2->log, (std::vector<std::string>{}));
	memdelete(r2);
}

TEST_F(SignalsTest, DeferredConnectionRunsAtFlushWithSource) {
	MessageQueue queue;
	ASSERT_EQ(s->connect("valued", callable_mp(r, &Receiver::two), Object::CONNECT_DEFERRED | Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	EXPECT_EQ(s->emit_signal("valued", 9), OK);
	EXPECT_TRUE(r->log.empty());
	queue.flush();
	EXPECT_EQ(r->log, (std::vector<std::string>{ "two:9:obj" }));
}

TEST_F(SignalsTest, CalleeFreesNonCountedEmitter) {
	r->to_free = s;
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::free_target)), OK);
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::a)), OK);
	ErrorCapture errors;
	s->emit_signal("fired");
	s = nullptr;
	// Reported by the destructor; the emission went on without the emitter.
	EXPECT_TRUE(errors.contains("was freed or unreferenced while a signal is being emitted from it."));
	EXPECT_EQ(r->log, (std::vector<std::string>{ "free", "a" }));
}

TEST_F(SignalsTest, CountedEmitterSurvivesUntilEmissionEnds) {
	Ref<RefSender> holder;
	holder.instantiate();
	const ObjectID id = holder->get_instance_id();
	r->to_drop = &holder;
	ASSERT_EQ(holder->connect("fired", callable_mp(r, &Receiver::drop_ref)), OK);
	ASSERT_EQ(holder->connect("fired", callable_mp(r, &Receiver::a)), OK);
	RefSender *raw = holder.ptr();
	ErrorCapture errors;
	EXPECT_EQ(raw->emit_signal("fired"), OK);
	EXPECT_EQ(r->log, (std::vector<std::string>{ "drop", "a" }));
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(errors.count_reports(), 0);
}

TEST_F(SignalsTest, DestructionDropsConnectionsBothWays) {
	Sender *s2 = memnew(Sender);
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::a)), OK);
	ASSERT_EQ(s2->connect("fired", callable_mp(r, &Receiver::b)), OK);
	ASSERT_EQ(r->_get_incoming_connections().size(), 2);
	memdelete(s2);
	EXPECT_EQ(r->_get_incoming_connections().size(), 1);

	// The receiver goes: the sender's slot goes with it.
	memdelete(r);
	r = nullptr;
	EXPECT_FALSE(s->has_connections("fired"));
	List<Object::SignalConnection> all;
	s->get_all_signal_connections(&all);
	EXPECT_TRUE(all.is_empty());
}

TEST_F(SignalsTest, ScriptFacingForms) {
	// Bits outside the known flags are kept as given.
	ASSERT_EQ(s->connect("fired", callable_mp(r, &Receiver::a), Object::CONNECT_PERSIST | 64), OK);
	const Array list = s->_get_signal_connection_list("fired");
	ASSERT_EQ(list.size(), 1);
	const Dictionary d = list[0];
	EXPECT_EQ(int64_t(d["flags"]), 66);
	const Object::SignalConnection back(list[0]);
	EXPECT_EQ(back.signal, Signal(s, "fired"));
	EXPECT_EQ(back.callable, callable_mp(r, &Receiver::a));
	EXPECT_EQ(back.flags, 66u);
	const Object::SignalConnection empty{ Variant(Dictionary()) };
	EXPECT_TRUE(empty.callable.is_null());

	Callable::CallError ce;
	ErrorCapture errors;
	EXPECT_EQ(s->_emit_signal(nullptr, 0, ce), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Method/function failed. Returning: Error::ERR_INVALID_PARAMETER"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	const Variant bad(int64_t(1));
	const Variant *bad_args[1] = { &bad };
	EXPECT_EQ(s->_emit_signal(bad_args, 1, ce), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	const Variant name(String("fired"));
	const Variant *args[1] = { &name };
	EXPECT_EQ(s->_emit_signal(args, 1, ce), OK);
	EXPECT_EQ(r->log, (std::vector<std::string>{ "a" }));
}

} // namespace

namespace {

class AtomicReceiver : public Object {
	VXCLASS(AtomicReceiver, Object);

public:
	std::atomic<int> hits { 0 };
	void hit() { hits++; }
};

// Emission calls without the lock while another thread connects and
// disconnects on the same emitter.
TEST(SignalsThreads, ConnectAndDisconnectWhileEmitting) {
	ClassDB::register_class<Sender>();
	if (!ClassDB::has_signal("Sender", "fired")) {
		ClassDB::add_signal("Sender", MethodInfo("fired"));
	}
	Sender *s = memnew(Sender);
	AtomicReceiver *stable = memnew(AtomicReceiver);
	AtomicReceiver *flicker = memnew(AtomicReceiver);
	ASSERT_EQ(s->connect("fired", callable_mp(stable, &AtomicReceiver::hit)), OK);
	constexpr int EMITS = 2000;
	std::atomic<bool> done { false };
	std::thread toggler([&]() {
		const Callable c = callable_mp(flicker, &AtomicReceiver::hit);
		while (!done) {
			s->connect("fired", c);
			s->disconnect("fired", c);
		}
	});
	for (int i = 0; i < EMITS; i++) {
		s->emit_signal("fired");
	}
	done = true;
	toggler.join();
	EXPECT_EQ(stable->hits.load(), EMITS);
	EXPECT_FALSE(s->is_connected("fired", callable_mp(flicker, &AtomicReceiver::hit)));
	memdelete(flicker);
	memdelete(stable);
	memdelete(s);
}

} // namespace
