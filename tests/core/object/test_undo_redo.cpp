#include "core/object/undo_redo.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> static_log;

class Target : public Object {
	VXCLASS(Target, Object);

public:
	std::vector<std::string> log;
	int64_t value = 0;
	int version_signals = 0;

	void push(const String &p_tag) { log.push_back(p_tag.utf8().get_data()); }
	void on_version_changed() { version_signals++; }
	void nothing() {}

	std::string joined() const {
		std::string out;
		for (const std::string &s : log) {
			out += (out.empty() ? "" : " ") + s;
		}
		return out;
	}

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("value")) {
			value = int64_t(p_value);
			log.push_back("value=" + std::to_string(value));
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("value")) {
			r_ret = value;
			return true;
		}
		return false;
	}
};

class Counted : public RefCounted {
	VXCLASS(Counted, RefCounted);
};

void static_push(const String &p_tag) {
	static_log.push_back(p_tag.utf8().get_data());
}

void advance_msec(uint64_t p_msec) {
	TestOS::get()->advance_ticks(p_msec * 1000);
}

class UndoRedoTest : public testing::Test {
protected:
	UndoRedo *ur = nullptr;
	Target *target = nullptr;

	void SetUp() override {
		ur = memnew(UndoRedo);
		target = memnew(Target);
		ur->connect("version_changed", callable_mp(target, &Target::on_version_changed));
		// Keeps each test's first action clear of the previous test's.
		advance_msec(10000);
	}
	void TearDown() override {
		memdelete(ur);
		memdelete(target);
	}

	Callable push(const char *p_tag) { return callable_mp(target, &Target::push).bind(String(p_tag)); }
};

// One step of a scripted sequence.
struct Step {
	enum Kind {
		CREATE,
		DO,
		UNDO_OP,
		COMMIT,
		UNDO,
		REDO,
		KEEP_ON,
		KEEP_OFF,
		WAIT,
	};
	Kind kind;
	const char *text = "";
	UndoRedo::MergeMode mode = UndoRedo::MERGE_DISABLE;
	bool backward = false;
	uint64_t msec = 0;
};

Step create(const char *p_name, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE, bool p_backward = false) {
	return { Step::CREATE, p_name, p_mode, p_backward };
}
Step doop(const char *p_tag) { return { Step::DO, p_tag }; }
Step undoop(const char *p_tag) { return { Step::UNDO_OP, p_tag }; }
Step commit() { return { Step::COMMIT }; }
Step undo() { return { Step::UNDO }; }
Step redo() { return { Step::REDO }; }
Step keep_on() { return { Step::KEEP_ON }; }
Step keep_off() { return { Step::KEEP_OFF }; }
Step wait(uint64_t p_msec) { return { Step::WAIT, "", UndoRedo::MERGE_DISABLE, false, p_msec }; }

struct SequenceCase {
	const char *name;
	std::vector<Step> steps;
	std::string log;
	int history_count;
	int current_action;
	uint64_t version;
	int version_signals;
	int commit_notices;
};

void count_commit(void *p_ud, const String &) {
	(*static_cast<int *>(p_ud))++;
}

