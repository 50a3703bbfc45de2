#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Restores the process-wide switches a test changes.
struct FlagGuard {
	bool leak = leak_reporting_enabled;
	bool debug = StringName::debug_stringnames;
	bool verbose = OS::get_singleton()->is_stdout_verbose();
	~FlagGuard() {
		leak_reporting_enabled = leak;
		StringName::debug_stringnames = debug;
		OS::get_singleton()->set_verbose_stdout(verbose);
	}
};

// A test that takes the table down runs in a child process of its own: the
// names the rest of the run holds (class and method names, among others) would
// be orphaned by a new table and no longer match the names made in it. A
// failed check in the child ends it with 1.
template <typename F>
void in_own_process(F p_body) {
	EXPECT_EXIT(
			{
				p_body();
				std::_Exit(testing::Test::HasFailure() ? 1 : 0);
			},
			testing::ExitedWithCode(0), "");
}

// Runs cleanup, then the body while the table is down, then sets the table up
// again; only inside in_own_process.
template <typename F>
void with_table_down(F p_body) {
	StringName::cleanup();
	p_body();
	StringName::setup();
}

bool has_line(const std::vector<std::string> &p_lines, const std::string &p_line) {
	for (const std::string &l : p_lines) {
		if (l == p_line) {
			return true;
		}
	}
	return false;
}

} // namespace

TEST(StringName, SameTextSharesOneEntry) {
	StringName a("sn_shared");
	EXPECT_EQ(a.get_refcount(), 1u);
	StringName b(String("sn_shared"));
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.get_refcount(), 2u);
	StringName c("sn_other");
	EXPECT_TRUE(a != c);

	EXPECT_TRUE(a == "sn_shared");
	EXPECT_TRUE(a == String("sn_shared"));
	EXPECT_TRUE("sn_shared" == a);
	EXPECT_TRUE(String("sn_shared") == a);
	EXPECT_TRUE(a != "sn_sharedx");
	EXPECT_TRUE("sn_share" != a);
	EXPECT_TRUE(String("x") != a);
	EXPECT_EQ(String(a), String("sn_shared"));
	EXPECT_EQ(a.length(), 9);
	EXPECT_EQ(a[2], U'_');
}

TEST(StringName, LatinOneCStringAndStringMeetInOneEntry) {
	StringName from_c("caf\xE9");
	StringName from_string(String(U"caf\u00e9"));
	EXPECT_TRUE(from_c == from_string);
	EXPECT_EQ(from_c.hash(), String(U"caf\u00e9").hash());
	EXPECT_TRUE(from_string == "caf\xE9");
}

TEST(StringName, EmptyInputsGiveTheEmptyName) {
	const StringName names[] = { StringName(), StringName(String()), StringName((const char *)nullptr), StringName(""), StringName("", true) };
	for (const StringName &n : names) {
		EXPECT_TRUE(n.is_empty());
		EXPECT_TRUE(n == StringName());
		EXPECT_TRUE(n == "");
		EXPECT_TRUE(n == (const char *)nullptr);
		EXPECT_TRUE(n == String());
		EXPECT_TRUE("" == n);
		EXPECT_TRUE(n != "a");
		EXPECT_TRUE(n != String("a"));
		EXPECT_EQ(n.length(), 0);
		EXPECT_EQ(n.hash(), 5381u);
		EXPECT_TRUE(String(n).is_empty());
	}
}

TEST(StringName, HashIsTheStringHash) {
	for (const char *text : { "a", "position", "sn_hash_check", "\xFF\x01" }) {
		EXPECT_EQ(StringName(text).hash(), String(text).hash()) << text;
	}
	StringName n("sn_in_map");
	EXPECT_EQ(HashMapDefaultHasher::hash(n), n.hash());

	HashMap<StringName, int> map;
	map.insert(StringName("sn_key_a"), 1);
	map.insert(StringName("sn_key_b"), 2);
	ASSERT_NE(map.getptr(StringName(String("sn_key_a"))), nullptr);
	EXPECT_EQ(*map.getptr(StringName("sn_key_a")), 1);
	EXPECT_EQ(*map.getptr(StringName("sn_key_b")), 2);
	EXPECT_FALSE(map.has(StringName("sn_key_c")));
}

TEST(StringName, StaticReferencesAreCounted) {
	StringName s1("sn_static_count", true);
	StringName s2(String("sn_static_count"), true);
	StringName plain("sn_static_count");
	EXPECT_EQ(plain.get_static_refcount(), 2u);
	EXPECT_EQ(plain.get_refcount(), 3u);
}

