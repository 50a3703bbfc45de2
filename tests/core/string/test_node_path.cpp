#include "core/string/node_path.h"
#include "core/templates/hashfuncs.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

std::string text_of(const NodePath &p_path) {
	return String(p_path).utf8().get_data();
}

std::vector<std::string> names_of(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (int64_t i = 0; i < p_names.size(); i++) {
		out.push_back(String(p_names[i]).utf8().get_data());
	}
	return out;
}

using Names = std::vector<std::string>;

} // namespace

TEST(NodePath, ParsesNamesSubnamesAndRoot) {
	const NodePath np(String("/root/Level/Player:position:x"));
	EXPECT_TRUE(np.is_absolute());
	EXPECT_EQ(names_of(np.get_names()), (Names { "root", "Level", "Player" }));
	EXPECT_EQ(names_of(np.get_subnames()), (Names { "position", "x" }));
	EXPECT_EQ(np.get_name_count(), 3);
	EXPECT_EQ(np.get_subname_count(), 2);
	EXPECT_EQ(np.get_total_name_count(), 5);
	EXPECT_TRUE(np.get_name(1) == "Level");
	EXPECT_TRUE(np.get_subname(1) == "x");
	EXPECT_TRUE(np.get_concatenated_names() == "root/Level/Player");
	EXPECT_TRUE(np.get_concatenated_subnames() == "position:x");
	EXPECT_EQ(text_of(np), "/root/Level/Player:position:x");
}

TEST(NodePath, ParsingTable) {
	struct Case {
		const char *text;
		bool empty;
		bool absolute;
		Names names;
		Names subnames;
		const char *printed;
	};
	const Case cases[] = {
		{ "", true, false, {}, {}, "" },
		{ "/", false, true, {}, {}, "/" },
		{ ":", true, false, {}, {}, "" },
		{ "a//b/", false, false, { "a", "b" }, {}, "a/b" },
		{ "//a", false, true, { "a" }, {}, "/a" },
		{ "a:b:", false, false, { "a" }, { "b" }, "a:b" },
		{ ":x", false, false, {}, { "x" }, ":x" },
		{ "a:b/c", false, false, { "a" }, { "b/c" }, "a:b/c" },
		{ "./../%Unique/ a", false, false, { ".", "..", "%Unique", " a" }, {}, "./../%Unique/ a" },
		{ "/a:", false, true, { "a" }, {}, "/a" },
	};
	for (const Case &c : cases) {
		const NodePath np { String(c.text) };
		EXPECT_EQ(np.is_empty(), c.empty) << c.text;
		EXPECT_EQ(np.is_absolute(), c.absolute) << c.text;
		EXPECT_EQ(names_of(np.get_names()), c.names) << c.text;
		EXPECT_EQ(names_of(np.get_subnames()), c.subnames) << c.text;
		EXPECT_EQ(text_of(np), c.printed) << c.text;
	}
}

TEST(NodePath, EmptySubnameBeforeAColonIsRefused) {
	for (const char *text : { "a::b", "a:b::", "::" }) {
		ErrorCapture errors;
		const NodePath np { String(text) };
		EXPECT_TRUE(np.is_empty()) << text;
		EXPECT_TRUE(errors.contains(std::string("Invalid NodePath '") + text + "'.")) << text;
	}
}

TEST(NodePath, AccessorsReportOnEmptyPathAndBadIndex) {
	const NodePath empty;
	const NodePath np(String("a/b:c"));
	{
		ErrorCapture errors;
		EXPECT_TRUE(empty.get_name(0).is_empty());
		EXPECT_TRUE(empty.get_subname(0).is_empty());
		EXPECT_TRUE(empty.get_concatenated_names().is_empty());
		EXPECT_TRUE(empty.get_concatenated_subnames().is_empty());
		EXPECT_EQ(errors.count_reports(), 4u);
		EXPECT_TRUE(errors.contains("Parameter \"data\" is null."));
	}
	{
		ErrorCapture errors;
		EXPECT_TRUE(np.get_name(2).is_empty());
		EXPECT_TRUE(np.get_name(-1).is_empty());
		EXPECT_TRUE(np.get_subname(1).is_empty());
		EXPECT_TRUE(errors.contains("Index p_idx = 2 is out of bounds (data->path.size() = 2)."));
		EXPECT_TRUE(errors.contains("Index p_idx = -1 is out of bounds (data->path.size() = 2)."));
		EXPECT_TRUE(errors.contains("Index p_idx = 1 is out of bounds (data->subpath.size() = 1)."));
	}
	EXPECT_EQ(empty.get_name_count(), 0);
	EXPECT_FALSE(empty.is_absolute());
	EXPECT_EQ(empty.hash(), 0u);
	EXPECT_TRUE(empty.get_names().is_empty());
}

