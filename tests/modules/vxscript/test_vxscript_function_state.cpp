#include "modules/vxscript/vxscript_function_state.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "tests/modules/vxscript/vxscript_function_fixture.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// A state as the machine leaves it after an await: its frame copied, listed
// with its script (and instance), waiting for a signal. The function record
// is never run here: these cases stop before the machine is entered.
class VXScriptFunctionStateTest : public VXScriptFunctionFixture {
protected:
	void SetUp() override {
		if (!ClassDB::class_exists(VXScriptFunctionState::get_class_static())) {
			ClassDB::register_class<VXScriptFunctionState>();
		}
		VXScriptFunctionFixture::SetUp();
	}

	// Slots 3 .. 3 + size - 1 hold copies of p_values, as an await copies them.
	Ref<VXScriptFunctionState> make_pending(const Vector<Variant> &p_values, bool p_listed = true) {
		Ref<VXScriptFunctionState> state;
		state.instantiate();
		VXScriptFunction::CallState &call_state = state->get_call_state();
		const int stack_size = 3 + p_values.size();
		call_state.stack.resize(stack_size * int(sizeof(Variant)));
		Variant *slots = reinterpret_cast<Variant *>(call_state.stack.ptrw());
		for (int i = 0; i < p_values.size(); i++) {
			new (&slots[3 + i]) Variant(p_values[i]);
		}
		call_state.stack_size = stack_size;
		call_state.script = script.ptr();
		call_state.function_name = "wait_for_it";
		call_state.script_path = "res://waiting.vx";
		call_state.line = 12;
		state->set_function(function);
		if (p_listed) {
			MutexLock lock(language->language_lock);
			script->suspended_calls.add(state->get_scripts_list());
		}
		return state;
	}
};

TEST_F(VXScriptFunctionStateTest, NewStateIsEmptyAndInvalid) {
	Ref<VXScriptFunctionState> state;
	state.instantiate();
	EXPECT_EQ(state->get_function(), nullptr);
	EXPECT_FALSE(state->is_valid());
	EXPECT_FALSE(state->is_valid(true));
	EXPECT_EQ(state->get_call_state().stack_size, 0);
	EXPECT_FALSE(state->get_scripts_list()->in_list());
	EXPECT_FALSE(state->get_instances_list()->in_list());
}

TEST_F(VXScriptFunctionStateTest, ScriptFacingMembersAreBound) {
	const StringName cls = VXScriptFunctionState::get_class_static();
	EXPECT_TRUE(ClassDB::has_method(cls, "resume"));
	EXPECT_TRUE(ClassDB::has_method(cls, "is_valid"));
	EXPECT_TRUE(ClassDB::has_method(cls, "_signal_callback"));
	EXPECT_TRUE(ClassDB::has_signal(cls, "completed"));
}

TEST_F(VXScriptFunctionStateTest, ExtendedValidityFollowsTheScriptList) {
	Ref<VXScriptFunctionState> state = make_pending(Vector<Variant>());
	EXPECT_TRUE(state->is_valid());
	EXPECT_TRUE(state->is_valid(true));
	{
		MutexLock lock(language->language_lock);
		script->suspended_calls.remove(state->get_scripts_list());
	}
	EXPECT_TRUE(state->is_valid());
	EXPECT_FALSE(state->is_valid(true));
}

TEST_F(VXScriptFunctionStateTest, ResumeRefusesWhatCannotRun) {
	// Already resumed: no function.
	{
		Ref<VXScriptFunctionState> state;
		state.instantiate();
		ErrorCapture errors;
		EXPECT_EQ(state->resume(42), Variant());
		EXPECT_TRUE(errors.contains("Parameter \"function\" is null."));
	}
	// Cancelled by a reload: no longer in the script's list. Nothing runs,
	// and the state keeps its function and frame.
	{
		Vector<Variant> values;
		values.push_back(7);
		Ref<VXScriptFunctionState> state = make_pending(values, false);
		ErrorCapture errors;
		EXPECT_EQ(state->resume(), Variant());
		EXPECT_TRUE(errors.contains("Resumed function 'wait_for_it()' after await, but script is gone. At script: res://waiting.vx:12"));
		EXPECT_EQ(state->get_function(), function);
		EXPECT_EQ(state->get_call_state().stack_size, 4);
	}
}