TEST(StringName, CopyMoveAndAssignAdjustCounts) {
	StringName a("sn_copy");
	{
		StringName b(a);
		EXPECT_EQ(a.get_refcount(), 2u);
		StringName moved(std::move(b));
		EXPECT_TRUE(b.is_empty());
		EXPECT_EQ(a.get_refcount(), 2u);

		StringName c("sn_copy_other");
		c = a;
		EXPECT_TRUE(c == a);
		EXPECT_EQ(a.get_refcount(), 3u);
		StringName &self = c;
		c = self;
		EXPECT_EQ(a.get_refcount(), 3u);

		StringName d(a);
		d = std::move(c); // same entry: nothing changes
		EXPECT_FALSE(c.is_empty());
		EXPECT_EQ(a.get_refcount(), 4u);
	}
	EXPECT_EQ(a.get_refcount(), 1u);

	// The last release frees the entry: interning again makes a fresh one.
	a.unref();
	EXPECT_TRUE(a.is_empty());
	StringName again("sn_copy");
	EXPECT_EQ(again.get_refcount(), 1u);
	StringName moved_into("sn_copy_target");
	moved_into = std::move(again);
	EXPECT_TRUE(moved_into == "sn_copy");
	EXPECT_TRUE(again.is_empty());
	EXPECT_EQ(moved_into.get_refcount(), 1u);
}

TEST(StringName, StaticNameReleasedToZeroIsReported) {
	FlagGuard guard;
	struct Case {
		bool leak_reporting;
		bool reported;
	};
	for (const Case c : { Case { true, true }, Case { false, false } }) {
		leak_reporting_enabled = c.leak_reporting;
		ErrorCapture errors;
		StringName s("sn_static_released", true);
		s.unref();
		EXPECT_EQ(errors.contains("BUG: Unreferenced static string to 0: sn_static_released"), c.reported);
		// Still removed: interning again starts a new entry.
		StringName again("sn_static_released");
		EXPECT_EQ(again.get_static_refcount(), 0u);
		EXPECT_EQ(again.get_refcount(), 1u);
	}
}

TEST(StringName, HandlersMayUseNamesWhileTheTableReports) {
	in_own_process([] {
		// Reports are made outside the table lock: a handler that interns a name
		// would otherwise deadlock.
		struct Handlers {
			int error_calls = 0;
			int print_calls = 0;
			ErrorHandlerList error;
			PrintHandlerList print;
			static void on_error(void *p_userdata, const char *, const char *, int, const char *, const char *, bool, ErrorType) {
				Handlers *h = static_cast<Handlers *>(p_userdata);
				if (h->error_calls++ == 0) {
					StringName n("sn_from_error_handler");
				}
			}
			static void on_print(void *p_userdata, const String &, bool, bool) {
				Handlers *h = static_cast<Handlers *>(p_userdata);
				h->print_calls++;
				StringName n("sn_from_print_handler");
			}
		} handlers;
		handlers.error.errfunc = Handlers::on_error;
		handlers.error.userdata = &handlers;
		handlers.print.printfunc = Handlers::on_print;
		handlers.print.userdata = &handlers;
		FlagGuard guard;
		add_error_handler(&handlers.error);
		{
			ErrorCapture errors;
			StringName s("sn_static_under_handler", true);
			s.unref();
			EXPECT_TRUE(errors.contains("BUG: Unreferenced static string to 0: sn_static_under_handler"));
		}
		remove_error_handler(&handlers.error);
		EXPECT_GE(handlers.error_calls, 1);

		add_print_handler(&handlers.print);
		StringName::debug_stringnames = true;
		StringName counted("sn_ranked_under_handler");
		with_table_down([] { StringName::debug_stringnames = false; });
		remove_print_handler(&handlers.print);
		EXPECT_GE(handlers.print_calls, 1);
	});
}

TEST(StringName, NamesSharingABucketStayApart) {
	// Find texts whose hashes agree in the low 16 bits but not in all 32.
	std::vector<std::string> texts;
	const uint32_t want = String("sn_bucket_0").hash() & 0xFFFF;
	texts.push_back("sn_bucket_0");
	for (int i = 1; texts.size() < 3; i++) {
		std::string t = "sn_bucket_" + std::to_string(i);
		uint32_t h = String(t.c_str()).hash();
		if ((h & 0xFFFF) == want && h != String("sn_bucket_0").hash()) {
			texts.push_back(t);
		}
	}
	// Release orders: chain head first, middle first, tail first.
	const int orders[][3] = { { 2, 1, 0 }, { 1, 0, 2 }, { 0, 1, 2 } };
	for (const auto &order : orders) {
		std::vector<StringName> names;
		for (const std::string &t : texts) {
			names.emplace_back(t.c_str());
		}
		EXPECT_TRUE(names[0] != names[1]);
		EXPECT_TRUE(names[1] != names[2]);
		for (int k = 0; k < 3; k++) {
			names[order[k]].unref();
			for (int j = 0; j < 3; j++) {
				StringName looked(texts[j].c_str());
				EXPECT_TRUE(looked == texts[j].c_str());
				// Released names come back as fresh entries, kept ones are found.
				EXPECT_EQ(looked.get_refcount(), names[j].is_empty() ? 1u : 2u) << texts[j];
			}
		}
	}
}