TEST_F(UndoRedoTest, SequencesWithMergeModes) {
	using M = UndoRedo::MergeMode;
	const std::vector<SequenceCase> cases = {
		{ "plain commit", { create("a"), doop("d1"), undoop("u1"), commit() }, "d1", 1, 0, 2, 1, 1 },
		{ "undo then redo", { create("a"), doop("d1"), undoop("u1"), commit(), undo(), redo() }, "d1 u1 d1", 1, 0, 2, 3, 1 },
		{ "undo with nothing applied is refused quietly", { undo(), redo() }, "", 0, -1, 1, 0, 0 },
		{ "merge ends keeps first undo, last do",
				{ create("a", M::MERGE_ENDS), doop("d1"), undoop("u1"), commit(), wait(200), create("a", M::MERGE_ENDS), doop("d2"), undoop("u2"), commit(), undo(), redo() },
				"d1 d2 u1 d2", 1, 0, 2, 4, 1 },
		{ "merge ends too late makes two entries",
				{ create("a", M::MERGE_ENDS), doop("d1"), undoop("u1"), commit(), wait(800), create("a", M::MERGE_ENDS), doop("d2"), undoop("u2"), commit(), undo() },
				"d1 d2 u2", 2, 0, 2, 3, 2 },
		{ "other name does not merge",
				{ create("a", M::MERGE_ALL), doop("d1"), commit(), create("b", M::MERGE_ALL), doop("d2"), commit() },
				"d1 d2", 2, 1, 3, 2, 2 },
		{ "other undo order does not merge",
				{ create("a", M::MERGE_ALL), doop("d1"), commit(), create("a", M::MERGE_ALL, true), doop("d2"), commit() },
				"d1 d2", 2, 1, 3, 2, 2 },
		{ "merge all runs only the new part, then everything",
				{ create("a", M::MERGE_ALL), doop("d1"), undoop("u1"), commit(), wait(100), create("a", M::MERGE_ALL), doop("d2"), undoop("u2"), commit(), undo(), redo() },
				"d1 d2 u1 u2 d1 d2", 1, 0, 2, 4, 1 },
		{ "backward undo order",
				{ create("a", M::MERGE_DISABLE, true), undoop("A"), undoop("B"), undoop("C"), commit(), undo() },
				"C B A", 1, -1, 1, 2, 1 },
		{ "backward undo order survives a merge",
				{ create("a", M::MERGE_ALL, true), undoop("A"), undoop("B"), commit(), wait(100), create("a", M::MERGE_ALL, true), undoop("C"), commit(), undo() },
				"C B A", 1, -1, 1, 3, 1 },
		{ "nested action commits once, under the outer name",
				{ create("outer"), doop("d1"), create("inner", M::MERGE_ALL), doop("d2"), commit(), doop("d3"), commit() },
				"d1 d2 d3", 1, 0, 2, 1, 1 },
		{ "force keep records undo operations in merge ends",
				{ create("a", M::MERGE_ENDS), doop("d1"), undoop("u1"), commit(), wait(100), create("a", M::MERGE_ENDS), keep_on(), undoop("u2"), keep_off(), undoop("u3"), doop("d2"), commit(), undo() },
				"d1 d2 u1 u2", 1, -1, 1, 3, 1 },
		{ "force keep spares do operations in merge ends",
				{ create("a", M::MERGE_ENDS), keep_on(), doop("k"), keep_off(), doop("d1"), commit(), wait(100), create("a", M::MERGE_ENDS), doop("d2"), commit(), undo(), redo() },
				"k d1 k d2 k d2", 1, 0, 2, 4, 1 },
		{ "new action after undo drops the redo entry",
				{ create("a"), doop("d1"), commit(), undo(), create("b"), doop("d2"), commit(), redo() },
				"d1 d2", 1, 0, 2, 3, 2 },
	};

	for (const SequenceCase &c : cases) {
		SCOPED_TRACE(c.name);
		UndoRedo *history = memnew(UndoRedo);
		Target *t = memnew(Target);
		history->connect("version_changed", callable_mp(t, &Target::on_version_changed));
		int commits = 0;
		history->set_commit_observer(&count_commit, &commits);
		advance_msec(10000);
		for (const Step &s : c.steps) {
			switch (s.kind) {
				case Step::CREATE:
					history->create_action(s.text, s.mode, s.backward);
					break;
				case Step::DO:
					history->add_do_method(callable_mp(t, &Target::push).bind(String(s.text)));
					break;
				case Step::UNDO_OP:
					history->add_undo_method(callable_mp(t, &Target::push).bind(String(s.text)));
					break;
				case Step::COMMIT:
					history->commit_action();
					break;
				case Step::UNDO:
					history->undo();
					break;
				case Step::REDO:
					history->redo();
					break;
				case Step::KEEP_ON:
					history->start_force_keep_in_merge_ends();
					break;
				case Step::KEEP_OFF:
					history->end_force_keep_in_merge_ends();
					break;
				case Step::WAIT:
					advance_msec(s.msec);
					break;
			}
		}
		EXPECT_EQ(t->joined(), c.log);
		EXPECT_EQ(history->get_history_count(), c.history_count);
		EXPECT_EQ(history->get_current_action(), c.current_action);
		EXPECT_EQ(history->get_version(), c.version);
		EXPECT_EQ(t->version_signals, c.version_signals);
		EXPECT_EQ(commits, c.commit_notices);
		memdelete(history);
		memdelete(t);
	}
}