TEST(NodePath, VectorConstructors) {
	Vector<StringName> names;
	names.push_back(StringName("a"));
	Vector<StringName> subnames;
	subnames.push_back(StringName("s"));

	EXPECT_TRUE(NodePath(Vector<StringName>(), false).is_empty());
	EXPECT_EQ(text_of(NodePath(Vector<StringName>(), true)), "/");
	EXPECT_EQ(text_of(NodePath(names, true)), "/a");
	EXPECT_TRUE(NodePath(Vector<StringName>(), Vector<StringName>(), false).is_empty());
	EXPECT_EQ(text_of(NodePath(Vector<StringName>(), subnames, false)), ":s");
	EXPECT_EQ(text_of(NodePath(names, subnames, false)), "a:s");
}

TEST(NodePath, HashAndEquality) {
	const NodePath rel(String("a/b"));
	const NodePath abs(String("/a/b"));
	EXPECT_EQ(rel.hash(), ~abs.hash());
	EXPECT_NE(NodePath(String("a:b")).hash(), rel.hash());

	// Worked value: names "a/b" and no subnames, absolute.
	const uint64_t x = (uint64_t(String("a/b").hash()) << 32) | 5381u;
	EXPECT_EQ(abs.hash(), hash_uint64_to_32(x));

	EXPECT_TRUE(NodePath(String("a/b:c")) == NodePath(String("a/b:c")));
	EXPECT_TRUE(rel != abs);
	EXPECT_TRUE(NodePath(String("a/b:c")) != NodePath(String("a/b")));
	EXPECT_TRUE(NodePath(String("a/b:c")) != NodePath(String("a/c:c")));
	EXPECT_TRUE(NodePath() == NodePath(String("")));
	EXPECT_TRUE(NodePath() != rel);
	EXPECT_TRUE(rel != NodePath());

	// Equal with and without cached hashes on either side.
	const NodePath p(String("x/y:z"));
	const NodePath q(String("x/y:z"));
	EXPECT_TRUE(p == q);
	(void)p.hash();
	EXPECT_TRUE(p == q);
	(void)q.hash();
	EXPECT_TRUE(p == q);
}

TEST(NodePath, CopiesShareUntilAMutatorRuns) {
	const NodePath original(String("a/../b:prop"));
	const uint32_t original_hash = original.hash();
	const StringName original_names = original.get_concatenated_names();
	NodePath copy = original;
	EXPECT_TRUE(copy == original);

	copy.simplify();
	EXPECT_EQ(text_of(copy), "b:prop");
	EXPECT_EQ(text_of(original), "a/../b:prop");
	EXPECT_EQ(original.hash(), original_hash);
	EXPECT_TRUE(original.get_concatenated_names() == original_names);
	EXPECT_NE(copy.hash(), original_hash);
	EXPECT_TRUE(copy == NodePath(String("b:prop")));

	const NodePath from_simplified = original.simplified();
	EXPECT_EQ(text_of(from_simplified), "b:prop");
	EXPECT_EQ(text_of(original), "a/../b:prop");

	NodePath assigned;
	assigned = original;
	NodePath &self = assigned;
	assigned = self;
	assigned.prepend_period();
	EXPECT_EQ(text_of(assigned), "./a/../b:prop");
	EXPECT_EQ(text_of(original), "a/../b:prop");
	EXPECT_EQ(assigned.hash(), NodePath(String("./a/../b:prop")).hash());
}