TEST(StringNameDeathTest, IndexingTheEmptyNameIsAnIndexError) {
	EXPECT_DEATH((void)StringName()[0], "FATAL: Index p_index = 0 is out of bounds \\(size\\(\\) = 0\\)");
}

TEST(StringName, SecondSetupIsRefused) {
	ErrorCapture errors;
	StringName before("sn_second_setup");
	StringName::setup();
	EXPECT_TRUE(errors.contains("Condition \"configured\" is true."));
	// The table was left alone.
	StringName after("sn_second_setup");
	EXPECT_TRUE(after == before);
}

TEST(StringName, OutsideTheTableNamesAreEmptyAndOldNamesStayReadable) {
	in_own_process([] {
		StringName survivor("sn_survivor");
		StringName *leaked = new StringName("sn_left_behind");
		with_table_down([&] {
			ErrorCapture errors;
			StringName made("sn_after_cleanup");
			EXPECT_TRUE(made.is_empty());
			StringName copied(survivor);
			EXPECT_TRUE(copied.is_empty());
			EXPECT_EQ(errors.count_reports(), 2u);
			EXPECT_TRUE(errors.contains("Condition \"!configured\" is true."));

			// The entry was not freed under the names still holding it.
			EXPECT_EQ(String(survivor), String("sn_survivor"));
			EXPECT_EQ(survivor.hash(), String("sn_survivor").hash());

			StringName reset("x");
			reset.unref();
			EXPECT_EQ(errors.count_reports(), 4u);

			// Destroying a name now does nothing at all.
			delete leaked;
			EXPECT_EQ(errors.count_reports(), 4u);
		});
		// In the new table the old entry is released without touching it.
		StringName fresh("sn_survivor");
		EXPECT_EQ(fresh.get_refcount(), 1u);
		survivor.unref();
		StringName found("sn_survivor");
		EXPECT_TRUE(found == fresh);
		EXPECT_EQ(fresh.get_refcount(), 2u);
	});
}

TEST(StringName, VerboseCleanupReportsOrphans) {
	in_own_process([] {
		FlagGuard guard;
		OS::get_singleton()->set_verbose_stdout(true);
		StringName held("sn_orphan");
		StringName held_static("sn_claimed", true);
		TestOS::get()->clear();
		with_table_down([&] {
			const std::vector<std::string> out = TestOS::get()->take_out();
			EXPECT_TRUE(has_line(out, "Orphan StringName: sn_orphan (static: 0, total: 1)"));
			// Names held only by static references are not lost.
			for (const std::string &l : out) {
				EXPECT_EQ(l.find("sn_claimed"), std::string::npos);
			}
			bool summary = false;
			for (const std::string &l : out) {
				summary = summary || (l.rfind("StringName: ", 0) == 0 && l.find(" unclaimed string names at exit.") != std::string::npos);
			}
			EXPECT_TRUE(summary);
		});
		// Released in the new table: not a static name released by mistake.
		leak_reporting_enabled = false;
		held_static.unref();
	});
}

TEST(StringName, DebugStatisticsKeepEntriesAndRankLookups) {
	in_own_process([] {
		FlagGuard guard;
		StringName::debug_stringnames = true;
		{
			StringName first("sn_debug_ranked");
			EXPECT_EQ(first.get_refcount(), 2u);
			EXPECT_EQ(first.get_static_refcount(), 1u);
			for (int i = 0; i < 3; i++) {
				StringName again("sn_debug_ranked");
			}
		}
		{
			// Still there with the statistics' own reference.
			StringName kept("sn_debug_ranked");
			EXPECT_EQ(kept.get_refcount(), 2u);
		}
		TestOS::get()->clear();
		with_table_down([&] {
			const std::vector<std::string> out = TestOS::get()->take_out();
			EXPECT_TRUE(has_line(out, "StringName reference ranking (from most to least referenced):"));
			bool ranked = false;
			for (const std::string &l : out) {
				const std::string tail = ": sn_debug_ranked - 4";
				ranked = ranked || (l.size() > tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0);
			}
			EXPECT_TRUE(ranked);
			bool never = false;
			bool rarely = false;
			for (const std::string &l : out) {
				never = never || (l.rfind("Out of ", 0) == 0 && l.find("StringNames were never referenced during this run (0 times) (") != std::string::npos);
				rarely = rarely || (l.rfind("Out of ", 0) == 0 && l.find("StringNames were rarely referenced during this run (1-4 times) (") != std::string::npos);
			}
			EXPECT_TRUE(never);
			EXPECT_TRUE(rarely);
			StringName::debug_stringnames = false;
		});
		// The statistics' reference was dropped with the old table.
		StringName fresh("sn_debug_ranked");
		EXPECT_EQ(fresh.get_refcount(), 1u);
	});
}

