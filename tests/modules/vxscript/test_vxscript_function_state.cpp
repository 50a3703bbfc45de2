#include "modules/vxscript/vxscript_function_state.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "tests/modules/vxscript/vxscript_function_fixture.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <new>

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