TEST(NodePath, SimplifyTable) {
	const std::pair<const char *, const char *> cases[] = {
		{ "./a", "a" },
		{ "a/../b", "b" },
		{ "a/..", "." },
		{ "../a/..", ".." },
		{ ".", "." },
		{ "../../a", "../../a" },
		{ "a/./b/../../c", "c" },
		{ "a/b/../..", "." },
		{ "/a/..", "/." },
		{ "/root/./x/../y:p", "/root/y:p" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		NodePath np { String(c.first) };
		np.simplify();
		EXPECT_EQ(text_of(np), c.second) << c.first;
		EXPECT_EQ(np.hash(), NodePath(String(c.second)).hash()) << c.first;
	}
}

TEST(NodePath, PrependPeriod) {
	const std::pair<const char *, const char *> cases[] = {
		{ "a/b", "./a/b" },
		{ "./a", "./a" },
		{ "", "" },
		{ ":x", ":x" },
		{ "/a", "/./a" },
	};
	for (const auto &c : cases) {
		NodePath np { String(c.first) };
		np.prepend_period();
		EXPECT_EQ(text_of(np), c.second) << c.first;
	}
}

TEST(NodePath, RelativePaths) {
	const std::tuple<const char *, const char *, const char *> cases[] = {
		{ "/root", "/root/a/b", "a/b" },
		{ "/root/a", "/root", ".." },
		{ "/root/a/b", "/root/c:modulate", "../../c:modulate" },
		{ "/root/a", "/root/a", "." },
		{ "/root/a:ignored", "/root/a/b", "b" },
		{ "/x", "/y", "../y" },
	};
	for (const auto &[from, to, expected] : cases) {
		const NodePath rel = NodePath(String(from)).rel_path_to(NodePath(String(to)));
		EXPECT_EQ(text_of(rel), expected) << from << " -> " << to;
		EXPECT_FALSE(rel.is_absolute());
	}

	ErrorCapture errors;
	EXPECT_TRUE(NodePath(String("a")).rel_path_to(NodePath(String("/b"))).is_empty());
	EXPECT_TRUE(errors.contains("Condition \"!is_absolute()\" is true. Returning: NodePath()"));
	EXPECT_TRUE(NodePath(String("/a")).rel_path_to(NodePath(String("b"))).is_empty());
	EXPECT_TRUE(errors.contains("Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()"));
}

TEST(NodePath, SliceOverNamesThenSubnames) {
	const NodePath np(String("/a/b:x:y"));
	const std::tuple<int, int, const char *> cases[] = {
		{ 1, 3, "b:x" },
		{ -1, 2147483647, ":y" },
		{ 0, 1, "/a" },
		{ 0, 2147483647, "/a/b:x:y" },
		{ 2, 4, ":x:y" },
		{ -3, -1, "b:x" },
		{ -100, 100, "/a/b:x:y" },
		{ 2, 2, "" },
	};
	for (const auto &[begin, end, expected] : cases) {
		EXPECT_EQ(text_of(np.slice(begin, end)), expected) << begin << ", " << end;
	}
	ErrorCapture errors;
	EXPECT_TRUE(np.slice(3, 1).is_empty());
	EXPECT_TRUE(errors.contains("Condition \"begin > end\" is true. Returning: result"));
	EXPECT_TRUE(NodePath().slice(0).is_empty());
}

TEST(NodePath, PropertyPath) {
	const std::pair<const char *, const char *> cases[] = {
		{ "/root/a:b", ":root/a:b" },
		{ "a", ":a" },
		{ ":x", ":x" },
		{ "", "" },
		{ "/", "/" },
	};
	for (const auto &c : cases) {
		const NodePath prop = NodePath(String(c.first)).get_as_property_path();
		EXPECT_EQ(text_of(prop), c.second) << c.first;
	}
	const NodePath prop = NodePath(String("/root/a:b")).get_as_property_path();
	EXPECT_EQ(prop.get_name_count(), 0);
	EXPECT_EQ(names_of(prop.get_subnames()), (Names { "root/a", "b" }));
}

TEST(NodePathThreads, FirstReadsOfASharedPathAgree) {
	for (int round = 0; round < 50; round++) {
		const NodePath shared(String("/root/level_") + itos(round) + ":prop:sub");
		std::vector<std::thread> threads;
		std::vector<uint32_t> hashes(8);
		std::vector<std::string> texts(8);
		std::atomic<int> mismatches { 0 };
		for (int t = 0; t < 8; t++) {
			threads.emplace_back([&, t] {
				NodePath local = shared;
				hashes[t] = local.hash();
				texts[t] = text_of(local);
				if (!(local == shared) || !(local.get_concatenated_subnames() == "prop:sub")) {
					mismatches++;
				}
			});
		}
		for (std::thread &th : threads) {
			th.join();
		}
		EXPECT_EQ(mismatches.load(), 0);
		for (int t = 0; t < 8; t++) {
			EXPECT_EQ(hashes[t], shared.hash());
			EXPECT_EQ(texts[t], std::string("/root/level_") + std::to_string(round) + ":prop:sub");
		}
	}
}

TEST(NodePathThreads, MutatingCopiesLeaveOtherThreadsAlone) {
	const NodePath shared(String("a/../b/./c"));
	const uint32_t shared_hash = shared.hash();
	std::vector<std::thread> threads;
	std::atomic<int> mismatches { 0 };
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < 200; i++) {
				NodePath mine = shared;
				mine.simplify();
				mine.prepend_period();
				if (text_of(mine) != "./b/c" || shared.hash() != shared_hash) {
					mismatches++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(mismatches.load(), 0);
	EXPECT_EQ(text_of(shared), "a/../b/./c");
}