TEST_F(VXScriptFunctionStateTest, SignalCallbackChecksItsArguments) {
	Ref<VXScriptFunctionState> state;
	state.instantiate();
	const Callable callback(state.ptr(), "_signal_callback");
	Callable::CallError error;
	Variant result;

	callback.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	// The bound last argument must be a live function state.
	const Variant emitted = 5;
	const Variant not_a_state = 3;
	const Variant *args[] = { &emitted, &not_a_state };
	callback.callp(args, 2, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, int(Variant::OBJECT));
	EXPECT_EQ(result, Variant());
}

// A pending state whose awaited object goes away dies without being resumed;
// the copies of its frame must go with it.
TEST_F(VXScriptFunctionStateTest, PendingStateDestroyedReleasesItsSavedValues) {
	Ref<RefCounted> held;
	held.instantiate();
	const ObjectID held_id = held->get_instance_id();
	Vector<Variant> values;
	values.push_back(Variant(held.ptr()));
	values.push_back(String("text"));
	Ref<VXScriptFunctionState> state = make_pending(values);
	values.clear();
	held.unref();
	ASSERT_NE(ObjectDB::get_instance(held_id), nullptr);

	state.unref();
	EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
	EXPECT_EQ(script->suspended_calls.first(), nullptr);
}

TEST_F(VXScriptFunctionStateTest, ClearStackReleasesOnceAndKeepsTheFixedSlots) {
	Ref<RefCounted> held;
	held.instantiate();
	const ObjectID held_id = held->get_instance_id();
	Vector<Variant> values;
	values.push_back(Variant(held.ptr()));
	Ref<VXScriptFunctionState> state = make_pending(values);
	values.clear();
	held.unref();
	ASSERT_NE(ObjectDB::get_instance(held_id), nullptr);

	state->clear_stack();
	EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
	EXPECT_EQ(state->get_call_state().stack_size, 0);
	// Cleared once: the destructor must not release the slots again.
	state->clear_stack();
	state.unref();
}

TEST_F(VXScriptFunctionStateTest, ClearConnectionsDropsTheAwaitedSignal) {
	Object *emitter = memnew(Object);
	emitter->add_user_signal(MethodInfo("fired"));
	Vector<Variant> values;
	values.push_back(1);
	Ref<VXScriptFunctionState> state = make_pending(values);
	Array bound;
	bound.push_back(Variant(state.ptr()));
	const Callable callback = Callable(state.ptr(), "_signal_callback").bindv(bound);
	ASSERT_EQ(emitter->connect("fired", callback, Object::CONNECT_ONE_SHOT), OK);
	EXPECT_TRUE(emitter->is_connected("fired", callback));

	state->clear_connections();
	EXPECT_FALSE(emitter->is_connected("fired", callback));
	memdelete(emitter);
}

// Values a state's "completed" signal carried.
class CompletionRecorder : public Object {
	VXCLASS(CompletionRecorder, Object);

public:
	std::vector<Variant> results;
	void completed(const Variant &p_result) { results.push_back(p_result); }
};

// A function that awaits its argument and returns what the await gave:
// await s3 -> s4; return s4.
class VXScriptFunctionStateRun : public VXScriptFunctionStateTest {
protected:
	Object *emitter = nullptr;
	CompletionRecorder *recorder = nullptr;

	void SetUp() override {
		VXScriptFunctionStateTest::SetUp();
		load_code({ VXScriptFunction::OPCODE_AWAIT, 3, VXScriptFunction::OPCODE_AWAIT_RESUME, 4, VXScriptFunction::OPCODE_RETURN, 4 }, 5, { VXScriptDataType() });
		function->name = "waiter";
		emitter = memnew(Object);
		emitter->add_user_signal(MethodInfo("none"));
		emitter->add_user_signal(MethodInfo("one", PropertyInfo(Variant::NIL, "a")));
		emitter->add_user_signal(MethodInfo("two", PropertyInfo(Variant::NIL, "a"), PropertyInfo(Variant::NIL, "b")));
		recorder = memnew(CompletionRecorder);
	}

	void TearDown() override {
		memdelete(recorder);
		memdelete(emitter);
		VXScriptFunctionStateTest::TearDown();
	}

	Ref<VXScriptFunctionState> await_signal(const char *p_signal) {
		const Variant awaited = Signal(emitter, p_signal);
		const Variant *args[] = { &awaited };
		Callable::CallError error;
		Ref<VXScriptFunctionState> state = function->call(nullptr, args, 1, error);
		EXPECT_TRUE(state.is_valid());
		if (state.is_valid()) {
			state->connect("completed", callable_mp(recorder, &CompletionRecorder::completed));
		}
		return state;
	}
};