TEST_F(UndoRedoTest, MergeCommitKeepsVersionAndPendingFlag) {
	ur->create_action("a", UndoRedo::MERGE_ENDS);
	ur->commit_action();
	EXPECT_EQ(ur->get_version(), 2u);
	advance_msec(100);
	ur->create_action("a", UndoRedo::MERGE_ENDS);
	EXPECT_TRUE(ur->is_merge_pending());
	EXPECT_EQ(ur->get_open_action_depth(), 1);
	ur->commit_action();
	EXPECT_FALSE(ur->is_merge_pending());
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(target->version_signals, 2);
}

TEST_F(UndoRedoTest, PropertiesAndUncalledCommitWithObservers) {
	struct Seen {
		std::vector<std::string> events;
	} seen;
	ur->set_method_observer([](void *p_ud, Object *p_target, const StringName &p_name, const Variant **p_args, int p_argcount) {
		std::string e = "method " + std::string(String(p_name).utf8().get_data()) + (p_target ? "" : " (no target)");
		for (int i = 0; i < p_argcount; i++) {
			e += " " + std::string(String(*p_args[i]).utf8().get_data());
		}
		static_cast<Seen *>(p_ud)->events.push_back(e);
	},
			&seen);
	ur->set_property_observer([](void *p_ud, Object *, const StringName &p_name, const Variant &p_value) {
		static_cast<Seen *>(p_ud)->events.push_back("prop " + std::string(String(p_name).utf8().get_data()) + "=" + std::to_string(int64_t(p_value)));
	},
			&seen);

	ur->create_action("set");
	ur->add_do_property(target, "value", 5);
	ur->add_undo_property(target, "value", 0);
	ur->add_do_method(push("x"));
	ur->commit_action(false);

	// Recorded and reported, not run.
	EXPECT_TRUE(target->log.empty());
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(target->version_signals, 1);
	EXPECT_EQ(seen.events, (std::vector<std::string> { "prop value=5", "method Target::push x" }));

	EXPECT_TRUE(ur->undo());
	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(target->joined(), "value=0 value=5 x");
	EXPECT_EQ(target->value, 5);
}

TEST_F(UndoRedoTest, MethodsWithoutObjectRun) {
	static_log.clear();
	ur->create_action("static");
	ur->add_do_method(callable_mp_static(&static_push).bind(String("do")));
	ur->add_undo_method(callable_mp_static(&static_push).bind(String("undo")));
	ur->commit_action();
	ur->undo();
	ur->redo();
	EXPECT_EQ(static_log, (std::vector<std::string> { "do", "undo", "do" }));
}

TEST_F(UndoRedoTest, FreedTargetsAreSkippedSilently) {
	Target *other = memnew(Target);
	ur->create_action("a");
	ur->add_do_method(callable_mp(other, &Target::push).bind(String("gone")));
	ur->add_do_property(other, "value", 1);
	ur->add_do_method(push("kept"));
	ur->commit_action();
	ur->undo();
	memdelete(other);

	ErrorCapture errors;
	EXPECT_TRUE(ur->redo());
	EXPECT_EQ(errors.count_reports(), 0);
	EXPECT_EQ(target->joined(), "kept kept");
}

TEST_F(UndoRedoTest, FailedMethodCallIsReportedAndTheListGoesOn) {
	ur->create_action("a");
	// Too few arguments for push.
	ur->add_do_method(callable_mp(target, &Target::push));
	ur->add_do_method(push("after"));
	ErrorCapture errors;
	ur->commit_action();
	EXPECT_TRUE(errors.contains("Error calling UndoRedo method operation 'Target::push': "));
	EXPECT_EQ(target->joined(), "after");
}

