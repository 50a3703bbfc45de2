#include "servers/rendering/storage/dependency.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dependent object that logs what its listener is told.
struct User {
	std::string name;
	std::vector<std::string> *log = nullptr;
	DependencyListener listener;

	User(const char *p_name, std::vector<std::string> *p_log) :
			name(p_name), log(p_log) {
		listener.owner = this;
		listener.on_changed = [](DependencyChange p_change, DependencyListener *p_listener) {
			User *user = static_cast<User *>(p_listener->owner);
			user->log->push_back(user->name + ":changed:" + std::to_string(int(p_change)));
		};
		listener.on_deleted = [](const RID &p_rid, DependencyListener *p_listener) {
			User *user = static_cast<User *>(p_listener->owner);
			user->log->push_back(user->name + ":deleted:" + std::to_string(p_rid.get_id()));
		};
	}
	~User() {
		listener.begin_pass();
		listener.update_end();
	}
	void use(std::initializer_list<Dependency *> p_deps) {
		listener.begin_pass();
		for (Dependency *dep : p_deps) {
			listener.declare(dep);
		}
		listener.update_end();
	}
};

TEST(Dependency, NotifiesListenersInOrderOfFirstDeclaration) {
	std::vector<std::string> log;
	Dependency mesh;
	User a("a", &log), b("b", &log);
	b.use({ &mesh });
	a.use({ &mesh });
	b.use({ &mesh }); // Re-declaring keeps b's place.
	mesh.notify_changed(CHANGE_MATERIAL);
	EXPECT_EQ(log, (std::vector<std::string>{ "b:changed:1", "a:changed:1" }));
}

TEST(Dependency, ChangeWithoutListenersOrCallbacksDoesNothing) {
	Dependency lonely;
	lonely.notify_changed(CHANGE_BOUNDS);

	Dependency dep;
	DependencyListener quiet;
	quiet.begin_pass();
	quiet.declare(&dep);
	quiet.update_end();
	dep.notify_changed(CHANGE_BOUNDS); // Null callbacks are skipped.
	dep.notify_deleted(RID::from_uint64(5));
	EXPECT_EQ(quiet.get_declared_count(), 0u);
}

TEST(Dependency, DeclaringTwiceInOnePassKeepsOneEntry) {
	Dependency dep;
	DependencyListener listener;
	listener.begin_pass();
	listener.declare(&dep);
	listener.declare(&dep);
	listener.update_end();
	EXPECT_EQ(listener.get_declared_count(), 1u);
	EXPECT_EQ(dep.get_listener_count(), 1u);
	listener.begin_pass();
	listener.update_end();
}

TEST(Dependency, DeletionCallsBackThenDetachesEveryone) {
	std::vector<std::string> log;
	User a("a", &log), b("b", &log);
	{
		ErrorCapture errors;
		Dependency light;
		a.use({ &light });
		b.use({ &light });
		light.notify_deleted(RID::from_uint64(42));
		EXPECT_EQ(light.get_listener_count(), 0u);
		EXPECT_FALSE(a.listener.has_declared(&light));
		EXPECT_FALSE(b.listener.has_declared(&light));
		// Destroying the record now is silent.
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	EXPECT_EQ(log, (std::vector<std::string>{ "a:deleted:42", "b:deleted:42" }));
}

TEST(Dependency, LeakedRecordWarnsOnceAndDetachesWithoutCallbacks) {
	std::vector<std::string> log;
	User a("a", &log), b("b", &log);
	ErrorCapture errors;
	{
		Dependency skeleton;
		a.use({ &skeleton });
		b.use({ &skeleton });
	}
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Leaked instance dependency: Bug - did not call instance_notify_deleted when freeing."));
	EXPECT_EQ(a.listener.get_declared_count(), 0u);
	EXPECT_EQ(b.listener.get_declared_count(), 0u);
	EXPECT_TRUE(log.empty());
}

TEST(Dependency, UndeclaredDependenciesDropAtPassEnd) {
	Dependency a, b;
	DependencyListener listener;
	listener.begin_pass();
	listener.declare(&a);
	listener.declare(&b);
	listener.update_end();

	listener.begin_pass();
	listener.declare(&b);
	listener.update_end();
	EXPECT_EQ(a.get_listener_count(), 0u);
	EXPECT_FALSE(listener.has_declared(&a));
	EXPECT_TRUE(listener.has_declared(&b));
	uint32_t pass = 0;
	ASSERT_TRUE(b.get_listener_pass(&listener, pass));
	EXPECT_EQ(pass, listener.get_pass());

	// An empty pass releases everything.
	listener.begin_pass();
	listener.update_end();
	EXPECT_EQ(listener.get_declared_count(), 0u);
	EXPECT_EQ(b.get_listener_count(), 0u);
}

TEST(Dependency, ManyListenersAndDependenciesKeepTheInvariant) {
	constexpr int DEPS = 40;
	constexpr int USERS = 30;
	Dependency deps[DEPS];
	DependencyListener users[USERS];
	for (int round = 0; round < 4; round++) {
		for (int u = 0; u < USERS; u++) {
			users[u].begin_pass();
			for (int d = 0; d < DEPS; d++) {
				if ((d * 7 + u * 3 + round) % 5 < 2) {
					users[u].declare(&deps[d]);
				}
			}
			users[u].update_end();
		}
		for (int u = 0; u < USERS; u++) {
			uint32_t count = 0;
			for (int d = 0; d < DEPS; d++) {
				const bool expected = (d * 7 + u * 3 + round) % 5 < 2;
				uint32_t pass = 0;
				EXPECT_EQ(users[u].has_declared(&deps[d]), expected);
				EXPECT_EQ(deps[d].get_listener_pass(&users[u], pass), expected);
				count += expected ? 1 : 0;
			}
			EXPECT_EQ(users[u].get_declared_count(), count);
		}
	}
	for (DependencyListener &user : users) {
		user.begin_pass();
		user.update_end();
	}
}

} // namespace
