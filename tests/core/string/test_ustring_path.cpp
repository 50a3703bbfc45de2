#include "tests/core/string/string_expect.h"

#include <gtest/gtest.h>

using namespace string_expect;

TEST(StringPath, Classification) {
	const struct {
		const char *path;
		bool absolute, share, resource_file;
	} cases[] = {
		{ "/a", true, false, false },
		{ "\\a", true, false, false },
		{ "C:\\x", true, false, false },
		{ "res://a", true, false, true },
		{ "a:/b", true, false, false },
		{ "a/b", false, false, false },
		{ "", false, false, false },
		{ "//server/x", true, true, false },
		{ "\\\\server\\x", true, true, false },
		{ "res://a.tscn", true, false, true },
		{ "res://a.tscn::3", true, false, false },
		{ "user://a", true, false, false },
	};
	for (const auto &c : cases) {
		const String p(c.path);
		EXPECT_EQ(p.is_absolute_path(), c.absolute) << c.path;
		EXPECT_EQ(p.is_relative_path(), !c.absolute) << c.path;
		EXPECT_EQ(p.is_network_share_path(), c.share) << c.path;
		EXPECT_EQ(p.is_resource_file(), c.resource_file) << c.path;
	}
}

TEST(StringPath, Parts) {
	const struct {
		const char *path, *file, *basename, *extension, *base_dir;
	} cases[] = {
		{ "a/b\\c.txt", "c.txt", "a/b\\c", "txt", "a/b" },
		{ "abc", "abc", "abc", "", "" },
		{ "a/b.c/d", "d", "a/b.c/d", "", "a/b.c" },
		{ "x.tar.gz", "x.tar.gz", "x.tar", "gz", "" },
		{ ".hidden", ".hidden", "", "hidden", "" },
		{ "a.b/c", "c", "a.b/c", "", "a.b" },
		{ "res://a/b.png", "b.png", "res://a/b", "png", "res://a" },
		{ "res://b.png", "b.png", "res://b", "png", "res://" },
		{ "C:/x", "x", "C:/x", "", "C:/" },
		{ "C:\\x\\y", "y", "C:\\x\\y", "", "C:\\x" },
		{ "/x", "x", "/x", "", "/" },
		{ "x", "x", "x", "", "" },
		{ "//server/share/dir/file", "file", "//server/share/dir/file", "", "//server/share/dir" },
		{ "//server/share", "share", "//server/share", "", "//server" },
		{ "\\\\server\\share\\file", "file", "\\\\server\\share\\file", "", "\\\\server\\share\\" },
		{ "a/", "", "a/", "", "a" },
		{ "", "", "", "", "" },
	};
	for (const auto &c : cases) {
		const String p(c.path);
		EXPECT_EQ(u8(p.get_file()), c.file) << c.path;
		EXPECT_EQ(u8(p.get_basename()), c.basename) << c.path;
		EXPECT_EQ(u8(p.get_extension()), c.extension) << c.path;
		EXPECT_EQ(u8(p.get_base_dir()), c.base_dir) << c.path;
	}
}

TEST(StringPath, Join) {
	EXPECT_EQ(String("a").path_join("b"), "a/b");
	EXPECT_EQ(String("a/").path_join("b"), "a/b");
	EXPECT_EQ(String("").path_join("b"), "b");
	EXPECT_EQ(String("a/").path_join("/b"), "a//b");
	EXPECT_EQ(String("a").path_join("/b"), "a/b");
	EXPECT_EQ(String("a").path_join(""), "a/");
}