TEST_F(UndoRedoTest, RefusedCalls) {
	ErrorCapture errors;
	ur->commit_action();
	EXPECT_TRUE(errors.contains("Condition \"action_level <= 0\" is true."));
	ur->add_do_method(push("x"));
	ur->add_undo_property(target, "value", 1);
	ur->start_force_keep_in_merge_ends();
	EXPECT_EQ(errors.count_reports(), 4);

	ur->add_do_method(Callable());
	EXPECT_TRUE(errors.contains("Condition \"!p_callable.is_valid()\" is true."));
	ur->add_do_property(nullptr, "value", 1);
	EXPECT_TRUE(errors.contains("Parameter \"p_object\" is null."));

	EXPECT_EQ(ur->get_action_name(0), String());
	EXPECT_TRUE(errors.contains("Index p_id = 0 is out of bounds (actions.size() = 0)."));
	EXPECT_EQ(ur->get_action_name(-1), String());

	ur->create_action("open");
	const int before = errors.count_reports();
	EXPECT_EQ(ur->get_history_count(), -1);
	EXPECT_EQ(ur->get_current_action(), -1);
	EXPECT_EQ(ur->get_current_action_name(), String());
	EXPECT_FALSE(ur->undo());
	EXPECT_FALSE(ur->redo());
	ur->clear_history();
	EXPECT_EQ(errors.count_reports(), before + 6);
	EXPECT_TRUE(errors.contains("Condition \"action_level > 0\" is true. Returning: -1"));
	// The name of the open action is readable.
	EXPECT_EQ(ur->get_action_name(0), String("open"));
	ur->commit_action();
	EXPECT_EQ(ur->get_current_action_name(), String("open"));
	EXPECT_EQ(target->version_signals, 1);
}

TEST_F(UndoRedoTest, MethodOnFreedObjectIsRefused) {
	Target *other = memnew(Target);
	const Callable gone = callable_mp(other, &Target::nothing);
	memdelete(other);
	ur->create_action("a");
	ErrorCapture errors;
	ur->add_do_method(gone);
	// A method pointer on a freed object is not valid.
	EXPECT_TRUE(errors.contains("Condition \"!p_callable.is_valid()\" is true."));
	ur->commit_action();
}

TEST_F(UndoRedoTest, MaxStepsTrimsOldestAndReleasesRemovedObjects) {
	Target *removed = memnew(Target);
	const ObjectID removed_id = removed->get_instance_id();
	ur->set_max_steps(3);
	ur->create_action("remove");
	ur->add_undo_reference(removed);
	ur->commit_action();
	for (const char *name : { "b", "c" }) {
		ur->create_action(name);
		ur->commit_action();
	}
	EXPECT_NE(ObjectDB::get_instance(removed_id), nullptr);

	ur->create_action("d");
	ur->commit_action();
	EXPECT_EQ(ur->get_history_count(), 3);
	EXPECT_EQ(ur->get_current_action(), 2);
	EXPECT_EQ(ur->get_action_name(0), String("b"));
	EXPECT_EQ(ObjectDB::get_instance(removed_id), nullptr);

	// A smaller limit waits for the next commit.
	ur->set_max_steps(1);
	EXPECT_EQ(ur->get_history_count(), 3);
	ur->create_action("e");
	ur->commit_action();
	EXPECT_EQ(ur->get_history_count(), 1);
	EXPECT_EQ(ur->get_current_action(), 0);
	EXPECT_EQ(ur->get_current_action_name(), String("e"));
	EXPECT_EQ(ur->get_version(), 6u);
}