TEST(StringName, DebugRankingCountsEveryLookupAfterTheFirst) {
	in_own_process([] {
		FlagGuard guard;
		StringName::debug_stringnames = true;
		{
			StringName a("sn_debug_three");
			StringName b("sn_debug_three");
			StringName c("sn_debug_three");
			StringName d("sn_debug_three");
		}
		TestOS::get()->clear();
		with_table_down([&] {
			StringName::debug_stringnames = false;
			bool found = false;
			for (const std::string &l : TestOS::get()->take_out()) {
				found = found || l.find(": sn_debug_three - 3") != std::string::npos;
			}
			EXPECT_TRUE(found);
		});
	});
}

TEST(LazyStringName, InternsOnFirstUseAfterSetup) {
	in_own_process([] {
		static const LazyStringName lazy("sn_lazy");
		with_table_down([&] {
			ErrorCapture errors;
			EXPECT_TRUE(lazy.get().is_empty());
			EXPECT_EQ(errors.count_reports(), 0u);
		});
		const StringName &n = lazy;
		EXPECT_TRUE(n == "sn_lazy");
		EXPECT_EQ(n.get_static_refcount(), 1u);
		EXPECT_TRUE(&lazy.get() == &n);
		StringName plain("sn_lazy");
		EXPECT_TRUE(plain == n);
		EXPECT_EQ(plain.get_refcount(), 2u);

		// A new table: the old reference was handed back, a new one is made.
		with_table_down([] {});
		EXPECT_EQ(plain.get_refcount(), 1u);
		StringName in_new_table("sn_lazy");
		EXPECT_TRUE(lazy.get() == in_new_table);
		EXPECT_EQ(in_new_table.get_refcount(), 2u);
		EXPECT_EQ(in_new_table.get_static_refcount(), 1u);
	});
}

TEST(LazyStringName, DestroyedBeforeCleanupGivesItsReferenceBack) {
	ErrorCapture errors;
	{
		LazyStringName lazy("sn_lazy_local");
		EXPECT_TRUE(lazy.get() == "sn_lazy_local");
	}
	EXPECT_EQ(errors.count_reports(), 0u);
	StringName fresh("sn_lazy_local");
	EXPECT_EQ(fresh.get_refcount(), 1u);
	EXPECT_EQ(fresh.get_static_refcount(), 0u);
}

TEST(StringNameThreads, ConcurrentInterningFindsOneEntryPerText) {
	constexpr int NAMES = 64;
	std::vector<StringName> reference;
	for (int i = 0; i < NAMES; i++) {
		reference.emplace_back(String("sn_thr_") + itos(i));
	}
	std::atomic<int> mismatches { 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&, t] {
			for (int round = 0; round < 200; round++) {
				const int i = (round * 7 + t) % NAMES;
				StringName mine(String("sn_thr_") + itos(i));
				StringName copy = reference[i];
				if (mine != reference[i] || copy != mine || mine.hash() != reference[i].hash()) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
	for (int i = 0; i < NAMES; i++) {
		EXPECT_EQ(reference[i].get_refcount(), 1u);
	}
}

TEST(StringNameThreads, EntriesDyingWhileInternedAreNeverRevived) {
	// Nobody keeps these names, so entries reach 0 and are removed while other
	// threads intern and copy the same texts.
	constexpr int NAMES = 4;
	std::atomic<int> mismatches { 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&, t] {
			for (int round = 0; round < 2000; round++) {
				const char *texts[NAMES] = { "sn_churn_0", "sn_churn_1", "sn_churn_2", "sn_churn_3" };
				const char *text = texts[(round + t) % NAMES];
				StringName a(text);
				StringName b(a);
				StringName c(text);
				if (a != b || a != c || !(c == text)) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
	// The table is intact and nothing leaked a reference.
	for (const char *text : { "sn_churn_0", "sn_churn_1", "sn_churn_2", "sn_churn_3" }) {
		StringName n(text);
		EXPECT_EQ(n.get_refcount(), 1u) << text;
	}
}

TEST(StringNameThreads, LazyNameFirstUseFromManyThreads) {
	static const LazyStringName lazy("sn_lazy_threads");
	std::vector<const StringName *> seen(8);
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&, t] { seen[t] = &lazy.get(); });
	}
	for (std::thread &th : threads) {
		th.join();
	}
	for (const StringName *s : seen) {
		EXPECT_TRUE(*s == "sn_lazy_threads");
	}
	EXPECT_EQ(lazy.get().get_refcount(), 1u);
	EXPECT_EQ(lazy.get().get_static_refcount(), 1u);
}