TEST(StringPath, Simplify) {
	const struct {
		const char *in, *out;
	} cases[] = {
		{ "res://a/./b/../c", "res://a/c" },
		{ "/../a", "/a" },
		{ "../a/../../b", "../../b" },
		{ "a\\b//c", "a/b/c" },
		{ "C:/a/../..", "C:/" },
		{ "res://../a", "res://../a" },
		{ "user://a/../../b", "user://b" },
		{ "//server/./share/", "//server/share" },
		{ "a/b/..", "a" },
		{ "./a/.", "a" },
		{ "", "" },
		{ "1a+b://x/../y", "1a+b:/y" },	 // '+' is no scheme letter: no scheme prefix
		{ "C:\\a\\..\\..\\b", "C:\\b" }, // a backslash-only drive keeps its drive
		{ "C:\\a\\b", "C:\\a/b" },
		{ "a/b:/c/../d", "a/b:/d" }, // ':/' after the first separator is no drive
		{ "a:\\b:\\c", "a:\\b:/c" }, // the first drive separator counts, of either kind
		{ "a:\\b:/c", "a:\\b:/c" },
	};
	for (const auto &c : cases) {
		const String once = String(c.in).simplify_path();
		EXPECT_EQ(u8(once), c.out) << c.in;
		// A simplified path is simplified already.
		EXPECT_EQ(u8(once.simplify_path()), c.out) << c.in;
	}
}

TEST(StringPath, RelativePaths) {
	const struct {
		const char *from, *to, *rel;
	} cases[] = {
		{ "res://a/b", "res://a/c", "../c/" },
		{ "res://a", "res://a", "./" },
		{ "C:/a", "D:/a", "D:/a" },
		{ "C:/a/b", "C:/a/c/d", "../c/d/" },
		{ "C:\\a\\b", "C:\\a", "../" },
		{ "/a/b/c", "/a", "../../" },
		{ "user://x", "user://x/y", "y/" },
		{ "a/b", "a/c", "../c/" },
		// From the root, the relative path does not climb above it.
		{ "res://", "res://a", "a/" },
		{ "/", "/a/b", "a/b/" },
		{ "/a", "/", "../" },
		{ "/", "/", "./" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(String(c.from).path_to(c.to)), c.rel) << c.from << " -> " << c.to;
	}

	EXPECT_EQ(String("res://a/b").path_to_file("res://a/c/x.png"), "../c/x.png");
	EXPECT_EQ(String("res://a").path_to_file("res://a/x.png"), "./x.png");
	EXPECT_EQ(String("C:/a").path_to_file("D:/x.png"), "D:/x.png");
	EXPECT_EQ(String("C:\\a").path_to_file("C:\\b\\x.png"), "../b/x.png");
}

TEST(StringPath, ParseUrl) {
	const struct {
		const char *url;
		Error err;
		const char *scheme, *host;
		int port;
		const char *path, *fragment;
	} cases[] = {
		{ "Ab+1://Server:8080/p?q#frag", OK, "ab+1://", "server", 8080, "/p?q", "frag" },
		{ "Ab+1://user:pw@Server:8080/p?q#frag", OK, "ab+1://", "server", 8080, "/p?q", "frag" },
		{ "[::1]:80", OK, "", "::1", 80, "", "" },
		{ "https://[FE80::1]/x", OK, "https://", "fe80::1", 0, "/x", "" },
		{ "a:b:c", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "host:0", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:70000", ERR_INVALID_PARAMETER, "", "host", 70000, "", "" },
		{ "host:x", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:65535", OK, "", "host", 65535, "", "" },
		{ "host", OK, "", "host", 0, "", "" },
		{ "http://", ERR_INVALID_PARAMETER, "http://", "", 0, "", "" },
		{ "http:///path", ERR_INVALID_PARAMETER, "http://", "", 0, "/path", "" },
		{ "[::1", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "a b://h", ERR_INVALID_PARAMETER, "", "a b", 0, "//h", "" }, // not a scheme: an empty port
		{ "://h", OK, "://", "h", 0, "", "" },
		// A port beyond 32 bits is refused, not narrowed into the valid range.
		{ "host:4294967376", ERR_INVALID_PARAMETER, "", "host", INT32_MAX, "", "" },
	};
	for (const auto &c : cases) {
		String scheme = "stale", host = "stale", path = "stale", fragment = "stale";
		int port = -1;
		const Error err = String(c.url).parse_url(scheme, host, port, path, fragment);
		EXPECT_EQ(err, c.err) << c.url;
		EXPECT_EQ(u8(scheme), c.scheme) << c.url;
		EXPECT_EQ(u8(host), c.host) << c.url;
		EXPECT_EQ(port, c.port) << c.url;
		EXPECT_EQ(u8(path), c.path) << c.url;
		EXPECT_EQ(u8(fragment), c.fragment) << c.url;
	}
}