TEST_F(UndoRedoTest, DroppedRedoEntryDeletesWhatItCreated) {
	Target *created = memnew(Target);
	Target *removed = memnew(Target);
	const ObjectID created_id = created->get_instance_id();
	const ObjectID removed_id = removed->get_instance_id();
	ur->create_action("a");
	ur->add_do_reference(created);
	ur->add_undo_reference(removed);
	ur->commit_action();
	ur->undo();
	ur->create_action("b");
	ur->commit_action();
	EXPECT_EQ(ObjectDB::get_instance(created_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(removed_id), removed);
	memdelete(removed);
}

TEST_F(UndoRedoTest, MergeEndsKeepsObjectsTheAppliedActionCreated) {
	Target *created = memnew(Target);
	const ObjectID created_id = created->get_instance_id();
	Ref<Counted> counted;
	counted.instantiate();

	ur->create_action("a", UndoRedo::MERGE_ENDS);
	ur->add_do_reference(created);
	ur->add_do_reference(counted.ptr());
	ur->add_do_method(push("d1"));
	ur->commit_action();
	EXPECT_EQ(counted->get_reference_count(), 2);
	advance_msec(100);
	ur->create_action("a", UndoRedo::MERGE_ENDS);
	ur->add_do_method(push("d2"));
	ur->commit_action();

	// The merged action is still applied: what it created stays alive.
	EXPECT_EQ(ObjectDB::get_instance(created_id), created);
	EXPECT_EQ(counted->get_reference_count(), 2);

	// Once the action is undone and replaced, both are let go.
	ur->undo();
	ur->create_action("b");
	ur->commit_action();
	EXPECT_EQ(ObjectDB::get_instance(created_id), nullptr);
	EXPECT_EQ(counted->get_reference_count(), 1);
	EXPECT_EQ(target->joined(), "d1 d2");
}

TEST_F(UndoRedoTest, ReferenceCountedTargetsLiveWithTheirOperations) {
	Counted *counted = memnew(Counted);
	const ObjectID id = counted->get_instance_id();
	ur->create_action("a");
	ur->add_do_reference(counted);
	ur->commit_action();
	EXPECT_EQ(ObjectDB::get_instance(id), counted);
	ur->clear_history(false);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(UndoRedoTest, ClearHistoryVersion) {
	ur->create_action("a");
	ur->commit_action();
	ur->clear_history(false);
	EXPECT_EQ(ur->get_history_count(), 0);
	EXPECT_EQ(ur->get_version(), 2u);
	EXPECT_EQ(target->version_signals, 1);
	ur->clear_history();
	EXPECT_EQ(ur->get_version(), 3u);
	EXPECT_EQ(target->version_signals, 2);
}

TEST_F(UndoRedoTest, DestructionEmitsNothing) {
	UndoRedo *history = memnew(UndoRedo);
	Target *created = memnew(Target);
	const ObjectID created_id = created->get_instance_id();
	history->connect("version_changed", callable_mp(target, &Target::on_version_changed));
	history->create_action("a");
	history->add_do_reference(created);
	history->commit_action();
	EXPECT_EQ(target->version_signals, 1);
	memdelete(history);
	EXPECT_EQ(target->version_signals, 1);
	// An applied action's creations are not deleted with the history.
	EXPECT_EQ(ObjectDB::get_instance(created_id), created);
	memdelete(created);
}

TEST_F(UndoRedoTest, CommittingFlagSeenByDoOperations) {
	struct Probe : public Object {
		UndoRedo *history = nullptr;
		std::vector<bool> seen;
		void look() { seen.push_back(history->is_committing_action()); }
	};
	Probe *probe = memnew(Probe);
	probe->history = ur;
	ur->create_action("a");
	ur->add_do_method(callable_mp(probe, &Probe::look));
	ur->commit_action();
	ur->undo();
	ur->redo();
	EXPECT_EQ(probe->seen, (std::vector<bool> { true, false }));
	memdelete(probe);
}

TEST(UndoRedoBinding, ScriptVisibleSurface) {
	ClassDB::register_class<UndoRedo>();
	Object *obj = ClassDB::instantiate("UndoRedo");
	ASSERT_NE(obj, nullptr);
	EXPECT_TRUE(ClassDB::has_signal("UndoRedo", "version_changed"));
	EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ALL"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("UndoRedo", "MERGE_ENDS"), StringName("MergeMode"));
	obj->set("max_steps", 7);
	EXPECT_EQ(int64_t(obj->get("max_steps")), 7);

	obj->call("create_action", "scripted");
	obj->call("commit_action");
	EXPECT_EQ(int64_t(obj->call("get_version")), 2);
	EXPECT_EQ(String(obj->call("get_action_name", 0)), String("scripted"));
	memdelete(obj);
}

} // namespace