TEST_F(VXScriptFunctionStateRun, TheEmittedArgumentsBecomeTheAwaitedValue) {
	Array both;
	both.push_back(1);
	both.push_back("b");
	struct Case {
		const char *signal;
		std::vector<Variant> emitted;
		Variant expected;
	};
	const Case cases[] = {
		{ "none", {}, Variant() },
		{ "one", { 7 }, 7 },
		{ "two", { 1, "b" }, both },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.signal);
		recorder->results.clear();
		Ref<VXScriptFunctionState> state = await_signal(c.signal);
		std::vector<const Variant *> args;
		for (const Variant &value : c.emitted) {
			args.push_back(&value);
		}
		emitter->emit_signalp(c.signal, args.empty() ? nullptr : args.data(), int(args.size()));
		ASSERT_EQ(recorder->results.size(), 1u);
		EXPECT_EQ(recorder->results[0], c.expected);
		EXPECT_FALSE(state->is_valid());
	}
}

TEST_F(VXScriptFunctionStateRun, ResumingTwiceRunsTheFrameOnce) {
	Ref<VXScriptFunctionState> state = await_signal("one");
	EXPECT_EQ(state->resume("direct"), Variant("direct"));
	ASSERT_EQ(recorder->results.size(), 1u);
	ErrorCapture errors;
	EXPECT_EQ(state->resume("again"), Variant());
	EXPECT_TRUE(errors.contains("Parameter \"function\" is null."));
	EXPECT_EQ(recorder->results.size(), 1u);
	// The connection was not used; it still reaches the (spent) state.
	emitter->emit_signal("one", 3);
	EXPECT_EQ(recorder->results.size(), 1u);
}

TEST_F(VXScriptFunctionStateRun, AReloadCancelsTheSuspendedCall) {
	Ref<VXScriptFunctionState> state = await_signal("one");
	{
		ErrorCapture errors;
		script->cancel_pending_functions(true);
		EXPECT_TRUE(errors.contains("Canceling suspended execution of \"waiter\" due to a script reload."));
	}
	// The connection is gone: the emission reaches nothing.
	emitter->emit_signal("one", 3);
	EXPECT_TRUE(recorder->results.empty());
	EXPECT_FALSE(state->is_valid(true));
	ErrorCapture errors;
	EXPECT_EQ(state->resume(1), Variant());
	EXPECT_TRUE(errors.contains("after await, but script is gone."));
	EXPECT_TRUE(recorder->results.empty());
}

// The awaited object is freed while the call waits: the only other holder
// of the state was the connection, so the state dies pending.
TEST_F(VXScriptFunctionStateRun, FreeingTheAwaitedObjectReleasesTheFrame) {
	Ref<RefCounted> held;
	held.instantiate();
	const ObjectID held_id = held->get_instance_id();
	// await s3 -> s4 after copying the held object into s5; return s4.
	function->code.clear();
	load_code({ VXScriptFunction::OPCODE_ASSIGN, 5, 4, VXScriptFunction::OPCODE_AWAIT, 3, VXScriptFunction::OPCODE_AWAIT_RESUME, 6, VXScriptFunction::OPCODE_RETURN, 6 }, 7, { VXScriptDataType(), VXScriptDataType() });
	{
		const Variant awaited = Signal(emitter, "one");
		const Variant object = Variant(held.ptr());
		const Variant *args[] = { &awaited, &object };
		Callable::CallError error;
		function->call(nullptr, args, 2, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	}
	held.unref();
	ASSERT_NE(ObjectDB::get_instance(held_id), nullptr);
	memdelete(emitter);
	emitter = nullptr;
	EXPECT_EQ(ObjectDB::get_instance(held_id), nullptr);
	EXPECT_EQ(script->suspended_calls.first(), nullptr);
	emitter = memnew(Object);
}

// Variant self-assignment: a chained assignment rooted at a member without
// setter ends by assigning the member slot to itself.
TEST(VXScriptVariantSelfAssignment, KeepsTheValue) {
	Ref<RefCounted> object;
	object.instantiate();
	const Variant values[] = { String("only copy"), Variant(object.ptr()), Array(), Vector2(1, 2), PackedInt32Array() };
	object.unref();
	for (const Variant &original : values) {
		Variant slot = original;
		const Variant &same = slot;
		slot = same;
		EXPECT_EQ(slot, original);
		EXPECT_EQ(slot.get_type(), original.get_type());
	}
}

} // namespace
